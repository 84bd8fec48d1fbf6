#include "project/ProviderImports.h"

#include "imports/HawkEyeImport.h"
#include "imports/OptaXMLParser.h"
#include "imports/SciSportsEvents.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/ThreadPoolWork.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "project/TimelineImports.h"
#include "project/TimelineSorting.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QPointer>

namespace {

using SciSportsKeys = PreferenceIdentifier::Timeline::Import::SciSports;
using OptaKeys = PreferenceIdentifier::Timeline::Import::Opta;

// The four colour settings of one provider's panel.
struct ColorKeys {
    const char* homeTeam;
    const char* awayTeam;
    const char* homePlayer;
    const char* awayPlayer;
};
constexpr ColorKeys sciSportsColorKeys { SciSportsKeys::SciSportsImportHomeTeamColor,
    SciSportsKeys::SciSportsImportAwayTeamColor, SciSportsKeys::SciSportsImportHomePlayerColor,
    SciSportsKeys::SciSportsImportAwayPlayerColor };
constexpr ColorKeys optaColorKeys { OptaKeys::optaImportHomeTeamColor, OptaKeys::optaImportAwayTeamColor,
    OptaKeys::optaImportHomePlayerColor, OptaKeys::optaImportAwayPlayerColor };

void providerAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

// Opaque and in sRGB; the side's default when the colour has no sRGB form.
QColor opaqueColor(const QColor& color, const QColor& fallback)
{
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return fallback;
    rgb.setAlphaF(1);
    return rgb;
}

// The panel's colours as stored, green for the home sides and red for the away sides when none can be read.
ProjectWindows::ProviderImportSettings storedColors(const ColorKeys& keys)
{
    ProjectWindows::ProviderImportSettings initial;
    initial.homeTeamColor = Preferences::getColor(QString::fromLatin1(keys.homeTeam), Qt::green);
    initial.awayTeamColor = Preferences::getColor(QString::fromLatin1(keys.awayTeam), Qt::red);
    initial.homePlayerColor = Preferences::getColor(QString::fromLatin1(keys.homePlayer), Qt::green);
    initial.awayPlayerColor = Preferences::getColor(QString::fromLatin1(keys.awayPlayer), Qt::red);
    return initial;
}

// Stores the colours opaque in sRGB and gives back the settings with them.
ProjectWindows::ProviderImportSettings storeColors(
    const ColorKeys& keys, const ProjectWindows::ProviderImportSettings& settings)
{
    ProjectWindows::ProviderImportSettings stored = settings;
    stored.homeTeamColor = opaqueColor(settings.homeTeamColor, Qt::green);
    stored.awayTeamColor = opaqueColor(settings.awayTeamColor, Qt::red);
    stored.homePlayerColor = opaqueColor(settings.homePlayerColor, Qt::green);
    stored.awayPlayerColor = opaqueColor(settings.awayPlayerColor, Qt::red);
    Preferences::set(QString::fromLatin1(keys.homeTeam), QVariant::fromValue(stored.homeTeamColor));
    Preferences::set(QString::fromLatin1(keys.awayTeam), QVariant::fromValue(stored.awayTeamColor));
    Preferences::set(QString::fromLatin1(keys.homePlayer), QVariant::fromValue(stored.homePlayerColor));
    Preferences::set(QString::fromLatin1(keys.awayPlayer), QVariant::fromValue(stored.awayPlayerColor));
    return stored;
}

using ProgressHandle = std::shared_ptr<ProjectWindows::ProgressWindow>;

void closeProviderProgress(const ProgressHandle& progress)
{
    if (progress)
        progress->close();
}

// The reader's record merged into the current timeline, whose rows then sort by colour; `merged` (may be empty)
// runs once the merge has ended.
void mergeSortedByColour(
    ProjectDocument& project, const QJsonObject& timeline, bool save, std::function<void()> merged = {})
{
    TimelineJsonReadOptions options;
    options.clean = false;
    options.isImport = true;
    options.checkVersion = false;
    QPointer<ProjectDocument> guarded(&project);
    TimelineJsonFile::importData(
        project.timeline(), timeline, options, [guarded, save, merged = std::move(merged)](bool finished) {
            if (!guarded || !finished)
                return;
            guarded->setSorting(TimelineSorting::colorAsc);
            guarded->refreshOnMainQueue();
            guarded->timeline()->sortRows(QStringLiteral("colour"), true);
            guarded->refreshTimeline(false);
            if (save)
                guarded->saveDocument();
            if (merged)
                merged();
        });
}

// The import choice, then `run` on the timeline it leaves: a new one, the current one emptied, or as it is.
void afterImportChoice(ProjectDocument& project, const QString& message, const char* comment,
    const std::function<void(ProjectDocument&)>& run)
{
    const auto choice
        = TimelineImports::askImportChoice(project, message, comment, true, TimelineImports::Choice::append);
    if (!choice)
        return;
    switch (*choice) {
    case TimelineImports::Choice::newTimeline: {
        QPointer<ProjectDocument> guarded(&project);
        TimelineFiles::createTimeline(project, [guarded, run](bool created) {
            if (guarded && created)
                run(*guarded);
        });
        return;
    }
    case TimelineImports::Choice::replace:
        project.timeline()->removeAll();
        [[fallthrough]];
    default:
        run(project);
    }
}

QString sciSportsChoiceMessage()
{
    return localized("Do you want to keep the current timeline and append, override the timeline with the data or "
                     "create a new timeline for the SciSports Events.",
        "import SciSports");
}

// On the main thread, with what the background reading built: the reader's alert, or the choice and the merge. A
// file that gives no highlight is refused before the choice, so that it can replace nothing.
void finishSciSportsImport(ProjectDocument* project, const ProgressHandle& progress, const QJsonObject& timeline,
    const std::optional<QString>& error)
{
    closeProviderProgress(progress);
    if (!project)
        return;
    if (error) {
        providerAlert(*error, AlertStyle::critical);
        return;
    }
    if (!TimelineJsonFields::holdsHighlight(timeline)) {
        providerAlert(
            localized("There was no timeline data found in the import file. Please check the JSON file and try again!",
                "Warning on SciSports import with empty data"),
            AlertStyle::warning);
        return;
    }
    afterImportChoice(*project, sciSportsChoiceMessage(), "import SciSports",
        [timeline](ProjectDocument& chosen) { mergeSortedByColour(chosen, timeline, false); });
}

void runSciSportsImport(
    ProjectDocument& project, const QString& path, const ProjectWindows::ProviderImportSettings& settings)
{
    ProgressHandle progress;
    if (ProjectWindows* windows = ProjectWindows::shared())
        progress = windows->showProgressWindow(
            localized("Importing SciSports Events timeline. Please wait...", "import SciSports"));
    std::weak_ptr<ProjectWindows::ProgressWindow> weakProgress = progress;
    QPointer<ProjectDocument> guarded(&project);
    startOnThreadPool([path, settings, guarded, progress, weakProgress]() mutable {
        SciSportsEvents reader(path);
        reader.teamColors = { settings.homeTeamColor, settings.awayTeamColor };
        reader.playerTeamColors = { settings.homePlayerColor, settings.awayPlayerColor };
        reader.offsetFirstHalf = settings.firstHalfStart;
        reader.offsetSecondHalf = settings.secondHalfStart;
        const QJsonObject timeline = reader.buildTimeline([weakProgress](double value) {
            runOnMain([weakProgress, value] {
                if (auto window = weakProgress.lock())
                    window->setProgress(value);
            });
        });
        // The window is let go of on the main thread only.
        runOnMain([guarded, progress = std::move(progress), timeline, error = reader.error] {
            finishSciSportsImport(guarded.data(), progress, timeline, error);
        });
    });
}

QString optaChoiceMessage()
{
    return localized("Do you want to keep the current timeline and append, override the timeline with the data or "
                     "create a new timeline in the Opta XML file.",
        "import OPTA");
}

// On the main thread, with what the background reading built: the reader's alert, or the choice, the merge, the
// sort by colour, the save and what was left out.
void finishOptaImport(ProjectDocument* project, const ProgressHandle& progress, const OptaXMLParser::Result& result)
{
    closeProviderProgress(progress);
    if (!project)
        return;
    if (result.error) {
        providerAlert(*result.error, AlertStyle::informational);
        return;
    }
    afterImportChoice(*project, optaChoiceMessage(), "import OPTA", [result](ProjectDocument& chosen) {
        mergeSortedByColour(chosen, result.timeline, true, [summary = result.summary] {
            if (summary)
                providerAlert(*summary, AlertStyle::informational);
        });
    });
}

void runOptaImport(
    ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings)
{
    ProgressHandle progress;
    if (ProjectWindows* windows = ProjectWindows::shared())
        progress = windows->showProgressWindow(localized("Importing OPTA data. Please wait...", "import OPTA"));
    std::weak_ptr<ProjectWindows::ProgressWindow> weakProgress = progress;
    OptaXMLParser::Settings chosen { settings.homeTeamColor, settings.awayTeamColor, settings.homePlayerColor,
        settings.awayPlayerColor, settings.firstHalfStart, settings.secondHalfStart };
    QPointer<ProjectDocument> guarded(&project);
    startOnThreadPool([paths, chosen, guarded, progress, weakProgress]() mutable {
        OptaXMLParser reader(paths);
        const OptaXMLParser::Result result = reader.parse(chosen, [weakProgress](double value) {
            runOnMain([weakProgress, value] {
                if (auto window = weakProgress.lock())
                    window->setProgress(value);
            });
        });
        runOnMain(
            [guarded, progress = std::move(progress), result] { finishOptaImport(guarded.data(), progress, result); });
    });
}

} // namespace

void ProviderImports::importSciSportsEvents(ProjectDocument& project)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    const ProjectWindows::ProviderImportSettings initial = storedColors(sciSportsColorKeys);
    QPointer<ProjectDocument> guarded(&project);
    windows->runProviderImportPanel(localized("Choose a SciSports Event Timeline JSON.", "import SciSports Event data"),
        { QStringLiteral("application/json") }, false, initial,
        [guarded](bool accepted, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings) {
            if (guarded && accepted)
                importSciSportsPanelAnswer(
                    *guarded, paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front()), settings);
        });
}

void ProviderImports::importSciSportsPanelAnswer(ProjectDocument& project, const std::optional<QString>& path,
    const ProjectWindows::ProviderImportSettings& settings)
{
    // The colours are kept before the file is looked at.
    const ProjectWindows::ProviderImportSettings stored = storeColors(sciSportsColorKeys, settings);
    if (!path || path->isEmpty()) {
        providerAlert(localized("You need to select a SciSports Events file in JSON format", "import SciSports"),
            AlertStyle::warning);
        return;
    }
    importSciSportsFile(project, *path, stored);
}

void ProviderImports::importSciSportsFile(
    ProjectDocument& project, const QString& path, const ProjectWindows::ProviderImportSettings& settings)
{
    runSciSportsImport(project, path, settings);
}

void ProviderImports::importOptaSoccer(ProjectDocument& project)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    QPointer<ProjectDocument> guarded(&project);
    windows->runProviderImportPanel(
        localized("Choose the Opta Soccer XML files (match and events) to import as the timeline.", "import OPTA"),
        { QStringLiteral("application/xml"), QStringLiteral("text/xml") }, true, storedColors(optaColorKeys),
        [guarded](bool accepted, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings) {
            if (guarded && accepted)
                importOptaSoccerPanelAnswer(*guarded, paths, settings);
        });
}

void ProviderImports::importOptaSoccerPanelAnswer(
    ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings)
{
    const ProjectWindows::ProviderImportSettings stored = storeColors(optaColorKeys, settings);
    if (paths.size() != 2) {
        providerAlert(localized("You need to select the 2 Opta XML files containing the match and events information "
                                "for this game",
                          "import OPTA"),
            AlertStyle::warning);
        return;
    }
    importOptaSoccerFiles(project, paths, stored);
}

void ProviderImports::importOptaSoccerFiles(
    ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings)
{
    runOptaImport(project, paths, settings);
}

void ProviderImports::hawkEyeImportVAR(ProjectDocument& project)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    QPointer<ProjectDocument> guarded(&project);
    windows->runOpenPanel(localized("Choose the HawkEye VAR JSON file to import as a timeline.", "import HawkEye VAR"),
        { QStringLiteral("application/json") }, [guarded](std::optional<QString> path) {
            if (guarded && path && !path->isEmpty())
                importHawkEyeFile(*guarded, *path);
        });
}

void ProviderImports::importHawkEyeFile(ProjectDocument& project, const QString& path)
{
    const auto reader = HawkEyeImport::read(path);
    if (!reader) {
        providerAlert(reader.error().localizedDescription(), AlertStyle::informational);
        return;
    }
    const QJsonObject document { { QStringLiteral("info"), fileVersionHeader() },
        { QStringLiteral("globalMarkers"), QJsonArray() }, { QStringLiteral("rows"), reader->jsonRows } };
    // A file without a usable event is refused before the question: it can replace nothing.
    if (!TimelineJsonFields::holdsHighlight(document)) {
        providerAlert(localized("The HawkEye JSON file holds no event to import.", "import HawkEye VAR"),
            AlertStyle::informational);
        return;
    }
    const auto choice = TimelineImports::askImportChoice(project,
        localized("Do you want to keep the current timeline and append or override the timeline with the data in the "
                  "HawkEye JSON file.",
            "import HawkEye VAR"),
        "import HawkEye VAR", false, TimelineImports::Choice::append);
    if (!choice)
        return;
    const bool clean = *choice == TimelineImports::Choice::replace;
    if (clean)
        project.timeline()->removeAll();
    TimelineJsonReadOptions options;
    options.clean = clean;
    options.isImport = true;
    options.checkVersion = true;
    QPointer<ProjectDocument> guarded(&project);
    TimelineJsonFile::importData(project.timeline(), document, options, [guarded](bool finished) {
        if (!guarded)
            return;
        if (!finished) {
            providerAlert(
                localized("Error importing the HawkEye JSON file.", "import HawkEye VAR"), AlertStyle::informational);
            return;
        }
        guarded->applySorting();
        guarded->refreshTimeline(false);
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(NotificationName::timelineNeedsIssuesCheck), guarded->timeline().get());
    });
}
