#pragma once

#include "platform/KeyedCoding.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class KeyedUnarchiver;

// A name variable of highlight schemes: the placeholder `name` written between brackets in button names, and the
// text the analyst chose to show in its place. Keyed archives of it ("Quorlane.HighlightVariable" with "name" and
// "replacementName") are kept in the user settings and in each project's settings.
class HighlightVariable final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.HighlightVariable";

    HighlightVariable(QString name, std::optional<QString> replacementName)
        : m_name(std::move(name))
        , m_replacementName(std::move(replacementName))
    {
    }

    const QString& name() const { return m_name; }
    const std::optional<QString>& replacementName() const { return m_replacementName; }
    void setReplacementName(std::optional<QString> replacementName) { m_replacementName = std::move(replacementName); }

    // Makes the class readable from keyed archives. Safe to call repeatedly, from any thread.
    static void registerKeyedClass();
    // Refuses an archive whose "name" is not a text.
    static std::shared_ptr<HighlightVariable> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    QString m_name;
    std::optional<QString> m_replacementName;
};

// Sorts by name in the current locale's order, stably; no numeric order: "Half 10" comes before "Half 9".
void sortVariablesByLocalizedName(std::vector<std::shared_ptr<HighlightVariable>>& variables);
