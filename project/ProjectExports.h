#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Composition;
class HighlightProtocol;
class PlayerItem;
class ProjectDocument;

// What the project's export commands take out of the project.
class ProjectExports {
public:
    ProjectExports() = delete;

    // Visible highlights of visible rows that are selected, lie in a selected row or have a selected event without
    // a time; in row order, or by start time when the play order says so.
    static std::vector<std::shared_ptr<HighlightProtocol>> highlightsSelectedForExport(ProjectDocument& project);
    // "<project file name>.mov", or "export.mov" for a project never saved.
    static QString movieFileName(const ProjectDocument& project);

    // The current timeline (or its selected part) as a compact JSON timeline file, written atomically; false when
    // it could not be written.
    static bool writeTimelineJSON(ProjectDocument& project, const QString& path, bool selectedOnly);
    // "Export timeline as JSON…": asks for the place through the project's save panel, writes, and says when the
    // file could not be written.
    static void exportJSON(ProjectDocument& project, bool selectedOnly);

    // The indented XML as the export writes it: every line (any line break) trimmed of spaces and tabs at both
    // ends and ended by one line feed.
    static QByteArray trimmedXMLLines(const QByteArray& indented);
    // The current timeline (or its selected part) as an XML instance list, written atomically; false when it could
    // not be written.
    static bool writeTimelineXML(ProjectDocument& project, const QString& path, bool selectedOnly);
    // "Export timeline as XML…": the save panel, the file, and an alert when it could not be written.
    static void exportXML(ProjectDocument& project, bool selectedOnly);

    struct MainVideo {
        std::shared_ptr<PlayerItem> playerItem;
        std::shared_ptr<Composition> composition;
    };
    // The main video in the current layout; none without a layout or its compositions.
    static std::optional<MainVideo> mainVideo(const ProjectDocument& project);
};
