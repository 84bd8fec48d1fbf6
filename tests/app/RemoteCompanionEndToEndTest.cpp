/*
 * Runs a companion device against a live capture project, from its admission by the analyst to
 * tags and recording commands going both ways. A test first calls captureWithRemoteServer(), which
 * feeds a generated camera picture into the document and waits for the server, and then
 * acceptDevice(), which connects the peer and clicks through the popover. After that the peer
 * sends actions over its connection, and the tests compare the messages it got back with the
 * document's timeline, recording state and buttons. Most steps finish asynchronously, so they are
 * awaited by condition.
 */
#include "webserver/RemoteServer.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "app/ui/AnalyserViewController.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureHandOver.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "platform/UndoManager.h"
#include "project/RecordingSession.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/CoreDataController.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/ToolViewController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace remoteserverpeer;

namespace {

using Action = RemoteConnectionAction;

// The main road of a companion app: a capture project with a test-pattern camera and the remote-server option, a
// device the analyst accepts, its snapshot, its tag with undo, and the analyst's next tag on the device.
struct RemoteCompanionEndToEnd : SavedProjectWindow {
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<CameraEngine> engine;
    std::unique_ptr<TestPeer> peer;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // The base may skip the test, and TearDown still runs then, which is why it checks the
        // document, the engine and the pane before using them.
        if (IsSkipped())
            return;
        registerRemoteRecordClasses();
        // Kept in this test's temporary directory and made the shared one, so the test's records
        // stay out of any other database.
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
    }
    void TearDown() override
    {
        // The responder is global to the dialog class; left in place it would answer dialogs of
        // later tests.
        VariableReplacementDialog::setTestResponder({});
        peer.reset();
        // The call is a toggle, so it is made only while recording; otherwise it would start a
        // recording during the teardown.
        if (auto* pane = videoPane(); pane && document && document->mainVideo()->recording())
            pane->togglePlayPause();
        if (engine)
            engine->stopSession();
        if (document && document->remoteDispatch()->remoteServer()) {
            // Stopped before the dispatch lets go of it, since the dispatch is how the server is
            // reached here.
            document->remoteDispatch()->remoteServer()->stop();
            document->remoteDispatch()->setRemoteServer(nullptr);
        }
        SavedProjectWindow::TearDown();
        // Comes after the window is torn down, so the shared database is still there while the
        // project closes.
        CoreDataController::setShared(nullptr);
    }

    AnalyserViewController& content() const { return *controller()->contentViewController(); }
    VideoViewController* videoPane() const
    {
        // Null without a window, as in a skipped test, or when the pane holds something other than
        // a video view.
        return controller() ? qobject_cast<VideoViewController*>(content().videoPane()->content()) : nullptr;
    }
    ToolView* tools() const { return qobject_cast<ToolView*>(content().toolPane()->toolView()); }
    std::shared_ptr<RemoteServer> server() const
    {
        // Null as long as the document has no remote server, which lets callers poll it; the
        // document itself must exist.
        return std::dynamic_pointer_cast<RemoteServer>(document->remoteDispatch()->remoteServer());
    }
    std::vector<std::pair<double, double>> spans(const QString& rowName) const
    {
        // A row that does not exist gives an empty list, the same as a row without highlights, so
        // a check for no tags holds in both cases.
        std::vector<std::pair<double, double>> found;
        if (const auto row = document->timeline()->rowNamed(rowName)) {
            for (const auto& highlight : row->highlights())
                found.emplace_back(highlight->start(), highlight->end());
        }
        return found;
    }
    ToolViewHighlightschemeView* openScheme()
    {
        const QString scheme = folder.filePath(QStringLiteral("Tagging.Qorlhighlightscheme"));
        EXPECT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
        // Set before the tab is added, because loading the scheme asks for the variable's
        // replacement. "Ajax" is the name the device is later expected to receive.
        VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
            dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
            dialog.accept();
        });
        tools()->addHighlightschemeTab(scheme, false);
        // Index 1 is the tab just added, behind the one at index 0.
        ToolViewHighlightscheme* tab = tools()->highlightschemeTab(1);
        bool settled = false;
        QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
        EXPECT_TRUE(waitUntil([&] { return settled; }));
        return tools()->selectedHighlightschemeTool();
    }
    bool captureWithRemoteServer()
    {
        // FFmpeg's testsrc2 source draws a moving pattern, so no real camera is needed. The size
        // and rate stand both in the filter text and in the numbers after it, and the two have to
        // agree.
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(
            QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=30"), 320, 240, 30);
        const auto device
            = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
        const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
        engine = CameraEngine::create(
            QStringLiteral("Tribune"), device, nullptr, settings, std::nullopt, nullptr, nullptr, true);
        // The engine is already running when the document takes it over; the fixture keeps its own
        // pointer so that TearDown can stop it.
        engine->startSession();
        CaptureHandOver handOver;
        handOver.startRemoteServer = true;
        handOver.engines = { engine };
        // Three states are needed: empty while the document has not answered, then true or false.
        std::optional<bool> done;
        document->beginCapture(handOver, [&](bool success) { done = success; });
        // The order matters: the answer is read only once it exists, and the server is waited for
        // only if the capture began. A timeout or a refusal therefore gives false.
        return waitUntil([&] { return done.has_value(); }) && *done
            && waitUntil([&] { return server() && server()->status() == RemoteServerStatus::connected; });
    }
    // The device asks, the analyst accepts it through the popover, and its confirmation brings the snapshot.
    void acceptDevice()
    {
        // The port is read without a check, so the server must be up already;
        // captureWithRemoteServer() waits for that.
        peer = std::make_unique<TestPeer>(*server()->port());
        peer->authenticate(QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
        // The flashing status label is the sign that a device is waiting. Clicking earlier would
        // not find its request in the popover.
        ASSERT_TRUE(waitUntil([&] { return content().flashStatusRemoteServerTimer(); }));
        content().remoteStatusLabel()->click();
        RemoteServerIncomingConnectionPopOver* popover = content().remoteClientHover();
        ASSERT_TRUE(popover);
        // Chosen before Yes is clicked, so that the device is admitted with the right to tag. On a
        // list that is not editable, a text matching no entry would leave the choice as it was.
        popover->connectionType()->setCurrentText(QStringLiteral("View & Highlight"));
        popover->findChild<QPushButton*>(QStringLiteral("yesButton"))->click();
        ASSERT_TRUE(peer->waitFor(Action::authenticate));
        peer->send(Action::connected, { { "connected", true } });
        // Waiting here means that the tests can take the peer's first highlights message as the
        // snapshot from before any tagging.
        ASSERT_TRUE(peer->waitFor(Action::highlights));
    }
    static RemoteHighlight tag(const QString& name, double start, double end)
    {
        RemoteHighlight highlight;
        highlight.name = name;
        highlight.color = Qt::yellow;
        highlight.start = start;
        highlight.end = end;
        return highlight;
    }
};

} // namespace

TEST_F(RemoteCompanionEndToEnd, ADeviceAcceptedThroughThePopoverTagsAndSeesTheAnalystsTag)
{
    // Opened before the device connects, so that the board's variable is there to be sent to it.
    ToolViewHighlightschemeView* board = openScheme();
    ASSERT_TRUE(board);
    ASSERT_TRUE(captureWithRemoteServer());
    EXPECT_TRUE(document->captureMode());

    acceptDevice();
    // The mode is 1 while capturing without recording, and the wait below expects 2 once recording
    // has begun.
    EXPECT_EQ(peer->first(Action::authenticate)->value("mode").toLongLong(), 1) << "capture mode, not recording";
    EXPECT_TRUE(peer->first(Action::highlights)->value("highlights").toList().isEmpty());
    // The selected board's variable with the replacement the analyst gave it.
    ASSERT_TRUE(peer->waitFor(Action::variables));
    const QVariantList variables = peer->first(Action::variables)->value("variables").toList();
    ASSERT_EQ(variables.size(), 1);
    const auto variable = KeyedCoding::fromVariantAs<HighlightVariable>(variables.front());
    ASSERT_TRUE(variable);
    EXPECT_EQ(variable->replacementName(), std::optional<QString>(QStringLiteral("Ajax")));

    // Recording: the device hears of it, then tags.
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] {
        // Takes the last project message, not the first, because the mode changes over the session
        // and older messages stay in the peer's list.
        const auto project = peer->last(Action::project);
        return project && project->value("mode").toLongLong() == 2;
    }));
    // The tag sent next runs from 0.2 to 0.8, so the recording is first let past 1.0 to cover all
    // of it.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > 1.0; }, 60000));
    peer->send(Action::highlightAdd, { { "highlight", ArchivedRemoteHighlight::toVariant(tag("Press", 0.2, 0.8)) } });
    ASSERT_TRUE(waitUntil([&] { return spans(QStringLiteral("Press")).size() == 1; }));
    // Exact comparison of doubles is meant: the times must come through the coding and the
    // timeline unchanged.
    EXPECT_EQ(spans(QStringLiteral("Press")).front(), std::make_pair(0.2, 0.8));
    ASSERT_TRUE(peer->waitFor(Action::highlightAdd)) << "the device's own tag comes back to it";

    // The analyst undoes it; the device gets the highlights again, without it.
    spinEventLoop(20);
    // Counted after a short spin, so that a message still on its way is not mistaken for the one
    // the undo causes.
    const int snapshots = peer->count(Action::highlights);
    // The device's tag has to be on the analyst's own undo stack, though the analyst did not make
    // it.
    ASSERT_TRUE(document->undoManager()->canUndo());
    document->undoManager()->undo();
    EXPECT_TRUE(spans(QStringLiteral("Press")).empty());
    ASSERT_TRUE(waitUntil([&] { return peer->count(Action::highlights) > snapshots; }));
    EXPECT_TRUE(peer->last(Action::highlights)->value("highlights").toList().isEmpty());

    // The analyst's next tag, two clicks on the board, reaches the device.
    const auto buttons = board->highlightscheme()->highlightButtons();
    ASSERT_FALSE(buttons.empty());
    const QString name = buttons[0]->name();
    // The device's own "Press" tag has already come back as this action, so merely waiting for one
    // would succeed at once; the count has to grow beyond this.
    const int before = peer->count(Action::highlightAdd);
    // The first click opens the highlight and the second ends it.
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, buttons[0]->rect().center().toPoint());
    const double started = document->mainVideo()->currentTime();
    // The recording clock has to move on between the clicks, so that the highlight gets a length:
    // a start at 2.0 is ended after 2.3.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > started + 0.3; }, 60000));
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, buttons[0]->rect().center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return peer->count(Action::highlightAdd) > before; }));
    const auto sent = ArchivedRemoteHighlight::fromVariant(peer->last(Action::highlightAdd)->value("highlight"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->name, name);
    // Exactly one: the two clicks made a single highlight, not one each.
    EXPECT_EQ(spans(name).size(), 1u);
}

// A device pauses the recording: once the camera has taken the pause (its recording stops taking pictures), the
// record button offers to start recording again and the recording clock stands, while the file is still being
// finished.
TEST_F(RemoteCompanionEndToEnd, ACompanionsPauseShowsOnTheRecordButtonAndClockWhenItIsTaken)
{
    ASSERT_TRUE(captureWithRemoteServer());
    acceptDevice();
    ASSERT_TRUE(peer);
    auto* timeline = qobject_cast<TimelineViewController*>(content().timelinePane()->content());
    ASSERT_TRUE(timeline);
    const auto mode = [&] {
        const auto project = peer->last(Action::project);
        // Gives 0 before any project message has arrived, which equals neither mode and so keeps
        // the waits going.
        return project ? project->value("mode").toLongLong() : 0;
    };
    peer->send(Action::startCapture);
    // Both sides are awaited: the document records, and the device has been told so.
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording() && mode() == 2; }, 60000));
    EXPECT_EQ(timeline->playButton()->toolTip(), QStringLiteral("Pause recording"));
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > 1.0; }, 60000));

    peer->send(Action::pauseCapture);
    QString button;
    bool clockRuns = true;
    ASSERT_TRUE(waitUntil([&] {
        // The button and the clock are read in the very pass that first finds the engine no longer
        // capturing. Read later, they might show the state after the file was finished, and a late
        // change would go unnoticed.
        if (engine->isCapturing())
            return false;
        button = timeline->playButton()->toolTip();
        clockRuns = document->recordingSession().isRecordingClockRunning();
        return true;
    }, 60000));
    EXPECT_EQ(button.toStdString(), "Start recording");
    EXPECT_FALSE(clockRuns);
    // The document counts as recording until the file is finished. The button is checked again
    // afterwards, since that end must not change its text back.
    ASSERT_TRUE(waitUntil([&] { return !document->mainVideo()->recording(); }, 60000));
    EXPECT_EQ(timeline->playButton()->toolTip().toStdString(), "Start recording");
}
