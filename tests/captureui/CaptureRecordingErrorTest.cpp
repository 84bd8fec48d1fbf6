// A recording that cannot be written says so in the project window, however many cameras record: RTSP network
// cameras recorded from the capture setup into a project whose videos folder takes no file, or whose encoder fails
// part way, as a failing disk does. The test's desktop has no banner server, as a bare window manager has none.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "media/AssetWriter.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CaptureRecordingError, aRecordingThatCannotBeWrittenIsToldInTheProjectWindow)
{
    SKIP_WITHOUT_FFMPEG();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "this desktop shows banners";
    struct Case {
        const char* name;
        int cameras;
        bool folderTakesNoFile; // else the encoder fails after a few pictures
        QString reason;
    };
    const Case cases[] = {
        { "two cameras, a videos folder that takes no file", 2, true,
            QStringLiteral("Could not create video folder in project") },
        { "one camera whose encoder fails part way", 1, false, QStringLiteral("Error while writing video to disk") },
        { "two cameras whose encoders fail part way", 2, false, QStringLiteral("Error while writing video to disk") },
    };
    const auto source = StreamServer::recorded(
        { QStringLiteral("testsrc2=size=640x360:rate=25"), {}, 2, StreamServer::Stream {}.encoding }, 30);
    ASSERT_TRUE(source);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        NetworkCameraHome folder;
        ASSERT_TRUE(folder.home.isValid());
        QStringList errors;
        SkinnedAlert::setTestResponder([&errors](SkinnedAlert& alert) {
            if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
                return;
            if (alert.text().startsWith(QStringLiteral("Error while capturing!")))
                errors << alert.text();
            // The project's save meets the same folder, and says so.
            else if (!alert.text().contains(QStringLiteral("“videos” could not be created")))
                ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        std::vector<std::unique_ptr<StreamServer>> cameras;
        {
            CaptureRoad road;
            QStringList urls;
            for (int index = 0; index < each.cameras; ++index) {
                StreamServer::Stream stream = *source;
                stream.seconds = 300;
                cameras.push_back(std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream));
                urls << cameras.back()->url();
            }
            ProjectDocument* project
                = road.captureNetworkCameras(urls, false, folder.home.filePath(QStringLiteral("Match.Qorlproject")));
            ASSERT_TRUE(project);
            if (each.folderTakesNoFile) {
                // The project's own save may make the folder again between the two steps: tried until the file
                // stands in its place.
                const QString videos = project->projectAngles().videosFolder();
                ASSERT_TRUE(waitUntil([&] {
                    return QDir(videos).removeRecursively() && writeTestFile(videos, "not a folder");
                }));
            } else {
                AssetWriter::setVideoFailureAfterForTesting(10);
            }

            // The record button starts the round; the analyst is told, once for all cameras, why it records nothing.
            MainVideo& clock = *project->mainVideo();
            clock.togglePlayPause();
            EXPECT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 60000));
            spinEventLoop(1000);
            ASSERT_EQ(errors.size(), 1) << errors.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(errors.front().contains(each.reason)) << errors.front().toStdString();

            AssetWriter::setVideoFailureAfterForTesting(-1);
            if (clock.recording()) {
                clock.togglePlayPause();
                EXPECT_TRUE(waitUntil([&] { return !clock.recording(); }, 60000));
            }
            road.end();
        }
        cameras.clear();
        SkinnedAlert::setTestResponder({});
    }
}
