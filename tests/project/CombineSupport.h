#pragma once

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectAngles.h"
#include "project/ProjectCombiner.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <utility>
#include <vector>

// Project packages for the combine tests, written by a real project document.
namespace combinetest {

// 60 s at one frame a second: long enough to lay projects after each other, quick to make.
inline QString minuteVideo()
{
    return MediaFixtures::generated(QStringLiteral("combine-minute.mov"),
        { "-f", "lavfi", "-i", "color=c=blue:s=64x36:r=1:d=60", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

struct SourceAngle {
    QString title;
    int videos = 1;
};

// A saved package at `path`: the angles (each video a copy of the minute named "match.mov", "match-1.mov", …), a
// row "Attack" with a highlight at 10-20, and with `playlist` a playlist "Review" holding a clip at 10-20 and a group
// whose member lies at 10-20.
inline void writeSource(const QString& path, const std::vector<SourceAngle>& angles, bool playlist = false)
{
    auto document = std::make_shared<ProjectDocument>();
    ASSERT_EQ(projecttest::saveAs(*document, path), std::nullopt);
    const QString videos = QDir(path).filePath("videos");
    QDir().mkpath(videos);
    double start = 0;
    for (const SourceAngle& each : angles) {
        std::vector<std::shared_ptr<AngleVideo>> list;
        for (int index = 0; index < each.videos; ++index) {
            const QString file = Functions::uniqueFileURL(videos, "match.mov", 99);
            ASSERT_TRUE(QFile::copy(minuteVideo(), file));
            auto video = AngleVideo::open(file, start + index * 60.0, 0, 0, false);
            ASSERT_NE(video, nullptr);
            list.push_back(video);
        }
        document->angles()->append(Angle::create(videos, each.title, QUuid::createUuid(), list));
    }
    const auto row = document->timeline()->addRow("Attack", QColor(200, 0, 0), false);
    row->addHighlight(std::make_shared<Highlight>(row, 10, 20), { .quiet = true, .plain = true });
    document->projectAngles().storeAngles();
    ASSERT_EQ(projecttest::save(*document), std::nullopt);
    document->close();
    if (!playlist)
        return;
    const QJsonObject clip { { "name", "clip" }, { "type", 0 }, { "color", "FF0000" }, { "start", 10 }, { "end", 20 } };
    const QJsonObject group { { "name", "Group" }, { "type", 1 }, { "state", 0 }, { "color", "00FF00" },
        { "children", QJsonArray { clip } } };
    const QJsonObject record { { "name", "Review" }, { "highlights", QJsonArray { clip, group } } };
    QDir().mkpath(QDir(path).filePath("playlists"));
    ASSERT_TRUE(writeTestFile(
        QDir(path).filePath("playlists/review.Qorlplaylist"), QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

// The first timeline file of a package: the one a combine list offers first.
inline std::optional<QString> firstTimeline(const QString& package)
{
    const auto names = ProjectCombiner::timelineNames(package);
    if (!names || names->isEmpty())
        return std::nullopt;
    return names->front();
}

struct Run {
    ProjectCombiner::Outcome outcome;
    QStringList information;
    int advanced = 0;
    bool finished = false;
};

// Combines and waits for the end; `whileRunning` gets the combiner once it has started (to cancel it).
inline Run combine(std::vector<ProjectCombiner::Source> sources, const QString& target, bool removeOriginals = false,
    const std::function<void(ProjectCombiner&, const Run&)>& whileRunning = {})
{
    auto run = std::make_shared<Run>();
    auto combiner = ProjectCombiner::start(std::move(sources), target, removeOriginals,
        { [run](const QString& text) { run->information << text; }, [run] { ++run->advanced; } },
        [run](const ProjectCombiner::Outcome& outcome) {
            run->outcome = outcome;
            run->finished = true;
        });
    if (whileRunning)
        waitUntil(
            [&] {
                whileRunning(*combiner, *run);
                return run->finished;
            },
            120000);
    waitUntil([&] { return run->finished; }, 120000);
    return *run;
}

} // namespace combinetest
