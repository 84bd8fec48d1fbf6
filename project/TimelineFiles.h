#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GlobalMarker;
class Highlight;
class ProjectDocument;

// The timeline files of a project package: one "<name>.json" per timeline in the package's root. The project holds
// one Timeline object, the current timeline, which a switch empties and fills again from another file. The list of
// names (`ProjectDocument::timelineFiles`, sorted by plain case-sensitive comparison) and the current name
// (`ProjectDocument::currentTimeline`) live in the project; these operations keep them in step with the files.
//
// Names are unique ignoring case. A name becomes a file name only in its safe form (safeName): a name that is not
// already safe never leads to a path, so a name read from a package cannot reach outside it.
//
// Main thread only. Questions and messages are sheets on the project's window, or modal alerts without one. The
// timeline pane learns of a changed list through the notification `timelineFilesChanged` (object: the project).
class TimelineFiles {
public:
    static constexpr const char* timelineFilesChanged = "timelineFilesChanged";
    static constexpr const char* fileExtension = "json";
    // Longest name in UTF-8 bytes, leaving room for the extension and a save file's suffix within 255 bytes.
    static constexpr int maximumNameBytes = 200;

    // --- names and paths

    // The name as a file may carry it: line breaks, tabs and other control characters removed, path separators
    // replaced by "-", white space and leading dots trimmed, cut to maximumNameBytes. Empty when nothing is left
    // (for example "..").
    static QString safeName(const QString& name);
    static bool isSafeName(const QString& name) { return !name.isEmpty() && safeName(name) == name; }
    // "<package>/<name>.json"; empty for an empty package path or a name that is not safe.
    static QString timelineFilePath(const QString& packagePath, const QString& name);
    // The names of the package's timeline files (entries "*.json" in its root whose base name is safe, other than
    // folders; links are listed so that reading one refuses it by name), sorted.
    static QStringList listTimelineFiles(const QString& packagePath);
    // The named timeline file of the package, read only where it resolves inside the package; and parsed.
    static Expected<QByteArray> readBytes(const QString& packagePath, const QString& name);
    static Expected<TimelineJsonContents> readContents(const QString& packagePath, const QString& name);
    // Sorted by plain, case-sensitive comparison, as the project keeps the list.
    static void sortNames(QStringList& names);
    // True when `name` equals an entry ignoring case (entries equal to `except` ignoring case do not count).
    static bool containsIgnoringCase(const QStringList& names, const QString& name, const QString& except = {});

    // --- operations

    // Asks for a name; the completion (optional) gets true when a timeline was created, false on cancel or an
    // empty name, and is not called when the name is taken.
    static void createTimeline(ProjectDocument& project, std::function<void(bool created)> completion = {});
    // The same without the question: `name` as the user typed it.
    static void createTimeline(
        ProjectDocument& project, const QString& name, std::function<void(bool created)> completion = {});
    // Makes the named timeline current. Unless skipSaving (or while the project does not save), the project is
    // saved first. The completion gets true when the file was read; on false the current timeline stays named.
    // `parsed` is the file's document when the caller has just parsed it (opening the package).
    static void loadTimeline(ProjectDocument& project, const QString& name, bool checkVersion, bool skipSaving,
        std::function<void(bool loaded)> completion = {}, std::optional<TimelineJsonContents> parsed = std::nullopt);
    // Reads the named file into the timeline without saving first; with `restoreSaving` the project saves again
    // after a failure. The file is read and parsed off the main thread (unless `parsed` is given); meanwhile the
    // timeline shows its loading state and is neither drawn nor saved.
    static void readTimelineFile(ProjectDocument& project, const QString& name, bool checkVersion,
        std::function<void(bool loaded)> completion, bool restoreSaving,
        std::optional<TimelineJsonContents> parsed = std::nullopt);
    // The import of a parsed timeline document into the project's timeline, as readTimelineFile ends.
    static void importTimelineDocument(ProjectDocument& project, const QString& name, bool checkVersion,
        TimelineJsonContents contents, std::function<void(bool loaded)> completion, bool restoreSaving);
    // nil (cancelled) or an unchanged name does nothing.
    static void renameTimeline(ProjectDocument& project, const std::optional<QString>& newName, const QString& oldName);
    // Asks before removing; refuses to remove the last timeline.
    static void confirmRemoveTimeline(ProjectDocument& project, const QString& name);
    static void removeTimeline(ProjectDocument& project, bool confirmed, const QString& name);

    // --- moving or copying the selection into another timeline

    // Asks "Move", "Copy" or "Cancel" about the selected highlights and markers of the current timeline.
    static void askMoveOrCopySelection(ProjectDocument& project, const QString& target);
    enum class MoveOrCopy { move, copy, cancel };
    static void moveOrCopySelection(ProjectDocument& project, MoveOrCopy response, const QString& target,
        const std::vector<std::shared_ptr<Highlight>>& highlightCopies,
        const std::vector<std::shared_ptr<GlobalMarker>>& markerCopies);
    static std::vector<std::shared_ptr<Highlight>> duplicateHighlights(
        const std::vector<std::shared_ptr<Highlight>>& highlights);
    static std::vector<std::shared_ptr<GlobalMarker>> copyGlobalMarkers(
        const std::vector<std::shared_ptr<GlobalMarker>>& markers);
};
