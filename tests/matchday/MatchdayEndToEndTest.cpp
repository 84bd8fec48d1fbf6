// A match day as an analyst and a coach live it: two RTSP network cameras in a capture preset with the remote
// server, a companion device admitted by the analyst watching both angles live with blocking reloads, a
// camera pulled for 10 s and plugged back, another frozen for 2 s, and a second recording of the same project
// with the writer refusing pictures as a busy encoder does. The recording is done once, for the whole suite; each
// test reads back one promise of it.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "capture/CameraConnection.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/AssetWriter.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/TestSupport.h"
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "webserver/RemoteServer.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace matchday;
using namespace remoteserverpeer;

namespace {

// The cameras' rate. An unoptimised build (Debug, the sanitized tree) decodes and encodes two cameras several
// times slower: on two busy cores its encoder would refuse pictures at 30 a second, and this test judges the clock,
// the key frames and the sound, not throughput (the benchmarks do). At 15 it keeps up with what it is sent.
#ifdef __OPTIMIZE__
constexpr int frameRate = 30;
#else
constexpr int frameRate = 15;
#endif
constexpr double frame = 1.0 / frameRate;
constexpr int recordingSeconds = 60;

// What one recording left: its files (one per angle) and what the device's players took of its live stream.
struct Recording {
    double seconds = 0;
    std::vector<QString> files;
    QStringList logs; // the recording log of each file
    // The pictures each angle's engine counted as dropped (the reader, the lock queue, the recording clock) and as
    // refused by the busy encoder, as the analyst is shown.
    std::vector<std::int32_t> dropped;
    std::vector<std::int32_t> refused;
    // What the box over the picture said once the recording stopped ("" while it was hidden).
    QString droppedBox;
    std::vector<std::map<std::int64_t, LivePart>> liveParts;
    std::vector<std::map<std::int64_t, double>> listedParts; // every part the live playlists listed
    std::vector<QByteArray> liveInit;
    QStringList liveProblems;
    QStringList liveListingFaults;
    std::vector<int> partsByBlockingReloads; // per angle
    int deltaPlaylists = 0;
    int restartLiveFeeds = 0;
    // The "currentTime" of the first project message that said the recording runs, and where the recording
    // starts on the project's time line.
    std::optional<double> announcedStart;
    double startOnTimeline = 0;
};

struct Results {
    QString setUpFailure;
    std::vector<Recording> recordings;
    std::optional<int> liveStatusBeforeRecording;
    bool layoutMenuFits = false;
};

Results& results()
{
    static Results found;
    return found;
}

QTemporaryDir& home()
{
    static QTemporaryDir folder;
    return folder;
}

// Spins the event loop until `seconds` of the wall clock have passed since `since`.
void waitUntilElapsed(const QElapsedTimer& since, double seconds)
{
    while (since.elapsed() < qint64(seconds * 1000))
        spinEventLoop(20);
}

// The whole match day: set-up, two recordings, windows closed. A failure is left in `setUpFailure`.
class MatchDay {
public:
    void run()
    {
        prepare();
        if (!results().setUpFailure.isEmpty())
            return;
        for (int index = 0; index < 2 && results().setUpFailure.isEmpty(); ++index) {
            if (index == 1) {
                // A busy encoder: single pictures refused now and then, and runs of a third of a second every
                // ten seconds.
                AssetWriter::setRefusalPatternForTesting([](std::int64_t picture) {
                    const std::int64_t inTen = picture % (10 * frameRate);
                    return picture % 13 == 5 || (inTen >= 5 * frameRate && inTen < 5 * frameRate + frameRate / 3);
                });
            }
            record();
            AssetWriter::setRefusalPatternForTesting({});
        }
    }
    ~MatchDay() { finish(); }

private:
    void fail(const QString& text)
    {
        if (results().setUpFailure.isEmpty())
            results().setUpFailure = text;
    }

    void prepare()
    {
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(home().filePath(QStringLiteral("defaults.plist"))));
        Preferences::registerDefaults();
        m_database = std::make_shared<CoreDataController>(home().path(), 50);
        CoreDataController::setShared(m_database);
        CaptureDeviceDiscovery::setProvider([](CaptureMediaType) { return std::vector<CaptureDeviceDescription> {}; });
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            // The wait while a new address is read closes itself.
            if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
                return;
            fail(QStringLiteral("unexpected alert: ") + alert.text());
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        // Cameras that only send what was encoded before: on a loaded machine an ffmpeg encoding live falls
        // behind its own clock, which no recorder can make up for.
        const auto recorded = StreamServer::recorded(
            StreamServer::matchCamera(640, 360, frameRate), 60);
        if (!recorded)
            return fail(QStringLiteral("the cameras' stream could not be encoded"));
        StreamServer::Stream stream = *recorded;
        stream.seconds = 600;
        m_tribune = std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream);
        m_goal = std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream);

        m_road = std::make_unique<CaptureRoad>();
        auto* controller = m_road->setupWindow;
        if (!controller)
            return fail(QStringLiteral("no capture setup window"));
        auto* outline = controller->menuViewController();
        auto* setup = controller->mainViewController();
        controller->addPresetNamed(QStringLiteral("Match"));
        const auto preset = outline->currentPreset;
        if (!preset)
            return fail(QStringLiteral("no preset"));
        controller->addIPCameraNamed(m_tribune->url(), QStringLiteral("Tribune"));
        if (!waitUntil([&] { return outline->network().size() == 1; }, 60000))
            return fail(QStringLiteral("the Tribune camera was not added"));
        controller->addIPCameraNamed(m_goal->url(), QStringLiteral("Goal"));
        if (!waitUntil([&] { return outline->network().size() == 2; }, 60000))
            return fail(QStringLiteral("the Goal camera was not added"));
        for (const auto& row : outline->network()) {
            // Each camera's sound is recorded with its picture.
            if (auto* network = dynamic_cast<NetworkCameraConnection*>(row->cameraConnection.get()))
                network->selectedAudio = 1;
            row->cameraConnection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
            outline->selectItem(row->cameraConnection->uniqueID);
            setup->addToPresetClicked(1);
        }
        if (preset->cameraConnections.size() != 2)
            return fail(QStringLiteral("the preset holds %1 cameras").arg(preset->cameraConnections.size()));
        preset->record.startRemoteServer = true;
        preset->store();
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
        waitForThreadPool(scaledMs(60000));
        const bool live = waitUntil(
            [&] {
                if (setup->previewConnections().size() != 2)
                    return false;
                for (int i = 0; i < 2; ++i) {
                    auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
                    const auto engine = setup->previewConnections()[size_t(i)]->cameraEngine();
                    if (!engine || !tile || !tile->videoPreviewView
                        || tile->videoPreviewView->views().front()->currentImage().isNull())
                        return false;
                }
                return true;
            },
            60000);
        if (!live) {
            QString state;
            for (int i = 0; i < int(setup->previewConnections().size()); ++i) {
                auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
                const auto& connection = setup->previewConnections()[size_t(i)];
                const auto engine = connection->cameraEngine();
                state += QStringLiteral(" [%1: engine %2 running %3 tile %4 picture %5 error %6]")
                             .arg(connection->name)
                             .arg(bool(engine))
                             .arg(engine && engine->isSessionRunning())
                             .arg(tile && tile->videoPreviewView)
                             .arg(tile && tile->videoPreviewView && !tile->videoPreviewView->views().front()->currentImage().isNull())
                             .arg(connection->error.value_or(QString()));
            }
            return fail(QStringLiteral("the previews of both cameras did not show pictures:") + state);
        }

        answerSavePanel(home().filePath(QStringLiteral("Match day.Qorlproject")));
        setup->startCaptureButton->click();
        if (!waitUntil(
                [&] { return (m_project = m_road->capturingProject()) != nullptr; },
                60000))
            return fail(QStringLiteral("the project did not enter capture mode"));
        m_window = SkinnedProjectWindows::mainWindowController(*m_project);
        m_pane = m_window ? qobject_cast<VideoViewController*>(m_window->contentViewController()->videoPane()->content())
                          : nullptr;
        if (!m_pane || m_pane->cameraEngines().size() != 2)
            return fail(QStringLiteral("the project does not record two cameras"));
        if (!waitUntil([&] { return m_project->projectAngles().angles()->items.size() == 2; }))
            return fail(QStringLiteral("the project has no two angles"));
        if (auto* menu = m_pane->findChild<QComboBox*>(QStringLiteral("angleSelectorPreview"))) {
            int widest = 0;
            for (int item = 0; item < menu->count(); ++item)
                widest = std::max(widest, menu->fontMetrics().horizontalAdvance(menu->itemText(item)));
            results().layoutMenuFits = menu->width() >= widest && menu->view()->width() >= widest;
        }
        const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            m_window->mainWindow()->resize(1280, 720);
        admitDevice();
    }

    std::shared_ptr<RemoteServer> server() const
    {
        return std::dynamic_pointer_cast<RemoteServer>(m_project->remoteDispatch()->remoteServer());
    }

    void admitDevice()
    {
        if (!waitUntil([&] { return server() && server()->status() == RemoteServerStatus::connected; }))
            return fail(QStringLiteral("the remote server did not start"));
        m_peer = std::make_unique<TestPeer>(*server()->port());
        m_peer->authenticate(QStringLiteral("Coach iPad"), QStringLiteral("ipad-coach"));
        AnalyserViewController& content = *m_window->contentViewController();
        if (!waitUntil([&] { return content.flashStatusRemoteServerTimer(); }))
            return fail(QStringLiteral("the analyst was not told of the device"));
        content.remoteStatusLabel()->click();
        RemoteServerIncomingConnectionPopOver* popover = content.remoteClientHover();
        if (!popover)
            return fail(QStringLiteral("no popover for the device"));
        popover->connectionType()->setCurrentText(QStringLiteral("View & Highlight"));
        popover->findChild<QPushButton*>(QStringLiteral("yesButton"))->click();
        if (!m_peer->waitFor(RemoteConnectionAction::authenticate))
            return fail(QStringLiteral("the device was not admitted"));
        const QVariantMap reply = *m_peer->first(RemoteConnectionAction::authenticate);
        m_secret = reply.value(QStringLiteral("sharedSecret")).toString();
        m_webPort = quint16(reply.value(QStringLiteral("port")).toLongLong());
        m_peer->send(RemoteConnectionAction::connected, { { "connected", true } });
        // No live feed yet: the angle's live playlist is not there.
        const auto& angle = m_project->projectAngles().angles()->items.front();
        results().liveStatusBeforeRecording
            = webserversupport::exchange(m_webPort, request(livePath(*angle) + "index.m3u8")).status;
    }

    QByteArray livePath(const Angle& angle) const
    {
        return '/' + m_project->uuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/'
            + angle.uuid.toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/';
    }
    QByteArray request(const QByteArray& target) const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: " + m_secret.toUtf8() + "\r\n\r\n";
    }

    void record()
    {
        Recording recording;
        MainVideo& clock = *m_project->mainVideo();
        const int projectMessages = m_peer->count(RemoteConnectionAction::project);
        const int restarts = m_peer->count(RemoteConnectionAction::restartLiveFeed);
        clock.togglePlayPause();
        if (!waitUntil([&] { return clock.recording(); }, 60000))
            return fail(QStringLiteral("the recording did not start"));
        QElapsedTimer since;
        since.start();
        recording.startOnTimeline = clock.durationAtStartRecording();
        std::vector<std::unique_ptr<LiveClient>> players;
        for (const auto& angle : m_project->projectAngles().angles()->items)
            players.push_back(std::make_unique<LiveClient>(m_webPort, m_secret, livePath(*angle)));

        // The Tribune camera is pulled at 10 s and plugged back at 20 s; the Goal camera freezes from 30 s to 32 s.
        waitUntilElapsed(since, 10);
        m_tribune->unplug();
        waitUntilElapsed(since, 20);
        m_tribune->start();
        waitUntilElapsed(since, 30);
        if (!m_goal->isRunning())
            return fail(QStringLiteral("the Goal camera's sender ended before its freeze"));
        m_goal->pause();
        waitUntilElapsed(since, 32);
        m_goal->resume();
        const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty() && m_screenshots++ == 0) {
            waitUntilElapsed(since, 40);
            QDir().mkpath(folder);
            m_window->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("capture-live-two-cameras.png")));
        }
        waitUntilElapsed(since, recordingSeconds);
        clock.togglePlayPause();
        if (!waitUntil([&] { return !clock.recording(); }, 60000))
            return fail(QStringLiteral("the recording did not stop"));
        recording.seconds = double(since.elapsed()) / 1000;

        int projects = 0;
        for (const auto& message : m_peer->received) {
            if (message.action != RemoteConnectionAction::project || projects++ < projectMessages)
                continue;
            if (message.payload.value(QStringLiteral("mode")).toLongLong() == 2) {
                recording.announcedStart = message.payload.value(QStringLiteral("currentTime")).toDouble();
                break;
            }
        }
        recording.restartLiveFeeds = m_peer->count(RemoteConnectionAction::restartLiveFeed) - restarts;
        // The engines' last reports reach the box on the main loop.
        spinEventLoop(200);
        recording.droppedBox = m_pane->droppedFrameBox()->isVisible() ? m_pane->droppedFrameBox()->text() : QString();
        // The feed's end answers the held reloads; the players end with it, having taken the parts made up to
        // the stop.
        for (auto& player : players) {
            waitUntil([&] { return player->ended(); }, 30000);
            player->stop();
            player->join();
            recording.liveParts.push_back(player->parts());
            recording.listedParts.push_back(player->listed());
            recording.liveInit.push_back(player->initialization());
            recording.liveProblems << player->problems();
            recording.liveListingFaults << player->listingFaults();
            recording.partsByBlockingReloads.push_back(player->partsByBlockingReloads());
            recording.deltaPlaylists += player->deltaPlaylists();
        }
        for (const auto& angle : m_project->projectAngles().angles()->items) {
            if (!waitUntil([&] { return angle->videos().size() == results().recordings.size() + 1; }, 60000))
                return fail(QStringLiteral("angle %1 has %2 videos").arg(angle->title).arg(angle->videos().size()));
            const QString file = angle->videos().back()->url;
            if (!waitUntil([&] { return !recordingprobe::probe(file).isEmpty(); }, 60000))
                return fail(QStringLiteral("unreadable recording ") + file);
            recording.files.push_back(file);
            const auto& engines = m_pane->cameraEngines();
            const auto engine = std::find_if(engines.begin(), engines.end(),
                [&](const auto& each) { return each->angleName == angle->title; });
            if (engine == engines.end())
                return fail(QStringLiteral("no engine records angle ") + angle->title);
            recording.dropped.push_back((*engine)->droppedFrames());
            recording.refused.push_back((*engine)->refusedPictures());
            QFile log(RecordingLog::pathFor(file));
            recording.logs << (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
        }
        results().recordings.push_back(std::move(recording));
    }

    void finish()
    {
        AssetWriter::setRefusalPatternForTesting({});
        m_peer.reset();
        if (m_project && m_project->remoteDispatch()->remoteServer()) {
            m_project->remoteDispatch()->remoteServer()->stop();
            m_project->remoteDispatch()->setRemoteServer(nullptr);
        }
        SkinnedAlert::setTestResponder({});
        if (m_road)
            m_road->end();
        CaptureDeviceSelectionWindow::close();
        CaptureDeviceDiscovery::setProvider({});
        m_road.reset();
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }

    std::shared_ptr<CoreDataController> m_database;
    std::unique_ptr<StreamServer> m_tribune;
    std::unique_ptr<StreamServer> m_goal;
    std::unique_ptr<CaptureRoad> m_road;
    ProjectDocument* m_project = nullptr;
    MainWindowController* m_window = nullptr;
    VideoViewController* m_pane = nullptr;
    std::unique_ptr<TestPeer> m_peer;
    QString m_secret;
    quint16 m_webPort = 0;
    int m_screenshots = 0;
};

struct MatchDayEndToEnd : ::testing::Test {
    static void SetUpTestSuite()
    {
        if (!MediaFixtures::ffmpegAvailable())
            return;
        MatchDay day;
        day.run();
    }
    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        ASSERT_TRUE(results().setUpFailure.isEmpty()) << results().setUpFailure.toStdString();
        ASSERT_EQ(results().recordings.size(), 2u);
    }
    static const std::vector<Recording>& recordings() { return results().recordings; }
};

} // namespace

// Both angles of both recordings reach the device live: its players get every part by blocking reloads and delta
// playlists, and the companion apps are told to reload as each recording's feed starts. Before the first recording
// the angle has no feed, and its playlist is not found. Each part is first listed in its place, none skipped, and a
// blocking reload is answered only once the part it asks for is there (or the feed ends): a slow player gets
// several parts in one answer, never none. The player joins as the feed starts, so most of a recording's parts
// (one a second) reach it by blocking reloads.
TEST_F(MatchDayEndToEnd, theLiveStreamOfEveryRecordingReachesTheDevice)
{
    EXPECT_EQ(results().liveStatusBeforeRecording, 404);
    for (const Recording& recording : recordings()) {
        // Only a part the feed's end took away before the player asked for it may be missing.
        EXPECT_LE(recording.liveProblems.size(), 2) << recording.liveProblems.join('\n').toStdString();
        EXPECT_GE(recording.restartLiveFeeds, 2) << "one per angle";
        EXPECT_TRUE(recording.liveListingFaults.isEmpty())
            << recording.liveListingFaults.size() << ", the first:\n"
            << recording.liveListingFaults.mid(0, 5).join('\n').toStdString();
        ASSERT_EQ(recording.partsByBlockingReloads.size(), 2u);
        for (const int parts : recording.partsByBlockingReloads)
            EXPECT_GT(parts, recordingSeconds / 2);
        EXPECT_GT(recording.deltaPlaylists, 0);
        ASSERT_EQ(recording.liveParts.size(), 2u);
        for (std::size_t angle = 0; angle < 2; ++angle) {
            const auto& parts = recording.liveParts[angle];
            ASSERT_FALSE(parts.empty()) << "angle " << angle << "\n" << recording.logs.value(qsizetype(angle)).toStdString();
            // No part left out between the first and the last.
            EXPECT_EQ(std::int64_t(parts.size()), parts.rbegin()->first - parts.begin()->first + 1);
            EXPECT_FALSE(recording.liveInit[angle].isEmpty());
        }
    }
}

// Every live part decodes after the initialization section, each on its own.
TEST_F(MatchDayEndToEnd, everyLivePartDecodes)
{
    QTemporaryDir scratch;
    for (std::size_t index = 0; index < recordings().size(); ++index) {
        const Recording& recording = recordings()[index];
        for (std::size_t angle = 0; angle < recording.liveParts.size(); ++angle) {
            QStringList files;
            std::vector<std::int64_t> numbers;
            for (const auto& [number, part] : recording.liveParts[angle]) {
                QFile file(scratch.filePath(QStringLiteral("part-%1-%2-%3.mp4").arg(index).arg(angle).arg(number)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(recording.liveInit[angle] + part.bytes);
                file.close();
                files << file.fileName();
                numbers.push_back(number);
            }
            // All at once; where that fails, each on its own, to name the parts that do not decode.
            const auto counts = decodedPictureCounts(files, scratch.path());
            for (qsizetype file = 0; file < files.size(); ++file) {
                const int frames = counts ? (*counts)[std::size_t(file)]
                                          : run(QStringLiteral("ffprobe"),
                                              { "-v", "error", "-count_frames", "-select_streams", "v:0",
                                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                                                  files[file] })
                                                .trimmed()
                                                .toInt();
                EXPECT_GT(frames, 0) << "part " << numbers[std::size_t(file)] << " of angle " << angle;
            }
        }
    }
}

// The live playlist's parts add up to what was recorded.
TEST_F(MatchDayEndToEnd, theLivePartsAddUpToTheRecording)
{
    for (const Recording& recording : recordings()) {
        for (std::size_t angle = 0; angle < recording.liveParts.size(); ++angle) {
            double total = 0;
            for (const auto& entry : recording.listedParts[angle])
                total += entry.second;
            const double recorded = recordingprobe::probe(recording.files[angle])
                                        .value("format")
                                        .toObject()
                                        .value("duration")
                                        .toString()
                                        .toDouble();
            EXPECT_NEAR(total, recorded, 1.5) << "angle " << angle;
        }
    }
}

// A device's clock in every recording: the project message that starts a recording carries that recording's
// start on the project's time line, the second one's after the first.
TEST_F(MatchDayEndToEnd, eachRecordingIsAnnouncedAtItsOwnStart)
{
    for (const Recording& recording : recordings()) {
        ASSERT_TRUE(recording.announcedStart);
        EXPECT_NEAR(*recording.announcedStart, recording.startOnTimeline, 0.5);
    }
    EXPECT_GT(recordings()[1].startOnTimeline, recordingSeconds - 5);
}

// The project window's layout menu shows its titles whole.
TEST_F(MatchDayEndToEnd, theLayoutMenuIsAsWideAsItsTitles)
{
    EXPECT_TRUE(results().layoutMenuFits);
}

// A key frame in every second of every file, through the drop-out and the freeze, refused pictures or not.
TEST_F(MatchDayEndToEnd, everyFileHasAKeyFrameEverySecond)
{
    for (const Recording& recording : recordings()) {
        for (std::size_t index = 0; index < recording.files.size(); ++index) {
            const QString& file = recording.files[index];
            SCOPED_TRACE(recording.logs.value(qsizetype(index)).toStdString());
            const auto keys = keyFrameTimes(file);
            const auto video = recordingprobe::packets(file, QStringLiteral("v:0"));
            ASSERT_GT(keys.size(), std::size_t(recordingSeconds / 2)) << file.toStdString();
            ASSERT_FALSE(video.empty());
            double last = 0;
            for (const auto& packet : video)
                last = std::max(last, packet.time);
            double widest = 0;
            for (std::size_t key = 1; key < keys.size(); ++key)
                widest = std::max(widest, keys[key] - keys[key - 1]);
            std::vector<int> keyless;
            for (int second = 0; second <= int(std::floor(last + 1e-6)); ++second) {
                const auto first = std::lower_bound(keys.begin(), keys.end(), second - 1e-6);
                if (first == keys.end() || *first >= second + 1 - 1e-6)
                    keyless.push_back(second);
            }
            std::string around;
            for (const double key : keys) {
                if (!keyless.empty() && std::abs(key - keyless.front()) < 3)
                    around += " " + std::to_string(key);
            }
            EXPECT_TRUE(keyless.empty()) << file.toStdString() << ": " << keyless.size()
                                         << " seconds without a key frame, the first at "
                                         << (keyless.empty() ? 0 : keyless.front()) << " s (key frames near it:"
                                         << around << "); widest distance between key frames " << widest << " s";
        }
    }
}

namespace {

// A camera's runs in a file: a frame number lower than the one before starts a new run (a camera plugged back
// starts its clip again, as its clip's loop does), and a run holds each number's first picture only (a repeat, the
// camera's absence held by its last picture, keeps its first place).
std::vector<std::vector<Picture>> cameraRuns(const std::vector<Picture>& found)
{
    std::vector<std::vector<Picture>> runs(1);
    for (const Picture& picture : found) {
        if (!runs.back().empty() && picture.number == runs.back().back().number)
            continue;
        if (!runs.back().empty() && picture.number + frameRate < runs.back().back().number)
            runs.emplace_back();
        runs.back().push_back(picture);
    }
    return runs;
}

} // namespace

// Each picture stays where its camera's clock puts it: within a camera's run (between its drop-outs) the distance
// from a picture's time in the file to its frame number's time moves by at most one picture, before and after a
// freeze alike, and from the first pictures of a camera plugged back. Every picture the cameras sent between a
// run's first and last that is not in the file was counted as dropped (by the reader, the lock queue or the
// recording clock, two in one slot) or refused by the busy encoder, as the analyst is shown, and the log gives the
// same counts under the same names.
TEST_F(MatchDayEndToEnd, videoStaysOnTheClock)
{
    for (const Recording& recording : recordings()) {
        for (std::size_t index = 0; index < recording.files.size(); ++index) {
            const QString& file = recording.files[index];
            const QString& log = recording.logs[qsizetype(index)];
            SCOPED_TRACE(log.toStdString());
            SCOPED_TRACE(file.toStdString());
            const auto video = recordingprobe::stream(recordingprobe::probe(file), QStringLiteral("video"));
            const auto found = pictures(file, video.value("width").toInt(), video.value("height").toInt());
            ASSERT_FALSE(found.empty());
            std::int64_t missing = 0;
            for (const auto& run : cameraRuns(found)) {
                std::vector<double> offsets;
                std::vector<std::int64_t> numbers;
                for (const Picture& picture : run) {
                    offsets.push_back(picture.time - double(picture.number) / frameRate);
                    numbers.push_back(picture.number);
                }
                missing += missingNumbers(numbers);
                std::sort(offsets.begin(), offsets.end());
                const double median = offsets[offsets.size() / 2];
                const auto within = std::count_if(
                    offsets.begin(), offsets.end(), [&](double offset) { return std::abs(offset - median) <= frame * 1.01; });
                EXPECT_GE(double(within), 0.98 * double(offsets.size()))
                    << "run starting at " << run.front().time << " s: offsets from " << offsets.front() - median
                    << " to " << offsets.back() - median << " s off its own";
            }
            const int dropped = recording.dropped[index];
            const int refused = recording.refused[index];
            EXPECT_LE(missing, dropped + refused) << dropped << " dropped and " << refused << " refused";
            EXPECT_EQ(loggedCount(log, QStringLiteral("Pictures dropped")), dropped);
            EXPECT_EQ(loggedCount(log, QStringLiteral("Pictures refused by the busy encoder")), refused);
        }
    }
}

// The box over the picture gives the recording's dropped and refused pictures under the names and with the counts
// of the cameras' logs.
TEST_F(MatchDayEndToEnd, theDroppedPicturesBoxNamesTheLogsCounts)
{
    for (const Recording& recording : recordings()) {
        int dropped = 0;
        int refused = 0;
        for (const QString& log : recording.logs) {
            dropped += loggedCount(log, QStringLiteral("Pictures dropped"));
            refused += loggedCount(log, QStringLiteral("Pictures refused by the busy encoder"));
        }
        if (dropped + refused == 0)
            continue;
        QString expected = QStringLiteral("Pictures dropped: %1").arg(dropped);
        if (refused > 0)
            expected += QStringLiteral("\nPictures refused by the busy encoder: %1").arg(refused);
        EXPECT_EQ(recording.droppedBox, expected);
    }
}

namespace {

// The stretches of a recording log's lines that start with `what` ("Wrote silence to keep the clock: 0.5 s from
// 10.047 s to 10.547 s"), in seconds of the file.
std::vector<std::pair<double, double>> loggedStretches(const QString& log, const QString& what)
{
    std::vector<std::pair<double, double>> stretches;
    const QRegularExpression line(QRegularExpression::escape(what) + QStringLiteral(": [^\\n]* from ([-0-9.]+) s to ([-0-9.]+) s"));
    for (auto match = line.globalMatch(log); match.hasNext();) {
        const auto found = match.next();
        stretches.emplace_back(found.captured(1).toDouble(), found.captured(2).toDouble());
    }
    return stretches;
}

} // namespace

// The click of each whole second sounds within 40 ms of its picture, after the drop-out too (the cameras' own
// sound lies with its pictures as ffmpeg reads them); within one picture where a picture lasts longer, as the clock
// places each picture within one. Every whole second of every run of a camera is judged, its picture kept or not:
// where the busy encoder refused it, where its run's nearest kept picture puts it. Only a second the log says was
// written as silence (the busy encoder refused its sound) may have no click. The file's first tenth of a second,
// which starts the recording clock, is left out: its click lies before the sound begins.
TEST_F(MatchDayEndToEnd, soundStaysWithItsPictures)
{
    for (const Recording& recording : recordings()) {
        for (std::size_t index = 0; index < recording.files.size(); ++index) {
            const QString& file = recording.files[index];
            const QString& log = recording.logs[qsizetype(index)];
            SCOPED_TRACE(log.toStdString());
            SCOPED_TRACE(file.toStdString());
            const auto probed = recordingprobe::probe(file);
            const auto video = recordingprobe::stream(probed, QStringLiteral("video"));
            const auto sound = recordingprobe::stream(probed, QStringLiteral("audio"));
            ASSERT_FALSE(sound.isEmpty());
            const auto found = pictures(file, video.value("width").toInt(), video.value("height").toInt());
            const auto clicks = clickTimes(file, sound.value("start_time").toString().toDouble());
            ASSERT_FALSE(clicks.empty());
            const auto silences = loggedStretches(log, QStringLiteral("Wrote silence to keep the clock"));
            int checked = 0;
            for (const auto& run : cameraRuns(found)) {
                for (std::int64_t number = (run.front().number + frameRate - 1) / frameRate * frameRate;
                     number <= run.back().number; number += frameRate) {
                    if (number == 0)
                        continue;
                    const auto kept = std::min_element(run.begin(), run.end(), [&](const Picture& a, const Picture& b) {
                        return std::abs(a.number - number) < std::abs(b.number - number);
                    });
                    const double at = kept->time + double(number - kept->number) / frameRate;
                    if (at < 0.1)
                        continue;
                    const auto nearest = std::min_element(clicks.begin(), clicks.end(),
                        [&](double a, double b) { return std::abs(a - at) < std::abs(b - at); });
                    const double tolerance = std::max(0.040, frame);
                    const bool silent = std::any_of(silences.begin(), silences.end(),
                        [&](const auto& stretch) { return at >= stretch.first - tolerance && at <= stretch.second + tolerance; });
                    if (silent && std::abs(*nearest - at) > tolerance)
                        continue;
                    EXPECT_NEAR(*nearest, at, tolerance) << "picture " << number << (kept->number == number ? "" : " (refused)");
                    ++checked;
                }
            }
            // Some seconds to judge by, of the minute recorded.
            EXPECT_GE(checked, 10);
        }
    }
}
