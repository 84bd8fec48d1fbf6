// The live stream of a match as a coach's tablet and a second analyst's Mac follow it: two RTSP cameras recorded
// with the remote server and the web hooks, a tablet's HLS player following each angle live, the Tribune camera
// away for 5 s, the recording paused with the record button, a clip of the Goal angle exported at half time (the
// project still in capture mode), the project's next recording started with it, and the project closed in capture
// mode and opened again. Recorded once for the suite (MatchdayLiveStream.h); each test reads one promise of it,
// those of the Tribune camera's drop-out in MatchdayDropOutTest.cpp.

#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraConnection.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/fMP4SegmentationData.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "export/ExportRow.h"
#include "export/ui/ExportPanels.h"
#include "export/ui/ExportWindowController.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "services/WebHookWhiteBlackListItem.h"
#include "services/ui/CallbackPopUpButton.h"
#include "tests/capture/StreamServer.h"
#include "tests/common/TestSupport.h"
#include "tests/matchday/MatchdayLiveStream.h"
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "webserver/RemoteServer.h"
#include "webserver/WebHook.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

using namespace matchday;
using namespace remoteserverpeer;

// Named: the match-day files share unity batches, where anonymous namespaces meet.
namespace liveend {

// The capture view's line over each camera's picture: its name and rate.
QStringList rateLines()
{
    // Reads the labels on screen rather than the camera objects, so the result is what an analyst
    // would see at this moment; hidden labels are left out.
    QStringList lines;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->objectName().startsWith(QLatin1String("cameraInformation")) && label->isVisible())
            lines << label->text();
    }
    // QApplication::allWidgets() promises no order, so the lines are sorted to make two readings
    // comparable.
    lines.sort();
    return lines;
}

// One temporary folder for the whole process, made on the first call and removed at exit. The
// defaults, the database, the project and the half-time export all go into it. It has to outlive
// LiveDay, because the tests read the recording and the export after the day is over.
QTemporaryDir& home()
{
    static QTemporaryDir folder;
    return folder;
}

// Plays the whole day once and leaves what it saw in results(), which is all the tests read. It
// asserts nothing itself: a stage that cannot go on stores a text through fail() and returns, and
// run() then starts no further stage. The stages depend on what earlier ones left in the members,
// so their order is fixed.
class LiveDay {
public:
    // The first recording has the drop-out and is followed by the half-time export, the second has
    // neither. The check of the ended streams needs both recordings, and closing comes last
    // because it replaces the project that the other stages work on.
    void run()
    {
        prepare();
        for (int index = 0; index < 2 && results().failure.isEmpty(); ++index) {
            record(index == 0 ? firstSeconds : secondSeconds, index == 0);
            if (index == 0 && results().failure.isEmpty())
                exportAtHalfTime();
        }
        if (results().failure.isEmpty())
            checkEndedStreamsGoWithTheNextRecording();
        if (results().failure.isEmpty())
            closeAndOpenAgain();
    }
    // Runs after an early failure too, so the process-wide replacements made in prepare() are
    // taken back however far the day got.
    ~LiveDay() { finish(); }

private:
    // Keeps the first text only, since later failures usually follow from it. It does not stop
    // anything: a caller has to return, hence the "return fail(...)" form in these void methods.
    void fail(const QString& text)
    {
        if (results().failure.isEmpty())
            results().failure = text;
    }

    // Goes through the windows as an analyst would: splash, capture setup, a preset of two network
    // cameras, the save panel, then the capturing project. It ends with the tablet and the Mac
    // connected, which record() relies on.
    void prepare()
    {
        // Put in place before the defaults are registered and before any window or document is
        // made, so that the run works with a plist in the temporary folder.
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(home().filePath(QStringLiteral("defaults.plist"))));
        Preferences::registerDefaults();
        m_database = std::make_shared<CoreDataController>(home().path(), 50);
        CoreDataController::setShared(m_database);
        // The second analyst's Mac is on the web hook's allow list, accepted from this machine before.
        WebHookWhiteBlackListItem mac {
            0, QStringLiteral("mac-follow"), QStringLiteral("mac-follow"), true, { QStringLiteral("127.0.0.1") }
        };
        if (!m_database->insert(mac))
            return fail(QStringLiteral("the allow list could not be written"));
        // Offers no local capture device, so a camera or microphone attached to the machine
        // running the test cannot change the setup.
        CaptureDeviceDiscovery::setProvider([](CaptureMediaType) { return std::vector<CaptureDeviceDescription> {}; });
        // Alerts are answered here for the whole day. The connecting notice is left alone, the
        // disk space warning is accepted, and any other text becomes the day's failure but is
        // still answered, so that it does not hold up the run.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            if (alert.text() == QStringLiteral("Connecting to stream... Please wait."))
                return;
            // A full shared disk: these few seconds of two small angles still fit.
            if (alert.text().startsWith(QStringLiteral("There is only "))) {
                // The press waits for the next turn of the event loop instead of happening inside
                // the responder. With the alert as context object, Qt drops the call if the alert
                // is destroyed first.
                QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
                return;
            }
            fail(QStringLiteral("unexpected alert: ") + alert.text());
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        // Encoded once and used for both cameras, so the two angles differ only in what the day
        // does to them.
        const auto recorded = StreamServer::recorded(
            StreamServer::matchCamera(640, 360, 30), 30);
        if (!recorded)
            return fail(QStringLiteral("the cameras' stream could not be encoded"));
        StreamServer::Stream stream = *recorded;
        stream.seconds = 600;
        m_tribune = std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream);
        m_goal = std::make_unique<StreamServer>(StreamServer::Transport::rtsp, stream);

        // The shared document controller is ended before this run makes its own, whose list of
        // documents is searched for the project further down.
        endSharedDocumentController();
        m_documents = std::make_unique<QorlDocumentController>();
        CaptureDeviceSelectionWindowController::install();
        m_splash = std::make_unique<SplashWindowController>();
        m_splash->showWindow();
        m_splash->contentViewController()->newCaptureButton()->click();
        auto* controller
            = dynamic_cast<CaptureDeviceSelectionWindowController*>(CaptureDeviceSelectionWindow::windowController());
        if (!controller)
            return fail(QStringLiteral("no capture setup window"));
        auto* outline = controller->menuViewController();
        auto* setup = controller->mainViewController();
        controller->addPresetNamed(QStringLiteral("Live"));
        // The preset just added is expected to be the current one; the cameras, the remote server
        // and the web hook are all set on this record.
        const auto preset = outline->currentPreset;
        if (!preset)
            return fail(QStringLiteral("no preset"));
        int added = 0;
        // The cameras are added one at a time: the list must reach 1 after Tribune and 2 after
        // Goal before the loop goes on.
        for (const auto& [server, name] : { std::pair { m_tribune.get(), "Tribune" }, std::pair { m_goal.get(), "Goal" } }) {
            controller->addIPCameraNamed(server->url(), QString::fromLatin1(name));
            if (!waitUntil([&] { return int(outline->network().size()) == added + 1; }, 60000))
                return fail(QStringLiteral("a camera was not added"));
            ++added;
        }
        // The output format is set before the camera joins the preset. The add call is given no
        // camera, so the row has to be selected first.
        for (const auto& row : outline->network()) {
            row->cameraConnection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
            outline->selectItem(row->cameraConnection->uniqueID);
            setup->addToPresetClicked(1);
        }
        // Both services have to be on in the stored preset before the capture starts;
        // admitTablet() and followWithTheMac() later wait for the ports they open.
        preset->record.startRemoteServer = true;
        preset->record.startWebHook = true;
        preset->store();
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
        waitForThreadPool(scaledMs(60000));
        // Two connections alone are not enough: each needs an engine, a tile and a first picture
        // that is not null, which shows that video really arrives from both servers. The checks
        // run in this order so that no missing tile or view is followed.
        if (!waitUntil(
                [&] {
                    if (setup->previewConnections().size() != 2)
                        return false;
                    for (int i = 0; i < 2; ++i) {
                        auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
                        if (!setup->previewConnections()[size_t(i)]->cameraEngine() || !tile || !tile->videoPreviewView
                            || tile->videoPreviewView->views().front()->currentImage().isNull())
                            return false;
                    }
                    return true;
                },
                60000))
            return fail(QStringLiteral("the preset does not preview two cameras"));

        // Answers the save panel that the start button brings up. The timer must run before the
        // click, because a panel with an event loop of its own would keep click() from returning.
        // It looks every 50 ms and stops once it has typed the path and pressed Return.
        QTimer saving;
        saving.setInterval(50);
        QObject::connect(&saving, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                // "fileNameEdit" is the object name of the line edit in Qt's own file dialog; a
                // dialog without that field is passed over.
                auto* field = dialog && dialog->isVisible()
                    ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    : nullptr;
                if (!field)
                    continue;
                field->setText(home().filePath(QStringLiteral("Live.Qorlproject")));
                QTest::keyClick(field, Qt::Key_Return);
                saving.stop();
            }
        });
        saving.start();
        setup->startCaptureButton->click();
        // The document appears before it is ready, so the wait also asks for capture mode and for
        // both angles. From here on, code may index the two angles without waiting again.
        if (!waitUntil(
                [&] {
                    for (const auto& document : m_documents->documents())
                        if (auto* found = qobject_cast<ProjectDocument*>(document.get()))
                            m_project = found;
                    return m_project && m_project->captureMode()
                        && m_project->projectAngles().angles()->items.size() == 2;
                },
                60000))
            return fail(QStringLiteral("the project did not capture two angles"));
        // A missing window, a pane of another type and a missing button all end as a null button,
        // so the one check below covers them.
        m_window = SkinnedProjectWindows::mainWindowController(*m_project);
        auto* timeline = m_window
            ? qobject_cast<TimelineViewController*>(m_window->contentViewController()->timelinePane()->content())
            : nullptr;
        m_recordButton = timeline ? timeline->playButton() : nullptr;
        if (!m_recordButton)
            return fail(QStringLiteral("no record button"));
        // If the tablet fails, the Mac's step still runs, but fail() keeps the tablet's text and
        // run() goes no further.
        admitTablet();
        followWithTheMac();
    }

    // The tablet is unknown to the project, so a person has to let it in: it authenticates, the
    // analyst's status label flashes, a click opens the popover and "yes" admits it. The reply
    // carries the shared secret and the web port that all later HTTP requests use.
    void admitTablet()
    {
        // Asked anew at each call, since the server may not exist yet while the wait is polling.
        const auto server = [&] { return std::dynamic_pointer_cast<RemoteServer>(m_project->remoteDispatch()->remoteServer()); };
        if (!waitUntil([&] { return server() && server()->status() == RemoteServerStatus::connected; }))
            return fail(QStringLiteral("the remote server did not start"));
        m_tablet = std::make_unique<TestPeer>(*server()->port());
        m_tablet->authenticate(QStringLiteral("Coach iPad"), QStringLiteral("ipad-coach"));
        AnalyserViewController& content = *m_window->contentViewController();
        // The running flash timer is the sign that the request reached the analyst's window; a
        // click on the label before that would have no request to show.
        if (!waitUntil([&] { return content.flashStatusRemoteServerTimer(); }))
            return fail(QStringLiteral("the analyst was not told of the tablet"));
        content.remoteStatusLabel()->click();
        RemoteServerIncomingConnectionPopOver* popover = content.remoteClientHover();
        if (!popover)
            return fail(QStringLiteral("no popover for the tablet"));
        popover->findChild<QPushButton*>(QStringLiteral("yesButton"))->click();
        if (!m_tablet->waitFor(RemoteConnectionAction::authenticate))
            return fail(QStringLiteral("the tablet was not admitted"));
        const QVariantMap reply = *m_tablet->first(RemoteConnectionAction::authenticate);
        m_secret = reply.value(QStringLiteral("sharedSecret")).toString();
        m_webPort = quint16(reply.value(QStringLiteral("port")).toLongLong());
        // Completes the handshake from the tablet's side, after the secret and the port have been
        // taken from the reply.
        m_tablet->send(RemoteConnectionAction::connected, { { "connected", true } });
    }

    // No popover here: the Mac uses the name and identifier stored in the allow list by prepare(),
    // and connects from the address listed there.
    void followWithTheMac()
    {
        const auto hook = [&] { return std::dynamic_pointer_cast<WebHook>(m_project->remoteDispatch()->webHook()); };
        if (!waitUntil([&] { return hook() && hook()->port(); }))
            return fail(QStringLiteral("the web hook did not start"));
        m_mac = std::make_unique<TestPeer>(*hook()->port());
        m_mac->authenticate(QStringLiteral("mac-follow"), QStringLiteral("mac-follow"));
        if (!m_mac->waitFor(RemoteConnectionAction::authenticate))
            return fail(QStringLiteral("the Mac was not admitted"));
        m_mac->send(RemoteConnectionAction::connected, { { "connected", true } });
        // Sending "connected" is not enough, as the hook handles it later. record() counts the
        // messages the Mac receives, so the hook must hold it as connected before the first press
        // of the record button.
        if (!waitUntil([&] {
                const auto clients = hook()->readConnectedClients();
                return std::any_of(clients.begin(), clients.end(), [](const auto& connection) {
                    return connection->status() == RemoteConnectionStatus::connected;
                });
            }))
            return fail(QStringLiteral("the Mac did not connect"));
    }

    // The path has the form /PROJECT/ANGLE/ with both identifiers in upper case and without
    // braces. It names no recording, so the second recording of an angle is served under the same
    // path as the first.
    QByteArray livePath(const Angle& angle) const
    {
        return '/' + m_project->uuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/'
            + angle.uuid.toString(QUuid::WithoutBraces).toUpper().toUtf8() + '/';
    }
    // One request per connection, with the tablet's secret in its own header. The extra fields are
    // inserted before the Connection line, so each of them must end in \r\n.
    webserversupport::Reply get(const QByteArray& target, const QByteArray& fields = {}) const
    {
        return webserversupport::exchange(m_webPort,
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: " + m_secret.toUtf8() + "\r\n"
                + fields + "Connection: close\r\n\r\n");
    }
    // Each part by its byte range; how many came back whole.
    int served(const QByteArray& path, const std::map<std::int64_t, LivePart>& parts) const
    {
        int whole = 0;
        for (const auto& [number, part] : parts) {
            // The end of an HTTP byte range is inclusive, hence the - 1: a part at offset 1000
            // with 500 bytes is asked for as bytes=1000-1499.
            const auto reply = get(path + "movie-" + QByteArray::number(number) + ".mp4",
                "Range: bytes=" + QByteArray::number(part.offset) + '-'
                    + QByteArray::number(part.offset + part.length - 1) + "\r\n");
            // Adds 1 for a match. The body is compared as well as the status, because another
            // recording of the angle could answer the same path and part number with different
            // bytes.
            whole += reply.status == 206 && reply.body == part.bytes;
        }
        return whole;
    }

    // The same key starts and pauses, so what a press does depends on the state of the recording.
    // Space clicks a focused Qt button when it is released, and keyClick sends both the press and
    // the release.
    void press()
    {
        QTest::keyClick(m_recordButton, Qt::Key_Space);
    }

    // Makes one recording from press to press and appends one entry to each per-recording list in
    // results(), so entry 0 belongs to the first recording and entry 1 to the second. The entries
    // are appended as the method goes, so a failure on the way leaves some lists shorter.
    void record(double seconds, bool dropOut)
    {
        MainVideo& clock = *m_project->mainVideo();
        // The Mac's messages add up over the whole day, so each recording compares with a count
        // taken before its own press.
        const int pauses = m_mac->count(RemoteConnectionAction::pauseCapture);
        // Counted before the press: the first video may join while the recording starts.
        const auto& items = m_project->projectAngles().angles()->items;
        std::vector<std::size_t> videosBefore;
        for (const auto& angle : items)
            videosBefore.push_back(angle->videos().size());
        // Runs from the press of the button. The drop-out, the length of the recording and the
        // joining of the videos are all measured on it, while the time a part is listed counts
        // from the moment the clock reports recording.
        QElapsedTimer since;
        since.start();
        press();
        if (!waitUntil([&] { return clock.recording(); }, 60000))
            return fail(QStringLiteral("the record button did not start a recording"));
        if (m_recordButton->toolTip() != QStringLiteral("Pause recording"))
            return fail(QStringLiteral("the record button reads ") + m_recordButton->toolTip());
        // Taken on the steady clock once recording is confirmed; the players' times are turned
        // into seconds since this moment further down.
        const double started = steadySeconds();
        // One player per angle, each following its playlist on the tablet's behalf while the
        // recording runs.
        std::vector<std::unique_ptr<LiveClient>> players;
        std::vector<std::optional<double>> joined(items.size());
        for (const auto& angle : items)
            players.push_back(std::make_unique<LiveClient>(m_webPort, m_secret, livePath(*angle)));
        // Notes the first moment an angle has more videos than before the press. It is polled
        // about every 20 ms, so the times are that coarse; an angle whose video does not come
        // keeps an empty value.
        const auto noteJoins = [&] {
            for (std::size_t index = 0; index < items.size() && index < joined.size(); ++index)
                if (!joined[index] && items[index]->videos().size() > videosBefore[index])
                    joined[index] = since.elapsed() / 1000.0;
        };
        // Waits until a moment counted from the press, not for a length of time: waitFor(awayTo)
        // after waitFor(awayFrom) lasts only the difference. The event loop keeps turning, since
        // the capture and the windows run on it.
        const auto waitFor = [&](double at) {
            while (since.elapsed() < qint64(at * 1000)) {
                spinEventLoop(20);
                noteJoins();
            }
        };
        if (dropOut) {
            waitFor(awayFrom);
            m_tribune->unplug();
            waitFor(awayTo);
            m_tribune->start();
        }
        waitFor(seconds);
        if (dropOut) {
            // The camera came back about 5 s ago (its reader asks again every 5 s): its line reads its rate again.
            const QRegularExpression live(QStringLiteral("^.+: 30\\.00 fps$"));
            waitUntil([&] {
                const QStringList lines = rateLines();
                return std::all_of(lines.begin(), lines.end(), [&](const QString& line) { return live.match(line).hasMatch(); });
            }, 20000);
            // Stored whether or not the wait succeeded, so that a line with a wrong rate can be
            // read in the result.
            results().rateLines = rateLines();
        }
        noteJoins();
        // Counted just before the pause is asked for, so that project messages sent during the
        // recording are not taken for messages of the pause.
        const int projects = m_mac->count(RemoteConnectionAction::project);
        results().recordedSeconds.push_back(steadySeconds() - started);
        press();
        // The recording runs until every file is finished: the Mac hears of the pause before that.
        waitUntil(
            [&] { return m_mac->count(RemoteConnectionAction::pauseCapture) > pauses || !clock.recording(); }, 60000);
        // True only if the Mac has heard of the pause while the clock still reports recording. If
        // the wait ended because the files were finished first, the second half is false.
        results().pauseBeforeFilesFinished.push_back(
            m_mac->count(RemoteConnectionAction::pauseCapture) > pauses && clock.recording());
        if (!waitUntil([&] { return !clock.recording(); }, 60000))
            return fail(QStringLiteral("the record button did not pause the recording"));
        std::vector<AngleStream> angles;
        for (std::size_t index = 0; index < players.size(); ++index) {
            LiveClient& player = *players[index];
            // A player gets time to read the playlist's end by itself; one that does not is
            // stopped after the wait. Its findings are read only after join().
            waitUntil([&] { return player.ended(); }, 30000);
            player.stop();
            player.join();
            AngleStream angle;
            angle.parts = player.parts();
            angle.listed = player.listed();
            // From steady clock time to seconds into the recording: with the start at 100.0, a
            // part listed at 102.5 is kept as 2.5.
            for (const auto& [number, at] : player.listedAt())
                angle.listedAt[number] = at - started;
            angle.problems = player.problems();
            angle.endList = player.sawEndList();
            angle.title = m_project->projectAngles().angles()->items[index]->title;
            angle.joinedAfter = joined[index];
            const QByteArray path = livePath(*m_project->projectAngles().angles()->items[index]);
            // Asked for once more after the player has finished, so this is the playlist as it
            // stands once the recording has ended.
            const auto playlist = get(path + "index.m3u8");
            angle.endedPlaylist = playlist.body;
            angle.playlistCache = playlist.field("Cache-Control");
            // Any part shows the cache header, so the first is used; with no part there is nothing
            // to ask for and the field stays empty.
            if (!angle.parts.empty()) {
                const auto& [number, part] = *angle.parts.begin();
                angle.partCache = get(path + "movie-" + QByteArray::number(number) + ".mp4",
                    "Range: bytes=" + QByteArray::number(part.offset) + '-'
                        + QByteArray::number(part.offset + part.length - 1) + "\r\n")
                                      .field("Cache-Control");
            }
            angle.servedAfterEnd = served(path, angle.parts);
            const auto& item = m_project->projectAngles().angles()->items[index];
            // Gathers text for failure messages only: each video's address, marked "(live)" if it
            // has segmentation data, followed by its recording log where one can be opened.
            for (const auto& video : item->videos()) {
                QFile file(RecordingLog::pathFor(video->url));
                angle.log += video->url + (video->segmentationData ? QStringLiteral(" (live)\n") : QStringLiteral("\n"))
                    + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
            }
            angles.push_back(std::move(angle));
        }
        // The Mac is told of the stop as the tablet is; then any message more would have come with them.
        waitUntil([&] {
            return m_mac->count(RemoteConnectionAction::pauseCapture) > pauses
                && m_mac->count(RemoteConnectionAction::project) > projects;
        });
        // Gives a surplus message time to arrive. Counting as soon as the first ones are in would
        // miss a pause told twice.
        spinEventLoop(500);
        results().pausesPerStop.push_back(m_mac->count(RemoteConnectionAction::pauseCapture) - pauses);
        results().projectsPerStop.push_back(m_mac->count(RemoteConnectionAction::project) - projects);
        // A total over the day, overwritten by each recording, unlike the per-pause counts above,
        // which are differences.
        results().starts = m_mac->count(RemoteConnectionAction::startCapture);
        results().recordings.push_back(std::move(angles));
    }

    // At half time, the capture paused and the project still in capture mode, the analyst exports a clip of the
    // Goal angle with File ▸ Export video….
    void exportAtHalfTime()
    {
        if (!m_project->captureMode())
            return fail(QStringLiteral("the project left capture mode at the pause"));
        const auto& angles = *m_project->projectAngles().angles();
        std::shared_ptr<AngleLayout> goalOnly;
        // Looks for a layout with exactly one position, showing Goal. The layout holds its angle
        // weakly, so it is locked first, and a layout whose angle is gone is skipped.
        for (const auto& layout : angles.layouts()->items) {
            const auto angle = layout->positions.size() == 1 ? layout->positions.front().angle.lock() : nullptr;
            if (angle && angle->title == QStringLiteral("Goal"))
                goalOnly = layout;
        }
        const auto goal = std::find_if(angles.items.begin(), angles.items.end(),
            [](const auto& angle) { return angle->title == QStringLiteral("Goal"); });
        if (!goalOnly || goal == angles.items.end() || (*goal)->videos().empty())
            return fail(QStringLiteral("no layout or recording of the Goal angle"));
        results().goalRecording = (*goal)->videos().back()->url;
        // The place on the time line of the file's time 0. With a start of 12 s and 2 s trimmed
        // off, it is 10 s, so a picture 5 s into the file lies at 15 s. The export test uses this
        // to find the recorded pictures within the clip.
        results().goalRecordingOrigin = (*goal)->videos().back()->start - (*goal)->videos().back()->trimStart;
        auto row = m_project->timeline()->addRow(QStringLiteral("Half time"), QColor(60, 160, 60), false);
        auto clip = row->addHighlight(std::make_shared<Highlight>(row, liveend::clipFrom, liveend::clipTo));
        if (!clip)
            return fail(QStringLiteral("the clip was not added"));
        // The menu action is given no clip, so the layout, the selection and the refreshed time
        // line have to be in place before it is triggered.
        clip->selectAngleLayout(goalOnly);
        clip->selected = true;
        m_project->refreshTimelineNow(true);
        // The export window may not exist before the first export, which counts as no rows; a
        // larger number later means that this export was queued.
        const auto before = ExportWindowController::shared() ? ExportWindowController::shared()->rows().size() : 0;
        m_window->mainWindow()->findChild<QAction*>(QStringLiteral("exportVideo"))->trigger();
        QFileDialog* panel = nullptr;
        const auto shownPanel = [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()
                    && dialog->objectName() == QLatin1String(ExportPanels::panelObjectName))
                    panel = dialog;
            return panel != nullptr;
        };
        if (!waitUntil(shownPanel))
            return fail(QStringLiteral("no export panel"));
        auto* quality = panel->findChild<CallbackPopUpButton*>(QStringLiteral("exportQuality"));
        // Setting the index in code is not a pick by the user, so the pop-up's callback is run by
        // hand afterwards to apply the quality.
        quality->setCurrentIndex(quality->findText(QStringLiteral("Highest")));
        if (quality->callback)
            quality->callback(*quality);
        results().halfTimeExport = home().filePath(QStringLiteral("half time.mov"));
        panel->selectFile(results().halfTimeExport);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(panel, "accept");
        if (!waitUntil([&] {
                return ExportWindowController::shared() && ExportWindowController::shared()->rows().size() > before;
            }))
            return fail(QStringLiteral("the export was not queued"));
        const auto exported = ExportWindowController::shared()->rows().back();
        // The wait ends on success or on an error; the second test then turns both an error and a
        // timeout into a failure that carries the row's status.
        if (!waitUntil([&] { return exported->done || exported->error; }, 120000) || !exported->done)
            return fail(QStringLiteral("the half-time export did not finish: ") + exported->status());
    }

    // The first recording's parts were served until the second started; then they are gone.
    void checkEndedStreamsGoWithTheNextRecording()
    {
        // The second recording has ended too: its own stream is the one served now.
        auto& first = results().recordings.front();
        const auto& items = m_project->projectAngles().angles()->items;
        for (std::size_t index = 0; index < first.size() && index < items.size(); ++index) {
            // Asks for the first recording's parts by their old numbers and ranges, at the same
            // path the second recording uses. Only an identical body counts, so 0 means that none
            // of the old bytes are served.
            first[index].servedAfterNextStart = served(livePath(*items[index]), first[index].parts);
            // The front video is the angle's oldest, from the first recording. An angle without
            // videos counts as false, so a missing video cannot pass for a removed folder.
            first[index].partsFolderGone = !items[index]->videos().empty()
                && !QFileInfo::exists(fMP4SegmentationData::folderFor(items[index]->videos().front()->url));
        }
    }

    // Null if the pane holds another kind of view, which the callers test for.
    VideoViewController* videoPane(MainWindowController& window) const
    {
        return qobject_cast<VideoViewController*>(window.contentViewController()->videoPane()->content());
    }

    // The match over, the analyst closes the project still in capture mode (File ▸ Close) and opens it again.
    void closeAndOpenAgain()
    {
        VideoViewController* pane = videoPane(*m_window);
        if (!pane || !pane->selectedAnglePreviewLayout())
            return fail(QStringLiteral("the capture shows no layout"));
        // The title and the package path are copied now, because the window and the project are
        // gone once the close is through.
        results().shownLayout = pane->selectedAnglePreviewLayout()->title;
        const QString package = m_project->fileUrl();
        // Used only as an address to look for in the document list; it is not followed after the
        // close has begun.
        const ProjectDocument* closing = m_project;
        m_window->mainWindow()->findChild<QAction*>(QStringLiteral("performClose"))->trigger();
        const auto open = [&](const ProjectDocument* project) {
            const auto& documents = m_documents->documents();
            return std::any_of(documents.begin(), documents.end(),
                [&](const auto& document) { return document.get() == project; });
        };
        if (!waitUntil([&] { return !open(closing); }, 60000))
            return fail(QStringLiteral("the project did not close"));
        // Both belonged to the closed project and are cleared before the reopening, which sets
        // them again.
        m_project = nullptr;
        m_window = nullptr;
        std::shared_ptr<Document> reopened;
        // Kept apart from the document, since an opening that fails may answer with none: the wait
        // ends on the answer, and the check after it looks at the document.
        bool answered = false;
        m_documents->openDocument(
            package, true, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>&) {
                reopened = std::move(document);
                answered = true;
            });
        if (!waitUntil([&] { return answered; }, 60000) || !qobject_cast<ProjectDocument*>(reopened.get()))
            return fail(QStringLiteral("the project did not open again"));
        m_project = qobject_cast<ProjectDocument*>(reopened.get());
        const auto ready = [&] {
            // The window is looked up at each poll because it may come after the document, and
            // m_window is set by the same step.
            m_window = SkinnedProjectWindows::mainWindowController(*m_project);
            return m_window && videoPane(*m_window) && m_project->projectAngles().angles()->items.size() == 2
                && m_project->currentAngleLayout();
        };
        if (!waitUntil(ready, 60000))
            return fail(QStringLiteral("the reopened project shows no layout of its two angles"));
        // The layout notifications of the opening are handled by now: none may override the stored layout.
        spinEventLoop(500);
        // The layout is read twice, from the document here and from the selector's text below, as
        // the two could disagree.
        results().reopenedLayout = m_project->currentAngleLayout() ? m_project->currentAngleLayout()->title : QString();
        results().reopenedSelector = videoPane(*m_window)->angleSelector()->currentText();
    }

    // Has to cope with a day that stopped anywhere in prepare(), so what may not exist is checked
    // or is an empty pointer. The clients go first, then the documents, then the windows and the
    // controller, and the shared database and defaults last.
    void finish()
    {
        if (ExportWindowController* queue = ExportWindowController::shared())
            queue->removeFinished();
        m_tablet.reset();
        m_mac.reset();
        // The responder holds a pointer to this object and must not be left behind when the object
        // goes.
        SkinnedAlert::setTestResponder({});
        if (m_documents) {
            for (const auto& document : m_documents->documents())
                document->close();
        }
        // Lets the work that closing the documents has queued run while the windows, the
        // controller and the database still exist.
        spinEventLoop(100);
        CaptureDeviceSelectionWindow::close();
        CaptureDeviceDiscovery::setProvider({});
        m_splash.reset();
        m_documents.reset();
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }

    std::shared_ptr<CoreDataController> m_database;
    // The two camera servers are not reset in finish(): they go with the members after it, so they
    // still exist while the documents close.
    std::unique_ptr<StreamServer> m_tribune;
    std::unique_ptr<StreamServer> m_goal;
    std::unique_ptr<QorlDocumentController> m_documents;
    std::unique_ptr<SplashWindowController> m_splash;
    // Owned by the document controller, not by this class. Null until the capture starts, and
    // again between the close and the reopening.
    ProjectDocument* m_project = nullptr;
    MainWindowController* m_window = nullptr;
    // Belongs to the window of the capturing project; found once in prepare() and used by press().
    QToolButton* m_recordButton = nullptr;
    std::unique_ptr<TestPeer> m_tablet;
    std::unique_ptr<TestPeer> m_mac;
    // The secret and the port below come from the reply that admits the tablet; before that, get()
    // and the players have nothing to connect with.
    QString m_secret;
    quint16 m_webPort = 0;
};

void MatchDayLiveStream::SetUpTestSuite()
{
    // Without ffmpeg no day is played, and results() stays as it was.
    if (!MediaFixtures::ffmpegAvailable())
        return;
    // The day is a local, so finish() has run before the first test starts. The tests therefore
    // work only with results() and the files in home(), not with live objects.
    LiveDay day;
    day.run();
}

} // namespace liveend

using liveend::MatchDayLiveStream;

// The pause ends every angle's playlist with its last whole part and the end tag; every part it listed was
// served, and is still served after the end, until the project's next recording starts.
TEST_F(MatchDayLiveStream, aPausedRecordingEndsItsPlaylistAndKeepsItsPartsServed)
{
    // An ASSERT in the loops ends the whole test at the first angle that fails it, while an EXPECT
    // lets the other angles be checked; the traces name the recording and the angle.
    for (std::size_t recording = 0; recording < recordings().size(); ++recording) {
        for (std::size_t index = 0; index < recordings()[recording].size(); ++index) {
            SCOPED_TRACE(testing::Message() << "recording " << recording << ", angle " << index);
            const liveend::AngleStream& angle = recordings()[recording][index];
            SCOPED_TRACE(angle.title.toStdString() + '\n' + angle.log.toStdString());
            // Every angle's video joins it as its recording starts, and streams from then on.
            ASSERT_TRUE(angle.joinedAfter) << "the recording's video had not joined its angle by the stop";
            // Counted from the press of the record button, not from the moment the clock reports
            // recording.
            EXPECT_LT(*angle.joinedAfter, 2.0);
            EXPECT_TRUE(angle.endList);
            EXPECT_TRUE(angle.endedPlaylist.endsWith(".mp4\r\n#EXT-X-ENDLIST\r\n")) << angle.endedPlaylist.toStdString();
            EXPECT_TRUE(angle.problems.isEmpty()) << angle.problems.join('\n').toStdString();
            ASSERT_FALSE(angle.parts.empty());
            // Each part that the playlist listed was also fetched by the player.
            EXPECT_EQ(angle.parts.size(), angle.listed.size());
            // The part numbers have no gap: numbers 4 to 9 must be 9 - 4 + 1 = 6 parts.
            EXPECT_EQ(std::int64_t(angle.parts.size()), angle.parts.rbegin()->first - angle.parts.begin()->first + 1);
            EXPECT_EQ(angle.servedAfterEnd, int(angle.parts.size()));
        }
    }
    // Only the first recording has a next one, so only its entries carry these two results.
    for (const liveend::AngleStream& angle : recordings().front()) {
        SCOPED_TRACE(angle.title.toStdString());
        EXPECT_EQ(angle.servedAfterNextStart, 0) << "the next recording takes the ended one's parts away";
        EXPECT_TRUE(angle.partsFolderGone);
    }
}

// A live playlist, held reloads included, is never cached; a part keeps the standard hour.
TEST_F(MatchDayLiveStream, livePlaylistsAreNotCachedButPartsAre)
{
    for (const auto& recording : recordings()) {
        for (const liveend::AngleStream& angle : recording) {
            EXPECT_EQ(angle.playlistCache, QByteArray("no-cache"));
            EXPECT_EQ(angle.partCache, QByteArray("public, max-age=3600"));
        }
    }
}

// A Mac following the capture through the web hook is told once of each start and each pause, however many
// cameras record, and gets one project message per pause.
TEST_F(MatchDayLiveStream, theWebHookTellsEachPauseOnce)
{
    // One entry per recording, so this checks both the count at each pause and that both
    // recordings got as far as being counted.
    EXPECT_EQ(all().pausesPerStop, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(all().pauseBeforeFilesFinished, (std::vector<bool> { true, true }))
        << "the pause is told as it is asked for, not once the files are finished";
    EXPECT_EQ(all().projectsPerStop, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(all().starts, 2);
}

// A clip exported at half time, the project still in capture mode, is made as it would be after reopening: at the
// recording's own rate and size, with every picture the recording holds of its span (read by the frame numbers
// the camera drew into them).
TEST_F(MatchDayLiveStream, aHalfTimeExportKeepsTheRecordingsRateSizeAndEveryPicture)
{
    const QString& exported = all().halfTimeExport;
    ASSERT_TRUE(QFileInfo::exists(exported));
    // Prints width, height and rate as one line without a section name, the rate as a fraction: 30
    // pictures a second reads 30/1.
    const QString stream = QString::fromUtf8(run(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,r_frame_rate", "-of", "csv=p=0",
            exported }))
                               .trimmed();
    EXPECT_EQ(stream, QStringLiteral("640,360,30/1"));
    std::set<std::int64_t> recorded;
    // A picture's length inside each end: the span's first and last pictures may fall either side of it.
    const double frame = 1.0 / 30;
    // Moves each picture from file time to the time line: with the recording's origin at 10 s, a
    // picture at 3 s lies at 13 s.
    for (const Picture& picture : pictures(all().goalRecording, 640, 360)) {
        const double onTheTimeLine = all().goalRecordingOrigin + picture.time;
        // Leaves out two picture lengths, about 0.067 s, at each end of the clip, and keeps the
        // numbers strictly between.
        if (onTheTimeLine > liveend::clipFrom + 2 * frame && onTheTimeLine < liveend::clipTo - 2 * frame)
            recorded.insert(picture.number);
    }
    // Guards the comparison below: with hardly any recorded pictures read, nothing could be
    // missing and the test would pass without having checked anything.
    ASSERT_GT(recorded.size(), 100u);
    std::set<std::int64_t> shown;
    // Takes all pictures of the export without looking at their times, so extra ones at the edges
    // do no harm; only missing ones count.
    for (const Picture& picture : pictures(exported, 640, 360))
        shown.insert(picture.number);
    std::vector<std::int64_t> missing;
    // set_difference needs sorted ranges, which std::set gives. It keeps the numbers that were
    // recorded but are not in the export.
    std::set_difference(recorded.begin(), recorded.end(), shown.begin(), shown.end(), std::back_inserter(missing));
    QStringList missingNumbers;
    for (const std::int64_t number : missing)
        missingNumbers << QString::number(number);
    // The message dereferences the first and last recorded numbers, which the ASSERT_GT above
    // makes sure exist.
    EXPECT_TRUE(missing.empty()) << missing.size() << " of the span's " << recorded.size()
                                 << " recorded pictures are not in the export: "
                                 << missingNumbers.join(QStringLiteral(", ")).toStdString() << " (the recording at "
                                 << all().goalRecordingOrigin << " s on the time line, pictures "
                                 << *recorded.begin() << " to " << *recorded.rbegin() << ")";
}

// Closed in capture mode at the match's end and opened again, the project window shows the layout the capture
// showed, in the document and in its angle selector.
TEST_F(MatchDayLiveStream, aProjectClosedWhileCapturingOpensInTheLayoutItShowed)
{
    // Compared with a fixed title first; otherwise two empty titles would satisfy the comparisons
    // that follow.
    EXPECT_EQ(all().shownLayout, QStringLiteral("2 angles horizontal"));
    EXPECT_EQ(all().reopenedLayout, all().shownLayout);
    EXPECT_EQ(all().reopenedSelector, all().shownLayout);
}
