#include "Webserver/WebHook.h"
#include "Webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "Webserver/ui/WebHookView.h"
#include "app/ui/SkinnedAlert.h"
#include "app/ui/AnalyserViewController.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureHandOver.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Two capture projects in one process, each with a test-pattern camera: A publishes its web hook, B follows it
// through its link client to A's host and port, as the web-hook panel will.
struct WebHookEndToEnd : SavedProjectWindow {
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> follower;
    std::vector<std::shared_ptr<CameraEngine>> engines;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        if (IsSkipped())
            return;
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        follower = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*follower, folder.filePath(QStringLiteral("Follower.Qorlproject"))).has_value());
        follower->makeWindowControllers();
        follower->showWindows();
        ASSERT_TRUE(waitUntil([&] { return SkinnedProjectWindows::mainWindowController(*follower) != nullptr; }));
    }
    void TearDown() override
    {
        for (const auto& each : { document, follower }) {
            if (!each)
                continue;
            if (auto* pane = videoPane(*each); pane && each->mainVideo()->recording())
                pane->stopRecording();
        }
        for (const auto& engine : engines)
            engine->stopSession();
        if (follower) {
            follower->setRemoteClient(nullptr);
            follower->close();
            spinEventLoop(20);
            follower.reset();
        }
        SavedProjectWindow::TearDown();
        CoreDataController::setShared(nullptr);
    }

    static AnalyserViewController& content(ProjectDocument& project)
    {
        return *SkinnedProjectWindows::mainWindowController(project)->contentViewController();
    }
    static VideoViewController* videoPane(ProjectDocument& project)
    {
        auto* controller = SkinnedProjectWindows::mainWindowController(project);
        return controller ? qobject_cast<VideoViewController*>(controller->contentViewController()->videoPane()->content())
                          : nullptr;
    }
    std::shared_ptr<WebHook> hook() const
    {
        return std::dynamic_pointer_cast<WebHook>(document->remoteDispatch()->webHook());
    }
    bool capture(ProjectDocument& project, const QString& camera, bool withWebHook)
    {
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(
            camera, QStringLiteral("testsrc2=size=320x240:rate=30"), 320, 240, 30);
        const auto device
            = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
        const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
        auto engine = CameraEngine::create(camera, device, nullptr, settings, std::nullopt, nullptr, nullptr, true);
        engine->startSession();
        engines.push_back(engine);
        CaptureHandOver handOver;
        handOver.startWebHook = withWebHook;
        handOver.engines = { engine };
        std::optional<bool> done;
        videoPane(project)->updateCaptureSources(handOver, [&](bool success) { done = success; });
        return waitUntil([&] { return done.has_value(); }, 60000) && *done;
    }
    static std::vector<std::pair<double, double>> spans(ProjectDocument& project, const QString& row)
    {
        std::vector<std::pair<double, double>> found;
        if (const auto each = project.timeline()->rowNamed(row)) {
            for (const auto& highlight : each->highlights())
                found.emplace_back(highlight->start(), highlight->end());
        }
        return found;
    }
    static double seconds(const QDateTime& time) { return double(time.toMSecsSinceEpoch()) / 1000.0; }

    // A captures with its web hook, B without; B follows A and A's analyst accepts it in the popover.
    void followAccepted()
    {
        ASSERT_TRUE(capture(*document, QStringLiteral("Tribune"), true));
        ASSERT_TRUE(hook());
        ASSERT_EQ(hook()->status(), RemoteServerStatus::sending);
        EXPECT_TRUE(waitUntil(
            [&] { return content(*document).webHookStatusButton()->property("statusColor") == QVariant("orange"); }));
        ASSERT_TRUE(capture(*follower, QStringLiteral("Goal"), false));

        client = RemoteClient::create();
        follower->setRemoteClient(client);
        client->setConnection(RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), *hook()->port()));
        client->connect();
        ASSERT_TRUE(waitUntil([&] { return content(*document).flashStatusWebHookTimer(); }));
        content(*document).remoteStatusLabel()->click();
        RemoteServerIncomingConnectionPopOver* popover = content(*document).remoteClientHover();
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->objectName(), QStringLiteral("WebHookIncomingConnectionPopOver"));
        popover->findChild<QPushButton*>(QStringLiteral("yesButton"))->click();
        ASSERT_TRUE(waitUntil([&] { return client->connection()->status() == RemoteConnectionStatus::connected; }));
        ASSERT_TRUE(waitUntil([&] {
            const auto clients = hook()->readConnectedClients();
            return clients.size() == 1 && clients.front()->status() == RemoteConnectionStatus::connected;
        }));
        EXPECT_TRUE(waitUntil([&] {
            return content(*document).webHookStatusButton()->property("statusColor") == QVariant("green")
                && content(*follower).webHookStatusButton()->property("statusColor") == QVariant("green");
        }));
    }

    std::shared_ptr<RemoteClient> client;
};

} // namespace

TEST_F(WebHookEndToEnd, TheFollowerPlacesTheSendersTagAndFollowsItsCaptureWhileItControlsCapture)
{
    followAccepted();
    if (HasFatalFailure())
        return;
    const auto link = hook()->readConnectedClients().front();
    ASSERT_TRUE(link->controlCapture);

    // A records: B starts with it.
    videoPane(*document)->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return follower->mainVideo()->recording(); }, 60000));
    const double lag = seconds(*follower->mainVideo()->captureStartTime()) - seconds(*document->mainVideo()->captureStartTime());
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > lag + 1.0; }, 60000));

    // A tag on A lands on B at A's time less the lag of B's start.
    const double start = document->mainVideo()->currentTime() - 0.5;
    document->timeline()->addRow(QStringLiteral("Press"), Qt::yellow, false);
    const auto row = document->timeline()->rowNamed(QStringLiteral("Press"));
    row->addHighlight(std::make_shared<Highlight>(row, start, start + 0.4, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return spans(*follower, QStringLiteral("Press")).size() == 1; }));
    const auto placed = spans(*follower, QStringLiteral("Press")).front();
    EXPECT_NEAR(placed.first, start - lag, 0.25);
    EXPECT_NEAR(placed.second - placed.first, 0.4, 1e-6);

    // A pauses: so does B.
    videoPane(*document)->stopRecording();
    ASSERT_TRUE(waitUntil([&] { return !document->mainVideo()->recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !follower->mainVideo()->recording(); }, 60000));

    // Without capture control B keeps to itself.
    link->controlCapture = false;
    videoPane(*document)->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    spinEventLoop(1000);
    EXPECT_FALSE(follower->mainVideo()->recording());
}

// Both analysts work through the web-hook panels the status buttons open: A starts its web hook, B types A's
// address and connects, A's analyst accepts B through the question asked over the open sheet.
TEST_F(WebHookEndToEnd, ThroughThePanelsTheFollowerRecordsPausesAndGetsTheTagsOfTheSender)
{
    ASSERT_TRUE(capture(*document, QStringLiteral("Tribune"), false));
    ASSERT_TRUE(capture(*follower, QStringLiteral("Goal"), false));
    // The panels stay open; the question about B, asked over A's sheet, is answered Yes.
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        if (alert.objectName() != QLatin1String("webHookSheet"))
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const auto openPanel = [](ProjectDocument& project) -> WebHookView* {
        QWidget* window = project.windowForSheet();
        content(project).webHookStatusButton()->click();
        if (!waitUntil([&] { return SkinnedAlert::attachedSheet(window) && SkinnedAlert::attachedSheet(window)->isVisible(); }))
            return nullptr;
        return SkinnedAlert::attachedSheet(window)->findChild<WebHookView*>();
    };
    WebHookView* sender = openPanel(*document);
    ASSERT_TRUE(sender);
    sender->startStopButton()->click();
    ASSERT_TRUE(hook());
    ASSERT_EQ(hook()->status(), RemoteServerStatus::sending);
    WebHookView* listener = openPanel(*follower);
    ASSERT_TRUE(listener);
    listener->manualIP()->setText(QStringLiteral("127.0.0.1"));
    listener->manualPort()->setText(QString::number(*hook()->port()));
    listener->connectButton()->click();
    ASSERT_TRUE(follower->remoteClient());
    const auto link = follower->remoteClient()->connection();
    ASSERT_TRUE(waitUntil([&] { return link->status() == RemoteConnectionStatus::connected; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto clients = hook()->readConnectedClients();
        return clients.size() == 1 && clients.front()->status() == RemoteConnectionStatus::connected;
    }));
    ASSERT_TRUE(waitUntil([&] { return sender->tableViewClients()->rowCount() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return listener->statusLabel()->text() == QStringLiteral("Connected"); }));

    videoPane(*document)->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return follower->mainVideo()->recording(); }, 60000));
    const double lag = seconds(*follower->mainVideo()->captureStartTime()) - seconds(*document->mainVideo()->captureStartTime());
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > lag + 1.0; }, 60000));
    const double start = document->mainVideo()->currentTime() - 0.5;
    document->timeline()->addRow(QStringLiteral("Press"), Qt::yellow, false);
    const auto row = document->timeline()->rowNamed(QStringLiteral("Press"));
    row->addHighlight(std::make_shared<Highlight>(row, start, start + 0.4, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return spans(*follower, QStringLiteral("Press")).size() == 1; }));
    videoPane(*document)->stopRecording();
    ASSERT_TRUE(waitUntil([&] { return !follower->mainVideo()->recording(); }, 60000));

    // B stops following from its panel.
    listener->startStopButton()->click();
    EXPECT_FALSE(follower->remoteClient());
    for (auto* window : { document->windowForSheet(), follower->windowForSheet() })
        SkinnedAlert::endSheet(window, ModalResponse::firstButton);
}

// With QUORLANE_SCREENSHOT_DIR set, the sending project's window and the following one's side by side, each with its
// web-hook status button green for the connected link, and under them the corner of each bottom strip enlarged.
TEST_F(WebHookEndToEnd, AScreenshotOfTheStatusButtonsOfASenderAndItsFollower)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QUORLANE_SCREENSHOT_DIR is not set";
    followAccepted();
    if (HasFatalFailure())
        return;
    std::vector<QImage> windows;
    std::vector<QImage> corners;
    for (const auto& project : { document, follower }) {
        QMainWindow* window = SkinnedProjectWindows::mainWindowController(*project)->mainWindow();
        window->resize(960, 640);
        spinEventLoop(700);
        windows.push_back(window->grab().toImage());
        QToolButton* button = content(*project).webHookStatusButton();
        const QRect around = QRect(button->mapTo(window, QPoint(0, 0)), button->size()).adjusted(-8, -8, 8, 8);
        const QRect corner(window->width() - 320, around.top(), 320, around.height());
        corners.push_back(
            windows.back().copy(corner).scaled(corner.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const int width = windows[0].width() + windows[1].width();
    QImage shot(width, std::max(windows[0].height(), windows[1].height()) + corners[0].height(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawImage(0, 0, windows[0]);
    painter.drawImage(windows[0].width(), 0, windows[1]);
    const int below = std::max(windows[0].height(), windows[1].height());
    painter.drawImage(windows[0].width() - corners[0].width(), below, corners[0]);
    painter.drawImage(width - corners[1].width(), below, corners[1]);
    painter.end();
    QDir().mkpath(shots);
    EXPECT_TRUE(shot.save(QDir(shots).filePath("web-hook-status.png")));
}
