#pragma once

#include <QString>

#include <optional>

class ProjectDocument;
struct XMLTimelineResult;

// The readers that bring timeline data from outside files into the project's current timeline: XML timelines,
// the volleyball statistics XML, JSON timeline files, CSV files and videos (their menu items and panels are
// ImportFormats'). Main thread.
//
// For timeline data the project asks, when the current timeline has rows or global markers, whether the data
// replaces them, is appended or goes into a new timeline, and, when the play head is past 0, whether the times
// count from the start or from the play head. While the data merges the project does not save; it saves once at
// the end. Alerts go through Functions; file panels through the installed ProjectWindows.
class TimelineImports {
public:
    enum class Choice { replace, append, newTimeline, cancel };

    // --- a chosen (ImportFormats) or dropped file
    static void importXMLFile(ProjectDocument& project, const QString& path);
    static void importIStatVBallFile(ProjectDocument& project, const QString& path);
    // The chosen video into the project's angles (AddVideoFiles::addChosenVideo); a failure not yet shown is.
    static void importVideoFile(ProjectDocument& project, const QString& path);
    // Reads the file and opens the column-mapping window; an unreadable file or one without data lines is named.
    static void openCSVImportWindow(ProjectDocument& project, const QString& path);
    // How far a reader got: to the end, or to an error after some records.
    enum class Reading { complete, stoppedByError };
    // Refuses a result without rows or highlights, one that holds neither a usable instance nor a global marker
    // (a file of another kind), and one none of whose instances has a time the video can hold (with its reason),
    // before any question; then the questions and the merge. After a reading error the question says how many
    // records were read and Return answers Cancel: the part read replaces nothing unasked.
    static void importXMLTimeline(
        ProjectDocument& project, const XMLTimelineResult& result, Reading reading = Reading::complete);
    // Refuses a file that is unreadable, not JSON, not an object, or holds neither a highlight nor a global marker;
    // then the questions and the JSON reader.
    static void importJSONTimeline(ProjectDocument& project, const QString& path);

    // Where imported data goes: asked with "Replace", "Append", ("New timeline",) "Cancel" (titles localised with
    // `comment`) when the current timeline has rows or global markers; `whenEmpty` without a question. Cancel gives
    // none. `defaultChoice` is the answer of Return: Append, which loses nothing, unless the caller asks for Cancel.
    static std::optional<Choice> askImportChoice(ProjectDocument& project, const QString& message, const char* comment,
        bool offerNewTimeline, Choice whenEmpty, Choice defaultChoice = Choice::append);
};
