/*
 * Links two capture projects over a loopback connection: document starts a web hook, follower
 * connects to its port, and the request must be accepted on the document side before both ends
 * report connected. followAccepted() does this through the client object and the status popover
 * for two of the tests, while the third works through the panels that the status buttons open.
 * Capture mode comes first, then the running hook whose port is read, then the connection and its
 * acceptance. Only after that do the tests check recording, tags or button colours.
 */
#include "app/ui/AnalyserViewController.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "tests/app/CaptureProjectPair.h"
#include "webserver/WebHook.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "webserver/ui/WebHookView.h"
#include "widgets/SkinnedAlert.h"

#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// A publishes its web hook, B follows it through its link client to A's host and port.
struct WebHookEndToEnd : CaptureProjectPair {
    // A captures with its web hook, B without; B follows A and A's analyst accepts it in the popover.
    void followAccepted()
    {
        ASSERT_TRUE(capture(*document, QStringLiteral("Tribune"), true));
        ASSERT_TRUE(hook());
        ASSERT_EQ(hook()->status(), RemoteServerStatus::sending);
        // Orange marks a hook that is sending with no follower accepted yet; the same property has
        // to turn green at the end of this function.
        EXPECT_TRUE(waitUntil(
            [&] { return content(*document).webHookStatusButton()->property("statusColor") == QVariant("orange"); }));
        ASSERT_TRUE(capture(*follower, QStringLiteral("Goal"), false));

        client = RemoteClient::create();
        follower->setRemoteClient(client);
        // The port is read from the running hook, so no fixed number can clash with another
        // process. It is an optional, hence the status check before it is dereferenced.
        client->setConnection(RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), *hook()->port()));
        client->connect();
        // The timer becomes non-null once B's request has reached A. Clicking the status label
        // before that would find no question to open.
        ASSERT_TRUE(waitUntil([&] { return content(*document).flashStatusWebHookTimer(); }));
        content(*document).remoteStatusLabel()->click();
        RemoteServerIncomingConnectionPopOver* popover = content(*document).remoteClientHover();
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->objectName(), QStringLiteral("WebHookIncomingConnectionPopOver"));
        popover->findChild<QPushButton*>(QStringLiteral("yesButton"))->click();
        ASSERT_TRUE(waitUntil([&] { return client->connection()->status() == RemoteConnectionStatus::connected; }));
        // The two ends change state separately, so a connected status at B does not prove that A
        // lists it. A test reads readConnectedClients().front() straight afterwards and needs that
        // entry.
        ASSERT_TRUE(waitUntil([&] {
            const auto clients = hook()->readConnectedClients();
            return clients.size() == 1 && clients.front()->status() == RemoteConnectionStatus::connected;
        }));
        EXPECT_TRUE(waitUntil([&] {
            return content(*document).webHookStatusButton()->property("statusColor") == QVariant("green")
                && content(*follower).webHookStatusButton()->property("statusColor") == QVariant("green");
        }));
    }

    // Held by the fixture beyond followAccepted(), so the client lasts through the rest of the
    // test.
    std::shared_ptr<RemoteClient> client;
};

} // namespace

// Checks both settings of controlCapture: with it on, recordTagAndPause() exercises the pair
// together; with it off, A's recording must leave B idle.
TEST_F(WebHookEndToEnd, TheFollowerPlacesTheSendersTagAndFollowsItsCaptureWhileItControlsCapture)
{
    followAccepted();
    // A failed ASSERT inside followAccepted() only leaves that function. Without this check the
    // test would go on and call front() on a list that may be empty.
    if (HasFatalFailure())
        return;
    // This is A's object for the link, not client->connection(). The flag changed further down is
    // therefore the sender's setting for this one follower.
    const auto link = hook()->readConnectedClients().front();
    ASSERT_TRUE(link->controlCapture);

    recordTagAndPause();
    if (HasFatalFailure())
        return;

    // Without capture control B keeps to itself.
    link->controlCapture = false;
    videoPane(*document)->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
    // Something that must not happen cannot be waited for, so the event loop runs for a second to
    // give a wrongly sent start time to reach B.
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
        // The panels are alerts too and must be left unanswered, or they would close. The press is
        // queued with the alert as context, so it runs from the event loop and is dropped if the
        // alert is destroyed first.
        if (alert.objectName() != QLatin1String("webHookSheet"))
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const auto openPanel = [](ProjectDocument& project) -> WebHookView* {
        QWidget* window = project.windowForSheet();
        content(project).webHookStatusButton()->click();
        // Returns null when no visible sheet appears in time, because a lambda that returns a
        // value cannot use ASSERT; the callers assert the result instead.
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
    // The click creates the client at once, so it is checked without waiting; the connected status
    // depends on A's answer and is awaited.
    ASSERT_TRUE(follower->remoteClient());
    const auto link = follower->remoteClient()->connection();
    ASSERT_TRUE(waitUntil([&] { return link->status() == RemoteConnectionStatus::connected; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto clients = hook()->readConnectedClients();
        return clients.size() == 1 && clients.front()->status() == RemoteConnectionStatus::connected;
    }));
    // The table is awaited apart from the hook's own list, since the view may catch up with it
    // later.
    ASSERT_TRUE(waitUntil([&] { return sender->tableViewClients()->rowCount() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return listener->statusLabel()->text() == QStringLiteral("Connected"); }));

    recordTagAndPause();
    if (HasFatalFailure())
        return;

    // B stops following from its panel.
    listener->startStopButton()->click();
    EXPECT_FALSE(follower->remoteClient());
    // The responder skips these two sheets, so they have to be closed explicitly.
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
        // Lets the resized layout and pending repaints settle before the window is grabbed.
        spinEventLoop(700);
        windows.push_back(window->grab().toImage());
        QToolButton* button = content(*project).webHookStatusButton();
        const QRect around = QRect(button->mapTo(window, QPoint(0, 0)), button->size()).adjusted(-8, -8, 8, 8);
        // Only the vertical extent comes from the button, with its 8 pixel margin; horizontally it
        // is the right 320 pixels of the window. At a width of 960 that is x from 640 to 960, and
        // the threefold enlargement is 960 wide again, matching the window above it.
        const QRect corner(window->width() - 320, around.top(), 320, around.height());
        corners.push_back(
            windows.back().copy(corner).scaled(corner.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const int width = windows[0].width() + windows[1].width();
    QImage shot(width, std::max(windows[0].height(), windows[1].height()) + corners[0].height(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill also covers places no picture reaches, such
    // as below the shorter window.
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawImage(0, 0, windows[0]);
    painter.drawImage(windows[0].width(), 0, windows[1]);
    const int below = std::max(windows[0].height(), windows[1].height());
    painter.drawImage(windows[0].width() - corners[0].width(), below, corners[0]);
    painter.drawImage(width - corners[1].width(), below, corners[1]);
    painter.end();
    // QImage::save() does not create missing folders.
    QDir().mkpath(shots);
    EXPECT_TRUE(shot.save(QDir(shots).filePath("web-hook-status.png")));
}
