#include "project/ProviderImports.h"

#include "imports/HawkEyeImport.h"
#include "imports/SciSportsEvents.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "project/TimelineImports.h"
#include "project/TimelineSorting.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QPointer>
#include <QThreadPool>

namespace {

using SciSportsKeys = PreferenceIdentifier::Timeline::Import::SciSports;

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

using ProgressHandle = std::shared_ptr<ProjectWindows::ProgressWindow>;

void closeProviderProgress(const ProgressHandle& progress)
{
    if (progress)
        progress->close();
}

// On the main thread, with what the background reading built.
void finishSciSportsImport(ProjectDocument* project, const ProgressHandle& progress, const QJsonObject& timeline,
    const std::optional<QString>& error)
{
    if (!project) {
        closeProviderProgress(progress);
        return;
    }
    if (error) {
        providerAlert(*error, AlertStyle::critical);
        closeProviderProgress(progress);
        return;
    }
    if (timeline.isEmpty()) {
        providerAlert(
            localized("There was no timeline data found in the import file. Please check the JSON file and try again!",
                "Warning on SciSports import with empty data"),
            AlertStyle::warning);
        closeProviderProgress(progress);
        return;
    }
    TimelineJsonReadOptions options;
    options.clean = false;
    options.isImport = true;
    options.checkVersion = false;
    QPointer<ProjectDocument> guarded(project);
    TimelineJsonFile::importData(project->timeline(), timeline, options, [guarded, progress](bool finished) {
        closeProviderProgress(progress);
        if (!guarded || !finished)
            return;
        guarded->setSorting(TimelineSorting::colorAsc);
        guarded->refreshOnMainQueue();
        guarded->timeline()->sortRows(QStringLiteral("colour"), true);
        guarded->refreshTimeline(false);
    });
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
    QThreadPool::globalInstance()->start([path, settings, guarded, progress, weakProgress]() mutable {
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

} // namespace

void ProviderImports::importSciSportsEvents(ProjectDocument& project)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    ProjectWindows::ProviderImportSettings initial;
    initial.homeTeamColor
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportHomeTeamColor), Qt::green);
    initial.awayTeamColor
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportAwayTeamColor), Qt::red);
    initial.homePlayerColor
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportHomePlayerColor), Qt::green);
    initial.awayPlayerColor
        = Preferences::getColor(QString::fromLatin1(SciSportsKeys::SciSportsImportAwayPlayerColor), Qt::red);
    QPointer<ProjectDocument> guarded(&project);
    windows->runProviderImportPanel(localized("Choose a SciSports Event Timeline JSON.", "import SciSports Event data"),
        { QStringLiteral("application/json") }, initial,
        [guarded](bool accepted, std::optional<QString> path, const ProjectWindows::ProviderImportSettings& settings) {
            if (guarded && accepted)
                importSciSportsPanelAnswer(*guarded, path, settings);
        });
}

void ProviderImports::importSciSportsPanelAnswer(ProjectDocument& project, const std::optional<QString>& path,
    const ProjectWindows::ProviderImportSettings& settings)
{
    // The colours are kept before the file is looked at.
    ProjectWindows::ProviderImportSettings stored = settings;
    stored.homeTeamColor = opaqueColor(settings.homeTeamColor, Qt::green);
    stored.awayTeamColor = opaqueColor(settings.awayTeamColor, Qt::red);
    stored.homePlayerColor = opaqueColor(settings.homePlayerColor, Qt::green);
    stored.awayPlayerColor = opaqueColor(settings.awayPlayerColor, Qt::red);
    Preferences::set(
        QString::fromLatin1(SciSportsKeys::SciSportsImportHomeTeamColor), QVariant::fromValue(stored.homeTeamColor));
    Preferences::set(
        QString::fromLatin1(SciSportsKeys::SciSportsImportAwayTeamColor), QVariant::fromValue(stored.awayTeamColor));
    Preferences::set(QString::fromLatin1(SciSportsKeys::SciSportsImportHomePlayerColor),
        QVariant::fromValue(stored.homePlayerColor));
    Preferences::set(QString::fromLatin1(SciSportsKeys::SciSportsImportAwayPlayerColor),
        QVariant::fromValue(stored.awayPlayerColor));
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
    const auto choice = TimelineImports::askImportChoice(project,
        localized("Do you want to keep the current timeline and append, override the timeline with the data or create "
                  "a new timeline for the SciSports Events.",
            "import SciSports"),
        "import SciSports", true, TimelineImports::Choice::append);
    if (!choice)
        return;
    switch (*choice) {
    case TimelineImports::Choice::newTimeline: {
        QPointer<ProjectDocument> guarded(&project);
        TimelineFiles::createTimeline(project, [guarded, path, settings](bool created) {
            if (guarded && created)
                runSciSportsImport(*guarded, path, settings);
        });
        return;
    }
    case TimelineImports::Choice::replace:
        project.timeline()->removeAll();
        [[fallthrough]];
    default:
        runSciSportsImport(project, path, settings);
    }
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
    const QJsonObject document { { QStringLiteral("info"), fileVersionHeader() },
        { QStringLiteral("globalMarkers"), QJsonArray() }, { QStringLiteral("rows"), reader->jsonRows } };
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
