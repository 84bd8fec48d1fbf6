#pragma once

#include "platform/KeyedCoding.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class KeyedUnarchiver;

// A colour variable of a board: a named colour that buttons and states use instead of a fixed one. Buttons and
// states share the variable object; the scheme file refers to it by name. Keyed archives of it
// ("Quorlane.HighlightVariableColor" with "name", "replacementColor" and "buildColor") keep the analyst's
// replacement colours in the user settings.
class HighlightVariableColor final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.HighlightVariableColor";

    explicit HighlightVariableColor(QString name, std::optional<QColor> replacementColor = std::nullopt,
        std::optional<QColor> buildColor = std::nullopt)
        : m_name(std::move(name))
        , m_replacementColor(std::move(replacementColor))
        , m_buildColor(std::move(buildColor))
    {
    }

    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    const std::optional<QColor>& replacementColor() const { return m_replacementColor; }
    // A change settles the alternate states still pending from earlier presses first: they show the colour of
    // the moment of their evaluation.
    void setReplacementColor(std::optional<QColor> color);
    const std::optional<QColor>& buildColor() const { return m_buildColor; }
    void setBuildColor(std::optional<QColor> color);

    // The replacement colour, else the build colour, else yellow.
    QColor effectiveColor() const
    {
        if (m_replacementColor)
            return *m_replacementColor;
        if (m_buildColor)
            return *m_buildColor;
        return QColor::fromRgbF(1, 1, 0);
    }

    // The scheme file's record: "name", "buildColor" ("444444" without one) and "buildColorOpacity".
    QJsonObject dictionary() const;
    // Nothing unless "name" and "buildColor" are texts and "buildColorOpacity" a number; a build colour text
    // that gives no colour reads as opaque grey 0.6. The replacement colour is the user's and not stored.
    static std::shared_ptr<HighlightVariableColor> fromDictionary(const QJsonObject& record);

    // Makes the class readable from keyed archives. Safe to call repeatedly, from any thread.
    static void registerKeyedClass();
    // Refuses an archive whose "name" is not a text.
    static std::shared_ptr<HighlightVariableColor> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    QString m_name;
    std::optional<QColor> m_replacementColor;
    std::optional<QColor> m_buildColor;
};
