/*
 * Reads event files of three providers into timeline records and merges them into a project's
 * timeline. SciSports and Opta files are read on the thread pool under a progress window, then
 * finishImport takes over on the main thread with the alerts, the question and the merge. HawkEye
 * files are read directly in the calling thread and merged with their own options. In all three, a
 * read error ends the import before the analyst is asked anything, so the current timeline stays
 * as it was.
 */
#include "project/ProviderImports.h"

#include "imports/HawkEyeImport.h"
#include "imports/OptaXMLParser.h"
#include "imports/SciSportsEvents.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/ThreadPoolWork.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "project/TimelineImports.h"
#include "project/TimelineSorting.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QPointer>

namespace {

using Settings = ProjectWindows::ProviderImportSettings;
using Result = ProviderImports::Result;

void providerAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

// What a reader left out for its times, as the XML timeline's import counts its instances.
std::optional<QString> timesLeftOutSummary(int events)
{
    // Zero gives no summary at all, which lets callers test the optional instead of the count.
    if (events == 0)
        return std::nullopt;
    return localized("%@ events with impossible times were skipped.",
        "provider import: events whose time no timeline can hold", QString::number(events));
}

// A refusal, followed by what was left out for its times.
QString withSummary(const QString& message, const std::optional<QString>& summary)
{
    return summary ? message + QStringLiteral("\n\n") + *summary : message;
}

using ProgressHandle = std::shared_ptr<ProjectWindows::ProgressWindow>;

// The reader's record merged into the current timeline, whose rows then sort by colour; `merged` (may be empty)
// runs once the merge has ended.
void mergeSortedByColour(
    ProjectDocument& project, const QJsonObject& timeline, bool save, std::function<void()> merged = {})
{
    TimelineJsonReadOptions options;
    // Replacing has already emptied the timeline in afterImportChoice, so the merge itself only
    // adds.
    options.clean = false;
    options.isImport = true;
    options.checkVersion = false;
    QPointer<ProjectDocument> guarded(&project);
    TimelineJsonFile::importData(
        project.timeline(), timeline, options, [guarded, save, merged = std::move(merged)](bool finished) {
            // A merge that did not finish skips the sort, the save and `merged`, so no summary
            // appears either.
            if (!guarded || !finished)
                return;
            guarded->setSorting(TimelineSorting::colorAsc);
            guarded->refreshOnMainQueue();
            guarded->timeline()->sortRows(QStringLiteral("colour"), true);
            guarded->refreshTimeline(false);
            // Saved after the sort and the new sorting setting, so that both are in place when the
            // document is written.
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
    // Without a choice the record is dropped and the timeline is left alone.
    if (!choice)
        return;
    switch (*choice) {
    case TimelineImports::Choice::newTimeline: {
        QPointer<ProjectDocument> guarded(&project);
        // `run` is captured by value, because the reference it came in by may be gone when the new
        // timeline is reported. If none was created, nothing is merged.
        TimelineFiles::createTimeline(project, [guarded, run](bool created) {
            if (guarded && created)
                run(*guarded);
        });
        return;
    }
    case TimelineImports::Choice::replace:
        // Emptied first, then merged like an append: a timeline of 40 rows drops to 0 and ends
        // with the imported rows only.
        project.timeline()->removeAll();
        [[fallthrough]];
    default:
        run(project);
    }
}

// How a provider's reading in the background ends on the main thread.
struct BackgroundImport {
    // Kept as the untranslated text; it is localised where the progress window is made.
    const char* progressMessage;
    // Localises the progress message and the choice.
    const char* comment;
    AlertStyle errorStyle;
    // A record without a highlight is refused with this warning before the choice, so that it replaces nothing
    // (none: the reader refuses such files itself).
    const char* emptyMessage;
    const char* emptyComment;
    const char* choiceMessage;
    // The project is saved once the record is merged.
    bool save;
};

// Lives as long as the program, which runInBackground relies on: its background steps hold a
// reference to this object after the function has returned.
const BackgroundImport sciSportsImport { "Importing SciSports Events timeline. Please wait...", "import SciSports",
    AlertStyle::critical,
    "There was no timeline data found in the import file. Please check the JSON file and try again!",
    "Warning on SciSports import with empty data",
    "Do you want to keep the current timeline and append, override the timeline with the data or create a new "
    "timeline for the SciSports Events.",
    false };

// The null empty message turns off the test for a missing highlight in finishImport.
const BackgroundImport optaImport { "Importing OPTA data. Please wait...", "import OPTA", AlertStyle::informational,
    nullptr, nullptr,
    "Do you want to keep the current timeline and append, override the timeline with the data or create a new "
    "timeline in the Opta XML file.",
    true };

// On the main thread, with what the background reading gave: the reader's alert, or the choice, the merge, the sort
// by colour, the save where asked and what was left out.
void finishImport(ProjectDocument* project, const ProgressHandle& progress, const BackgroundImport& steps,
    const Result& result)
{
    // Closed before the project is tested, so the window also goes away when the project was
    // closed during the read, and does not stand beside an alert.
    if (progress)
        progress->close();
    if (!project)
        return;
    if (result.error) {
        providerAlert(*result.error, steps.errorStyle);
        return;
    }
    // If a file holds 5 events and all were left out for their times, the warning is followed by
    // the line that counts those 5.
    if (steps.emptyMessage && !TimelineJsonFields::holdsHighlight(result.timeline)) {
        providerAlert(
            withSummary(localized(steps.emptyMessage, steps.emptyComment), result.summary), AlertStyle::warning);
        return;
    }
    // The record is copied into the callback, as creating a new timeline may call it after this
    // function has ended.
    afterImportChoice(*project, localized(steps.choiceMessage, steps.comment), steps.comment,
        [result, save = steps.save](ProjectDocument& chosen) {
            // What was left out is told only once the rest has been merged.
            mergeSortedByColour(chosen, result.timeline, save, [summary = result.summary] {
                if (summary)
                    providerAlert(*summary, AlertStyle::informational);
            });
        });
}

// `read` on the thread pool under the progress window, then finishImport on the main thread.
void runInBackground(ProjectDocument& project, const BackgroundImport& steps,
    std::function<Result(const std::function<void(double)>& progress)> read)
{
    ProgressHandle progress;
    // Without windows the handle stays null and the import still runs, only without showing
    // progress.
    if (ProjectWindows* windows = ProjectWindows::shared())
        progress = windows->showProgressWindow(localized(steps.progressMessage, steps.comment));
    // Progress steps waiting in the main queue hold the window weakly, so they cannot prolong its
    // life.
    std::weak_ptr<ProjectWindows::ProgressWindow> weakProgress = progress;
    QPointer<ProjectDocument> guarded(&project);
    // `mutable` lets the last step move the handle out. In a const lambda the move would be a
    // copy, and the worker's own handle could be the last one, destroying the window off the main
    // thread.
    startOnThreadPool([read = std::move(read), &steps, guarded, progress, weakProgress]() mutable {
        // The reader reports from the worker thread, so each value is passed to the main thread
        // before it reaches the window.
        const Result result = read([weakProgress](double value) {
            runOnMain([weakProgress, value] {
                if (auto window = weakProgress.lock())
                    window->setProgress(value);
            });
        });
        // The window is let go of on the main thread only.
        runOnMain([guarded, progress = std::move(progress), &steps, result] {
            // The pointer is null when the project has gone; finishImport then just closes the
            // window.
            finishImport(guarded.data(), progress, steps, result);
        });
    });
}

} // namespace

// Works from the path and settings alone and touches no project, which lets it run on the thread
// pool.
ProviderImports::Result ProviderImports::readSciSports(
    const QString& path, const Settings& settings, const std::function<void(double)>& progress)
{
    SciSportsEvents reader(path);
    // Home comes before away in both colour pairs.
    reader.teamColors = { settings.homeTeamColor, settings.awayTeamColor };
    reader.playerTeamColors = { settings.homePlayerColor, settings.awayPlayerColor };
    reader.offsetFirstHalf = settings.firstHalfStart;
    reader.offsetSecondHalf = settings.secondHalfStart;
    Result result;
    // Must come before the error and the count are read, since building the timeline is what fills
    // them in.
    result.timeline = reader.buildTimeline(progress);
    result.error = reader.error;
    // A failed read returns an empty record, so no partly built timeline can reach a merge.
    if (result.error)
        result.timeline = {};
    else
        result.summary = timesLeftOutSummary(reader.timesLeftOut);
    return result;
}

ProviderImports::Result ProviderImports::readOptaSoccer(
    const QStringList& paths, const Settings& settings, const std::function<void(double)>& progress)
{
    // Filled by position: four colours, then two times. Two swapped colours, or the two halves
    // swapped, would still compile.
    const OptaXMLParser::Settings chosen { settings.homeTeamColor, settings.awayTeamColor, settings.homePlayerColor,
        settings.awayPlayerColor, settings.firstHalfStart, settings.secondHalfStart };
    OptaXMLParser reader(paths);
    const OptaXMLParser::Result read = reader.parse(chosen, progress);
    // The order is error, record, summary, as in the other readers' results.
    return Result { read.error, read.timeline, read.summary };
}

ProviderImports::Result ProviderImports::readHawkEye(const QString& path)
{
    // Holds either the rows or an error, so the error may be asked for only in the failing branch.
    const auto reader = HawkEyeImport::read(path);
    if (!reader)
        return Result { reader.error().localizedDescription(), {}, std::nullopt };
    // The reader gives rows only; they are wrapped here with a version header and an empty marker
    // list to form a timeline record, which importHawkEyeFile merges with the version check on.
    return Result { std::nullopt,
        QJsonObject { { QStringLiteral("info"), fileVersionHeader() },
            { QStringLiteral("globalMarkers"), QJsonArray() }, { QStringLiteral("rows"), reader->jsonRows } },
        timesLeftOutSummary(reader->timesLeftOut) };
}

void ProviderImports::importSciSportsFile(ProjectDocument& project, const QString& path, const Settings& settings)
{
    // Path and settings are captured by value, as the read starts on another thread and may
    // outlast this call.
    runInBackground(project, sciSportsImport,
        [path, settings](const std::function<void(double)>& progress) { return readSciSports(path, settings, progress); });
}

void ProviderImports::importOptaSoccerFiles(ProjectDocument& project, const QStringList& paths, const Settings& settings)
{
    runInBackground(project, optaImport, [paths, settings](const std::function<void(double)>& progress) {
        return readOptaSoccer(paths, settings, progress);
    });
}

// Unlike the other two imports, this one reads before it returns, with no progress window, and
// leaves the colour sorting alone.
void ProviderImports::importHawkEyeFile(ProjectDocument& project, const QString& path)
{
    const Result read = readHawkEye(path);
    if (read.error) {
        providerAlert(*read.error, AlertStyle::informational);
        return;
    }
    // A file without a usable event is refused before the question: it can replace nothing.
    if (!TimelineJsonFields::holdsHighlight(read.timeline)) {
        providerAlert(withSummary(localized("The HawkEye JSON file holds no event to import.", "import HawkEye VAR"),
                          read.summary),
            AlertStyle::informational);
        return;
    }
    // This question offers no new timeline, so anything chosen other than replacing means
    // appending.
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
    TimelineJsonFile::importData(
        project.timeline(), read.timeline, options, [guarded, summary = read.summary](bool finished) {
            // The project may have closed during the merge; then not even the failure is reported.
            if (!guarded)
                return;
            if (!finished) {
                providerAlert(localized("Error importing the HawkEye JSON file.", "import HawkEye VAR"),
                    AlertStyle::informational);
                return;
            }
            // Applies the sorting the project already has, where the other providers' merge
            // switches it to colour.
            guarded->applySorting();
            guarded->refreshTimeline(false);
            // Posted after sorting and refreshing, so whoever checks for issues finds the merged
            // rows in their final order.
            NotificationCenter::defaultCenter().post(
                QString::fromLatin1(NotificationName::timelineNeedsIssuesCheck), guarded->timeline().get());
            if (summary)
                providerAlert(*summary, AlertStyle::informational);
        });
}
