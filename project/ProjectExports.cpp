/*
 * Gathers what a project's exports need and writes its timeline to disk. The interactive exports
 * get a path from the shared ProjectWindows and pass it to the matching write function, which
 * turns the timeline into bytes for AtomicFile; a false result comes back to the user as a
 * critical alert. XML goes through a line-trimming pass on the way, JSON does not. The other
 * helpers collect the highlights, the movie name and the player item of the current layout, and no
 * state is kept between calls.
 */
#include "project/ProjectExports.h"

#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/AlertStyle.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "services/Functions.h"
#include "services/HighlightPlayOrder.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineXMLInstances.h"
#include "video/AngleLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

// Hidden rows and hidden highlights drop out before any selection is looked at, so a selected
// highlight in a hidden row is not exported. A project without a timeline gives an empty list.
std::vector<std::shared_ptr<HighlightProtocol>> ProjectExports::highlightsSelectedForExport(ProjectDocument& project)
{
    std::vector<std::shared_ptr<Highlight>> taken;
    if (const std::shared_ptr<Timeline>& timeline = project.timeline()) {
        for (const auto& row : timeline->rows()) {
            if (!row->isVisible)
                continue;
            for (const auto& highlight : row->highlights()) {
                if (!highlight->isVisible)
                    continue;
                const auto& events = highlight->events();
                // A selected event that has a time does not count here; its highlight is then
                // taken only if the highlight itself or its row is selected.
                const bool untimedEventSelected = std::any_of(events.begin(), events.end(),
                    [](const auto& event) { return event->selected && !event->time(); });
                if (row->selected || highlight->selected || untimedEventSelected)
                    taken.push_back(highlight);
            }
        }
    }
    // The sort is stable, so equal start times stay in row order: starts 8, 3, 3 become 3, 3, 8
    // with the two threes as they were gathered.
    if (HighlightPlayOrder::fromPreference())
        std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); });
    // Building from the iterator range converts each Highlight pointer to the HighlightProtocol
    // pointer the caller expects.
    return { taken.begin(), taken.end() };
}

QString ProjectExports::movieFileName(const ProjectDocument& project)
{
    const QString url = project.fileUrl();
    if (url.isEmpty())
        return QStringLiteral("export.mov");
    // Only the last suffix is dropped: a project file "cup.final.abc" gives "cup.final.mov".
    return QFileInfo(url).completeBaseName() + QStringLiteral(".mov");
}

std::optional<ProjectExports::MainVideo> ProjectExports::mainVideo(const ProjectDocument& project)
{
    const std::shared_ptr<AngleLayout>& layout = project.currentAngleLayout();
    if (!layout)
        return std::nullopt;
    std::shared_ptr<Composition> composition = layout->composition();
    if (!composition)
        return std::nullopt;
    // Made from the same composition object that goes into the player item and back to the caller,
    // so all three belong together.
    std::shared_ptr<VideoComposition> videoComposition = layout->videoComposition(composition);
    if (!videoComposition)
        return std::nullopt;
    return MainVideo { PlayerItem::create(*composition, videoComposition), composition };
}

bool ProjectExports::writeTimelineJSON(ProjectDocument& project, const QString& path, bool selectedOnly)
{
    const std::shared_ptr<Timeline>& timeline = project.timeline();
    if (!timeline || path.isEmpty())
        return false;
    const QByteArray data
        = QJsonDocument(TimelineJsonFile::exportJSON(*timeline, selectedOnly, false)).toJson(QJsonDocument::Compact);
    // AtomicFile::write gives a value that tests true on failure, hence the negation.
    return !AtomicFile::write(path, data);
}

void ProjectExports::exportJSON(ProjectDocument& project, bool selectedOnly)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // The panel opens beside the project file, or in the home folder while the project has no
    // file.
    const QString folder = project.fileUrl().isEmpty() ? QDir::homePath() : QFileInfo(project.fileUrl()).absolutePath();
    const std::optional<QString> path
        = windows->runSavePanel(QDir(folder).filePath(project.displayName() + QStringLiteral(".json")),
            localized("Choose the location to save the JSON file.", "import JSON timeline"),
            localized("JSON (%@)", "save panel file type"), QStringLiteral("json"));
    // Without a chosen path nothing is written and no alert appears; the alert is kept for a
    // failed write.
    if (!path)
        return;
    if (!writeTimelineJSON(project, *path, selectedOnly))
        Functions::showAlertWithButtons(localized("There was an error exporting the JSON file.", "import JSON timeline"),
            { localized("Ok", "default ok button") }, AlertStyle::critical, nullptr);
}

QByteArray ProjectExports::trimmedXMLLines(const QByteArray& indented)
{
    // One pass over the UTF-8 bytes: line breaks are "\r\n", "\r", "\n", U+0085, U+2028 and U+2029.
    QByteArray out;
    // The result is at most one byte longer than the input, since each break shrinks to or stays
    // at one byte and only an unended last line gains one.
    out.reserve(indented.size());
    const char* data = indented.constData();
    const qsizetype size = indented.size();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype lineStart = 0;
    // Reads lineStart by reference, so the caller must move it past the break only after this
    // call. A line of blanks alone still gives an empty line: "  <a>\r\n \n\t<b/>" becomes
    // "<a>\n\n<b/>\n".
    const auto endLine = [&](qsizetype lineEnd) {
        qsizetype from = lineStart;
        qsizetype to = lineEnd;
        while (from < to && isBlank(data[from]))
            ++from;
        // Stopping at from keeps the length from going negative when the first loop has already
        // consumed the whole line.
        while (to > from && isBlank(data[to - 1]))
            --to;
        out.append(data + from, to - from);
        out.append('\n');
    };
    qsizetype index = 0;
    while (index < size) {
        const unsigned char c = static_cast<unsigned char>(data[index]);
        // Stays 0 for an ordinary byte. "\r\n" counts as one break of 2, otherwise it would add an
        // empty line; each look-ahead checks the size first, so a sequence cut off at the end is
        // plain text.
        qsizetype breakLength = 0;
        if (c == '\n')
            breakLength = 1;
        else if (c == '\r')
            breakLength = index + 1 < size && data[index + 1] == '\n' ? 2 : 1;
        else if (c == 0xC2 && index + 1 < size && static_cast<unsigned char>(data[index + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && index + 2 < size && static_cast<unsigned char>(data[index + 1]) == 0x80
            && (static_cast<unsigned char>(data[index + 2]) == 0xA8
                || static_cast<unsigned char>(data[index + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            ++index;
            continue;
        }
        endLine(index);
        index += breakLength;
        lineStart = index;
    }
    // The document ends with a line break: nothing after it makes no further line.
    if (lineStart < size)
        endLine(size);
    return out;
}

bool ProjectExports::writeTimelineXML(ProjectDocument& project, const QString& path, bool selectedOnly)
{
    const std::shared_ptr<Timeline>& timeline = project.timeline();
    if (!timeline || path.isEmpty())
        return false;
    // The trimming applies to every line, including those inside element text that spans several
    // lines.
    return !AtomicFile::write(path, trimmedXMLLines(TimelineXMLInstances::exportXML(*timeline, selectedOnly)));
}

void ProjectExports::exportXML(ProjectDocument& project, bool selectedOnly)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    const QString folder = project.fileUrl().isEmpty() ? QDir::homePath() : QFileInfo(project.fileUrl()).absolutePath();
    const std::optional<QString> path
        = windows->runSavePanel(QDir(folder).filePath(project.displayName() + QStringLiteral(".xml")),
            localized("Choose the location to save the XML file.", "xml import"),
            localized("XML (%@)", "save panel file type"), QStringLiteral("xml"));
    if (!path)
        return;
    if (!writeTimelineXML(project, *path, selectedOnly))
        Functions::showAlertWithButtons(localized("There was an error exporting the XML file.", "xml import"),
            { localized("Ok", "default ok button") }, AlertStyle::critical, nullptr);
}
