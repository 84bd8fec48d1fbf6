#pragma once

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Fixed window sizes and setting values for visual tests. The mode is on exactly while the environment variable
// "VisualTesting" is "YES"; "VisualTestingType" names the test set tried before "defaultTests". The environment is
// read afresh at every lookup; the tables never change after construction.
class VisualTesting {
public:
    static const VisualTesting& shared();

    static bool isEnabled();

    // Preset content size for a window or view controller class ("Quorlane." prefixes are ignored).
    std::optional<QSizeF> presetSize(const QString& className) const;
    // Preset value of a setting key, or none (also when the mode is off).
    std::optional<QVariant> presetSetting(const QString& key) const;
    // What a setting reads as in the mode: none when the user's stored value is to be read, else the preset or
    // the given default.
    std::optional<QVariant> presetValue(const QString& key, const QVariant& defaultValue) const;

    // " - <version> - yyyy-MM-dd HH:mm:ss", stamped into exported file names in the mode.
    static QString timestampString();

    const QStringList& useUsersPreferencesFor() const { return m_useUsersPreferencesFor; }

private:
    VisualTesting();

    void setSize(const QString& className, const QString& testSet, double width, double height);
    void setPreference(const QVariant& value, const QString& key, const QString& testSet);

    QHash<QString, QHash<QString, QSizeF>> m_sizes;
    QHash<QString, QHash<QString, QVariant>> m_preferences;
    QStringList m_useUsersPreferencesFor;
};
