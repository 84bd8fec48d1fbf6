/*
 * Answers lookups of fixed window sizes and setting values from two tables, each keyed first by
 * test set and then by class name or setting key. The constructor fills both through setSize() and
 * setPreference(); afterwards presetSize() and presetSetting() check the mode and leave the search
 * to lookUp(). presetValue() builds on presetSetting() and adds two rules: some keys bypass the
 * presets, and the rest fall back to the caller's default.
 */
#include "services/VisualTesting.h"

#include "services/PreferenceIdentifier.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

const QString defaultTestSet = QStringLiteral("defaultTests");

// The set named by "VisualTestingType" is tried first, "defaultTests" always last.
template <typename Value>
std::optional<Value> lookUp(const QHash<QString, QHash<QString, Value>>& table, const QString& name)
{
    // A named set that does not exist or lacks the name is no error; the search goes on to the
    // default set. With "TimelineViewTest", "VideoViewController" gives 800 x 200 from that set,
    // while "MainWindowController" comes from the defaults as 1600 x 1000.
    if (qEnvironmentVariableIsSet("VisualTestingType")) {
        auto set = table.constFind(qEnvironmentVariable("VisualTestingType"));
        if (set != table.constEnd()) {
            auto entry = set->constFind(name);
            if (entry != set->constEnd())
                return *entry;
        }
    }
    auto fallback = table.constFind(defaultTestSet);
    if (fallback == table.constEnd())
        return std::nullopt;
    auto entry = fallback->constFind(name);
    if (entry == fallback->constEnd())
        return std::nullopt;
    return *entry;
}

} // namespace

const VisualTesting& VisualTesting::shared()
{
    // Built on the first call, once even if several threads arrive together.
    static const VisualTesting instance;
    return instance;
}

bool VisualTesting::isEnabled()
{
    // The comparison is exact: "yes" or "1" leaves the mode off.
    return qEnvironmentVariable("VisualTesting") == QLatin1String("YES");
}

VisualTesting::VisualTesting()
{
    setSize("MainWindowController", defaultTestSet, 1600, 1000);
    setSize("SubVideoWindowController", defaultTestSet, 1300, 800);
    setSize("EventViewerWindowController", defaultTestSet, 800, 600);
    setSize("EventViewerViewController", defaultTestSet, 800, 600);
    setSize("ExportWindowController", defaultTestSet, 700, 500);
    // The classes from here on have no entry in the default set, so they get a preset only while
    // their own test set is named.
    setSize("TimelineViewController", "MainWindowControllerTest", 800, 500);
    setSize("VideoViewController", "MainWindowControllerTest", 800, 500);
    setSize("ReportViewController", "MainWindowControllerTest", 800, 500);
    setSize("TimelineViewController", "TimelineViewTest", 1600, 800);
    setSize("VideoViewController", "TimelineViewTest", 800, 200);
    setSize("StandalonePlaylistWindowController", "StandalonePlaylistTest", 1200, 800);
    setSize("StandalonePlaylistViewController", "StandalonePlaylistTest", 700, 800);
    setSize("StandalonePlaylistReportViewController", "StandalonePlaylistTest", 500, 800);
    setSize("HighlightschemeWindowController", "HighlightschemeEditorTest", 1600, 800);

    setPreference(false, PreferenceIdentifier::Playback::Sub::subVideoAutoPlay, defaultTestSet);
    setPreference(QStringLiteral("Custom"), PreferenceIdentifier::Export::exportQuality, defaultTestSet);
    setPreference(true, PreferenceIdentifier::Export::Video::videoExportSize, defaultTestSet);
    setPreference(true, PreferenceIdentifier::Export::Video::videoExportFrameRate, defaultTestSet);
    setPreference(false, PreferenceIdentifier::Export::Audio::audioExportEnabled, defaultTestSet);

    m_useUsersPreferencesFor = { PreferenceIdentifier::General::acceptedGeneralConditionsDate,
        PreferenceIdentifier::General::acceptedGeneralConditionsVersion };
}

void VisualTesting::setSize(const QString& className, const QString& testSet, double width, double height)
{
    // operator[] creates the set on its first entry; a second entry for the same class in a set
    // would replace the first.
    m_sizes[testSet].insert(className, QSizeF(width, height));
}

void VisualTesting::setPreference(const QVariant& value, const QString& key, const QString& testSet)
{
    m_preferences[testSet].insert(key, value);
}

std::optional<QSizeF> VisualTesting::presetSize(const QString& className) const
{
    if (!isEnabled())
        return std::nullopt;
    QString name = className;
    name.remove(QStringLiteral("Quorlane."));
    return lookUp(m_sizes, name);
}

std::optional<QVariant> VisualTesting::presetSetting(const QString& key) const
{
    if (!isEnabled())
        return std::nullopt;
    return lookUp(m_preferences, key);
}

std::optional<QVariant> VisualTesting::presetValue(const QString& key, const QVariant& defaultValue) const
{
    // Must come before the preset and the default, since either of those would hide the user's
    // stored value.
    if (m_useUsersPreferencesFor.contains(key))
        return std::nullopt;
    // This tests whether a preset exists, not its value: a preset of false is returned and does
    // not give way to the default.
    if (auto preset = presetSetting(key))
        return preset;
    // Also reached when the mode is off, because presetSetting() then gives nothing; none is not a
    // sign that the mode is off.
    return defaultValue;
}

QString VisualTesting::timestampString()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("0.0.0");
    return QStringLiteral(" - ") + version + QStringLiteral(" - ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
