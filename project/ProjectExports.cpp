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
#include "video/AngleLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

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
                const bool untimedEventSelected = std::any_of(events.begin(), events.end(),
                    [](const auto& event) { return event->selected && !event->time(); });
                if (row->selected || highlight->selected || untimedEventSelected)
                    taken.push_back(highlight);
            }
        }
    }
    if (HighlightPlayOrder::fromPreference())
        std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); });
    return { taken.begin(), taken.end() };
}

QString ProjectExports::movieFileName(const ProjectDocument& project)
{
    const QString url = project.fileUrl();
    if (url.isEmpty())
        return QStringLiteral("export.mov");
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
    return !AtomicFile::write(path, data);
}

void ProjectExports::exportJSON(ProjectDocument& project, bool selectedOnly)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    const QString folder = project.fileUrl().isEmpty() ? QDir::homePath() : QFileInfo(project.fileUrl()).absolutePath();
    const std::optional<QString> path
        = windows->runSavePanel(QDir(folder).filePath(project.displayName() + QStringLiteral(".json")));
    if (!path)
        return;
    if (!writeTimelineJSON(project, *path, selectedOnly))
        Functions::showAlertWithButtons(localized("There was an error exporting the JSON file.", "import JSON timeline"),
            { localized("Ok", "default ok button") }, AlertStyle::critical, nullptr);
}
