/*
 * Brings CSV, video, XML and JSON files given by path into an open project. The XML and JSON
 * imports follow one course: read the file, refuse it when it holds nothing usable, ask where the
 * data goes and from which time on, then merge it into the current timeline or into one that
 * TimelineFiles creates first. Refusals and questions come before the timeline is emptied, so a
 * cancelled import leaves it as it was. Saving is switched off on the project while records merge
 * and switched on again for one save afterwards. CSV and video files are only handed on, to the
 * import window and to AddVideoFiles.
 */
#include "project/TimelineImports.h"

#include "imports/TimelineXMLParser.h"
#include "imports/iStatVBallXMLParser.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/TimelineFiles.h"
#include "services/CSV.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineXMLInstances.h"
#include "timeline/XMLTimelineRecords.h"
#include "video/MainVideo.h"

#include <QPointer>

#include <memory>

namespace {

// The texts of one kind of source.
struct ImportTexts {
    const char* choice;
    // Also goes with the button titles of the same question, as askImportChoice takes a single
    // comment for all of them.
    const char* choiceComment;
    const char* startTime;
    const char* startTimeComment;
    const char* atStartComment;
    const char* atTimeComment;
};

// Used for both XML parsers, since both end in importXMLTimeline.
const ImportTexts xmlImportTexts { "Do you want to keep the current timeline and append, override the timeline or "
                                   "create a new timeline with the data in the XML file.",
    "import XML", "Do you want to import the XML timeline at the start of the timeline or at the current time?",
    "import XML", "import XML", "import XML at specific time, time will be added after" };

const ImportTexts jsonImportTexts { "Do you want to keep the current timeline and append, override the timeline or "
                                    "create a new timeline with the data in the JSON file.",
    "import JSON timeline",
    "Do you want to import the JSON timeline at the start of the timeline or at the current time?",
    "import JSON timeline", "import JSON", "import JSON at specific time, time will be added after" };

void showImportCritical(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// Where the data goes, and from which time on.
struct ImportAnswers {
    TimelineImports::Choice choice = TimelineImports::Choice::replace;
    // Stays 0 when the play head is at the start, as the second question is then not asked.
    double offset = 0;
};

// `partialRecords`: the reader stopped at an error after that many records.
std::optional<ImportAnswers> askImportQuestions(
    ProjectDocument& project, const ImportTexts& texts, std::optional<qsizetype> partialRecords = std::nullopt)
{
    ImportAnswers answers;
    QString message = localized(texts.choice, texts.choiceComment);
    if (partialRecords)
        message += QStringLiteral("\n\n")
            + localized("Only the %@ records before the error in the file were read.",
                "import XML: the question after a parse failure; param = number of rows and instances read",
                QString::number(*partialRecords));
    // Return keeps the timeline: Append, or Cancel when the file broke off.
    const auto choice = TimelineImports::askImportChoice(project, message, texts.choiceComment, true,
        TimelineImports::Choice::replace,
        partialRecords ? TimelineImports::Choice::cancel : TimelineImports::Choice::append);
    // Cancelled: the callers stop here, before they have changed anything.
    if (!choice)
        return std::nullopt;
    answers.choice = *choice;
    const double now = project.mainVideo()->currentTime();
    // At time 0 both answers would mean the same offset, so the question is left out.
    if (now > 0) {
        const int answer = Functions::runModalAlert(localized(texts.startTime, texts.startTimeComment),
            { localized("At start", texts.atStartComment),
                localized("At", texts.atTimeComment) + QLatin1Char(' ') + Functions::timeString(now) },
            AlertStyle::informational);
        // Buttons count up from firstButton in the order of the titles, so + 1 is "At". With the
        // play head at 75 that button gives offset 75; any other answer keeps 0.
        if (answer == ModalResponse::firstButton + 1)
            answers.offset = now;
    }
    return answers;
}

void announceImportedTimeline(ProjectDocument& project)
{
    project.refreshTimeline(false);
    // The notification's object is the timeline, not the project.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::timelineNeedsIssuesCheck), project.timeline().get());
}

// Saving paused while the records merge; one save at the end.
void mergeXMLTimeline(ProjectDocument& project, const XMLTimelineResult& result, bool clean, double offset)
{
    project.setShouldSave(false);
    // `clean` is true for a new or just emptied timeline and false when appending; one value fills
    // both parameters.
    TimelineXMLInstances::importXML(*project.timeline(), result, clean, clean, offset);
    project.setShouldSave(true);
    project.saveDocument();
    announceImportedTimeline(project);
}

// What follows the import sits in the completion, so a caller must not take the import as finished
// when this returns.
void runJSONReader(ProjectDocument& project, const QJsonObject& document, bool clean, double offset)
{
    project.setShouldSave(false);
    TimelineJsonReadOptions options;
    options.clean = clean;
    options.isImport = clean;
    options.offset = offset;
    options.checkVersion = true;
    // Becomes null when the project is destroyed, so a late completion does not touch a dead
    // object.
    QPointer<ProjectDocument> guarded(&project);
    TimelineJsonFile::importData(project.timeline(), document, options, [guarded](bool finished) {
        if (!guarded)
            return;
        if (finished)
            announceImportedTimeline(*guarded);
        // Reached whether or not the import finished; otherwise a failed one would leave saving
        // switched off.
        guarded->setShouldSave(true);
        guarded->saveDocument();
    });
}

// Why the records are refused: no instance or marker time fits the video, or nothing to import at all.
QString xmlRefusal(const TimelineXMLInstances::Placement& placement)
{
    // A count above zero means the file did hold records that could not be placed, and the
    // placement words the reason. With 12 instances that all miss the video the text comes from
    // refusal(); with no instances and no markers it is the general one.
    return placement.instances > 0 || placement.givenMarkers > 0
        ? placement.refusal()
        : localized("There are no rows and/or highlights found in the XML file.", "import XML");
}

} // namespace

void TimelineImports::openCSVImportWindow(ProjectDocument& project, const QString& path)
{
    // Shared because the import window takes the data over and this function ends before the user
    // is done with it.
    auto csv = std::make_shared<CSV>(CSV::read(path));
    const auto warn = [](const QString& message) {
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
    };
    if (csv->error) {
        warn(csvErrorDescription(*csv->error));
        return;
    }
    // A file with a header line but no data lines is refused too.
    if (csv->headers.isEmpty() || csv->data.isEmpty()) {
        warn(localized("No readable data found in the CSV file.", "no readable data in CSV in import"));
        return;
    }
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->showCSVImportWindow(project, std::move(csv));
}

void TimelineImports::importVideoFile(ProjectDocument& project, const QString& path)
{
    AddVideoFiles::addChosenVideo(project, path, [](bool success, const std::optional<DocumentFailure>& error) {
        // Silent on cancel and when the error has already been shown, so that no second alert
        // appears. The test for a missing error must stay ahead of the calls on it.
        if (success || !error || error->code() == DocumentError::Cancelled || error->wasShown())
            return;
        showImportCritical(error->localizedDescription());
    });
}

void TimelineImports::importXMLFile(ProjectDocument& project, const QString& path)
{
    TimelineXMLParser parser(path);
    const XMLTimelineResult result = parser.parse();
    // An error does not discard what was read before it: the records go on, marked as incomplete,
    // and the user decides. The outcome is read only after parse() has run.
    importXMLTimeline(project, result, parser.outcome().error ? Reading::stoppedByError : Reading::complete);
}

void TimelineImports::importIStatVBallFile(ProjectDocument& project, const QString& path)
{
    iStatVBallXMLParser parser(path);
    const XMLTimelineResult result = parser.parse();
    importXMLTimeline(project, result, parser.outcome().error ? Reading::stoppedByError : Reading::complete);
}

void TimelineImports::importXMLTimeline(ProjectDocument& project, const XMLTimelineResult& result, Reading reading)
{
    // What the records place is worked out before any question: with the file's own times or from the play head,
    // as the start-time question may answer. Records that place nothing replace nothing.
    Timeline& timeline = *project.timeline();
    const auto atStart = TimelineXMLInstances::placement(timeline, result, 0);
    const double now = project.mainVideo()->currentTime();
    // Either start time is enough to go on: records that fit nowhere at 0 but do fit from the play
    // head still reach the questions.
    const bool placesSomething = !atStart.placesNothing()
        || (now > 0 && !TimelineXMLInstances::placement(timeline, result, now).placesNothing());
    // The code below dereferences rows and highlights and relies on this test; `global` may be
    // null and then counts as 0.
    if (!result.rows || !result.highlights || !placesSomething) {
        showImportCritical(xmlRefusal(atStart));
        return;
    }
    std::optional<qsizetype> partialRecords;
    // For example 3 rows, 40 highlights and no `global` are reported as 43 records.
    if (reading == Reading::stoppedByError)
        partialRecords = qsizetype(result.rows->size() + result.highlights->size() + (result.global ? result.global->size() : 0));
    const auto answers = askImportQuestions(project, xmlImportTexts, partialRecords);
    if (!answers)
        return;
    // The earlier test passes when one of the two start times works, which need not be the one
    // chosen. If the records fit at 0 but not from the play head, answering "At" ends here with
    // the timeline untouched.
    if (const auto chosen = TimelineXMLInstances::placement(timeline, result, answers->offset);
        chosen.placesNothing()) {
        showImportCritical(xmlRefusal(chosen));
        return;
    }
    switch (answers->choice) {
    case Choice::newTimeline: {
        project.saveDocument();
        QPointer<ProjectDocument> guarded(&project);
        // `result` belongs to the caller and may be gone when the completion runs, so the
        // completion keeps its own copy.
        auto kept = std::make_shared<XMLTimelineResult>(result);
        // Cancelling the name gives false and a taken name gives no call at all; nothing is
        // imported in either case.
        TimelineFiles::createTimeline(project, [guarded, kept, offset = answers->offset](bool created) {
            if (guarded && created)
                mergeXMLTimeline(*guarded, *kept, true, offset);
        });
        return;
    }
    case Choice::append:
        mergeXMLTimeline(project, result, false, answers->offset);
        return;
    // Only replace arrives here, because askImportChoice reports Cancel as nullopt.
    default:
        project.timeline()->removeAll();
        mergeXMLTimeline(project, result, true, answers->offset);
        return;
    }
}

void TimelineImports::importJSONTimeline(ProjectDocument& project, const QString& path)
{
    const auto document = TimelineJsonFile::readFile(path);
    if (!document) {
        showImportCritical(localized("There was an error importing the JSON file.", "import JSON"));
        return;
    }
    // Another program's JSON reads as no rows: refused before it can replace anything.
    if (!TimelineJsonFields::holdsHighlight(*document) && TimelineJsonFields::markers(*document, 0).empty()) {
        showImportCritical(localized("There are no highlights found in the JSON file.", "import JSON"));
        return;
    }
    // No record count is passed, so Return means Append here.
    const auto answers = askImportQuestions(project, jsonImportTexts);
    if (!answers)
        return;
    if (answers->choice == Choice::newTimeline) {
        QPointer<ProjectDocument> guarded(&project);
        TimelineFiles::createTimeline(project, [guarded, parsed = *document, offset = answers->offset](bool created) {
            if (guarded && created)
                runJSONReader(*guarded, parsed, true, offset);
        });
        return;
    }
    // The new timeline case has returned above, which leaves replace or append.
    const bool clean = answers->choice == Choice::replace;
    if (clean)
        project.timeline()->removeAll();
    runJSONReader(project, *document, clean, answers->offset);
}

// Gives nullopt when the user cancels. `whenEmpty` is the answer taken without asking,
// `defaultChoice` the button that Return presses.
std::optional<TimelineImports::Choice> TimelineImports::askImportChoice(ProjectDocument& project,
    const QString& message, const char* comment, bool offerNewTimeline, Choice whenEmpty, Choice defaultChoice)
{
    Timeline& timeline = *project.timeline();
    // Nothing could be lost or appended to, so the question is skipped. Markers count as content
    // even without rows.
    if (timeline.storedRows().empty() && timeline.storedGlobalMarkers().empty())
        return whenEmpty;
    QStringList titles { localized("Replace", comment), localized("Append", comment) };
    if (offerNewTimeline)
        titles << localized("New timeline", comment);
    titles << localized("Cancel", comment);
    int defaultButton = 0;
    if (defaultChoice == Choice::append)
        defaultButton = 1;
    else if (defaultChoice == Choice::newTimeline && offerNewTimeline)
        defaultButton = 2;
    else if (defaultChoice == Choice::cancel)
        defaultButton = int(titles.size()) - 1;
    const int answer = Functions::runModalAlertWithDefault(message, titles, AlertStyle::informational, defaultButton)
        - ModalResponse::firstButton;
    if (answer == 0)
        return Choice::replace;
    if (answer == 1)
        return Choice::append;
    // Without the offer index 2 is Cancel, which this second condition lets fall through to
    // nullopt.
    if (answer == 2 && offerNewTimeline)
        return Choice::newTimeline;
    return std::nullopt;
}
