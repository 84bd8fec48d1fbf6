// Two network cameras recorded by a project document that has no window: its recording session names the files,
// records both angles, serves their live playlists to a tablet through the remote server, and each file gets its
// log.

#include "webserver/RemoteServer.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureHandOver.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "media/RecordingContainer.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace matchday;
using remoteserverpeer::TestPeer;

// Named: the match-day files share unity batches, where anonymous namespaces meet.
namespace windowless {

// Both slashes matter: LiveClient puts a file name such as "index.m3u8" or "movie-7.mp4" straight
// after this path, so without the last one the angle's id and the name would run together.
QByteArray livePath(const ProjectDocument& project, const Angle& angle)
{
    return '/' + project.uuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/'
        + angle.uuid.toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/';
}

} // namespace windowless

TEST(MatchDayWithoutWindow, aProjectDocumentRecordsTwoNetworkCamerasWithTheirLiveStreamsAndLogs)
{
    SKIP_WITHOUT_FFMPEG();
    // Declared first and so destroyed last: the folder under the defaults, the database and the
    // project package outlives the other locals, also when a failed ASSERT returns early.
    QTemporaryDir home;
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    Preferences::registerDefaults();
    auto database = std::make_shared<CoreDataController>(home.path(), 50);
    CoreDataController::setShared(database);
    // The coach's tablet is on the allow list, accepted from this machine before: it needs no one to admit it.
    RemoteServerWhiteBlackListItem tablet { 0, QStringLiteral("ipad-coach"), QStringLiteral("ipad-coach"),
        QStringLiteral("View & Highlight"), true, { QStringLiteral("127.0.0.1") } };
    ASSERT_TRUE(database->insert(tablet));

    const auto recorded = StreamServer::recorded(
        StreamServer::matchCamera(640, 360, 30), 30);
    ASSERT_TRUE(recorded);
    // A copy, as the length is changed here. Both cameras send this one stream, so the picture
    // size and the numbers read further down hold for either angle.
    StreamServer::Stream stream = *recorded;
    stream.seconds = 600;
    StreamServer tribuneCamera(StreamServer::Transport::rtsp, stream);
    StreamServer goalCamera(StreamServer::Transport::rtsp, stream);
    // Each call can block for about a minute while its camera is asked again and again, and gives
    // null if it never opens. The engines are kept here because their loss counts are compared
    // with the files at the end.
    const auto tribune = networkEngine(tribuneCamera, QStringLiteral("Tribune"), 30);
    const auto goal = networkEngine(goalCamera, QStringLiteral("Goal"), 30);
    ASSERT_TRUE(tribune && goal);

    const QString package = home.filePath(QStringLiteral("Windowless.Qorlproject"));
    // The package folder with its videos folder is on disk before the project is given its URL.
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/videos")));
    auto project = std::make_shared<ProjectDocument>();
    project->setFileUrl(package);
    CaptureHandOver handOver;
    handOver.engines = { tribune, goal };
    handOver.startRemoteServer = true;
    // The live feed in the recording's own format and codec.
    handOver.remoteLiveOutput = QString();
    handOver.remoteLiveCodec = QString();
    // Empty until the callback has run, which tells a start that has not answered yet from one
    // that answered with a failure.
    std::optional<bool> began;
    project->beginCapture(handOver, [&](bool success) { began = success; });
    ASSERT_TRUE(waitUntil([&] { return began.has_value(); }, 60000));
    ASSERT_TRUE(*began);
    EXPECT_TRUE(project->captureMode());
    // The angles come in the order of the handed-over engines, Tribune then Goal. The checks of
    // the files pair engine and angle by this index.
    const auto& angles = project->projectAngles().angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[0]->title, QStringLiteral("Tribune"));
    EXPECT_EQ(angles[1]->title, QStringLiteral("Goal"));

    const auto server = std::dynamic_pointer_cast<RemoteServer>(project->remoteDispatch()->remoteServer());
    ASSERT_TRUE(server);
    ASSERT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
    // Two ports are in play: the tablet's connection uses the server's own, while the playlists
    // are fetched from the port named in the authentication reply, with the shared secret from
    // that reply in each request.
    TestPeer peer(*server->port());
    peer.authenticate(QStringLiteral("Coach iPad"), QStringLiteral("ipad-coach"));
    ASSERT_TRUE(peer.waitFor(RemoteConnectionAction::authenticate));
    const QVariantMap reply = *peer.first(RemoteConnectionAction::authenticate);
    const QString secret = reply.value(QStringLiteral("sharedSecret")).toString();
    const auto webPort = quint16(reply.value(QStringLiteral("port")).toLongLong());
    ASSERT_FALSE(secret.isEmpty());
    peer.send(RemoteConnectionAction::connected, { { "connected", true } });

    MainVideo& clock = *project->mainVideo();
    clock.startRecording();
    ASSERT_TRUE(waitUntil([&] { return clock.recording(); }, 60000));
    // Each player starts its thread on construction and asks for the playlist every 200 ms until
    // it is there, so it may be created before the first part exists.
    std::vector<std::unique_ptr<LiveClient>> players;
    for (const auto& angle : angles)
        players.push_back(std::make_unique<LiveClient>(webPort, secret, windowless::livePath(*project, *angle)));
    QElapsedTimer since;
    since.start();
    // Spins the event loop instead of sleeping, so that work queued on this thread goes on while
    // the cameras record.
    while (since.elapsed() < 6000)
        spinEventLoop(20);
    // Half of the six seconds is enough, which leaves room for a slow start on a loaded machine.
    EXPECT_GT(clock.currentTime(), 3.0) << "the recording clock drives the project time";
    clock.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return !clock.recording(); }, 60000));

    // Matches "capture-12" and "capture-12-2" before the suffix. The suffix is escaped so that its
    // characters are taken literally.
    const QRegularExpression fileName(QStringLiteral("^capture-\\d+(-\\d+)?\\.")
        + QRegularExpression::escape(RecordingContainer::standard().suffix) + QLatin1Char('$'));
    // A file joins its angle some time after the stop, so the wait comes before front() is called
    // on either list.
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 1 && angles[1]->videos().size() == 1; }, 60000));
    for (std::size_t index = 0; index < angles.size(); ++index) {
        SCOPED_TRACE(angles[index]->title.toStdString());
        const auto& video = angles[index]->videos().front();
        QFile log(RecordingLog::pathFor(video->url));
        // A log that cannot be opened leaves the text empty, which the check below reports.
        const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(fileName.match(QFileInfo(video->url).fileName()).hasMatch()) << video->url.toStdString();
        EXPECT_FALSE(text.isEmpty()) << "the file's recording log";
        EXPECT_TRUE(video->segmentationData) << "the angle's live part store";
        // The file holds the camera's pictures in their order, and every one of them between its first and its last
        // that it lacks was counted as lost: how many a loaded machine keeps is not the test's to say.
        const auto found = pictures(video->url, 640, 360);
        ASSERT_FALSE(found.empty());
        // Equal neighbours pass, as the comparison is strict: 5, 5, 6 is in order, 5, 7, 6 is not.
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
            [](const Picture& a, const Picture& b) { return a.number < b.number; }));
        std::vector<std::int64_t> numbers;
        for (const Picture& picture : found)
            numbers.push_back(picture.number);
        const auto& engine = index == 0 ? tribune : goal;
        // Numbers 10, 11, 13, 13, 16 span 7 and hold 4 different ones, so 3 are missing. The
        // engine may count more than that, since losses before the first or after the last picture
        // leave no gap in the file.
        EXPECT_LE(missingNumbers(numbers), engine->droppedFrames() + engine->refusedPictures())
            << engine->droppedFrames() << " dropped and " << engine->refusedPictures() << " refused";
        // Without such a line in the log the count reads as 0, so a recording that dropped nothing
        // matches too.
        EXPECT_EQ(loggedCount(text, QStringLiteral("Pictures dropped")), engine->droppedFrames());

        LiveClient& player = *players[index];
        // The player also ends when a reload is refused, so the end tag is checked separately
        // below. Joining first means its thread adds nothing more while the results are read.
        EXPECT_TRUE(waitUntil([&] { return player.ended(); }, 30000));
        player.stop();
        player.join();
        EXPECT_TRUE(player.problems().isEmpty()) << player.problems().join('\n').toStdString();
        EXPECT_TRUE(player.sawEndList());
        const auto parts = player.parts();
        ASSERT_FALSE(parts.empty());
        // A part that was listed but could not be fetched whole is missing from the first count.
        EXPECT_EQ(parts.size(), player.listed().size());
        // Part numbers are unique keys, so this holds just when there is no gap: parts 3 to 7 must
        // be 5 parts.
        EXPECT_EQ(std::int64_t(parts.size()), parts.rbegin()->first - parts.begin()->first + 1);
        EXPECT_FALSE(player.initialization().isEmpty());
    }

    // Leaving capture stops the engines; the project goes on with the two recorded angles.
    project->recordingSession().stopCapture(false);
    // The engines leave the session some time after the call, so capture mode is checked once they
    // are gone.
    EXPECT_TRUE(waitUntil([&] { return project->recordingSession().engines().empty(); }, 60000));
    EXPECT_FALSE(project->captureMode());
    EXPECT_EQ(project->projectAngles().angles()->items.size(), 2u);
    players.clear();
    project->close();
    spinEventLoop(50);
    // The project is let go before the shared database and defaults it ran with are taken away.
    project.reset();
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}
