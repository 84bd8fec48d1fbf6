/*
 * Measures how much main-thread work one closing press of a highlight button causes. An
 * application-wide event filter and a notification observer feed three counters that exist only
 * for the duration of one scope. The test first opens a highlight with one click and lets the loop
 * settle, then counts during the second click and the idle time after it. The counts are copied
 * out of the scope and checked against a ceiling for queued calls and an exact number of canvas
 * paints.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/NotificationCenter.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts what the main thread is asked to do: queued calls, notifications and paints of the timeline canvas.
class Traffic : public QObject {
public:
    explicit Traffic(QWidget* canvas)
        : m_canvas(canvas)
    {
        // Installed on the application rather than on the canvas, because queued calls are
        // delivered to many different receivers.
        qApp->installEventFilter(this);
        m_token = NotificationCenter::defaultCenter().addObserver(
            QString(), nullptr, NotificationCenter::Delivery::PostingThread, [this](const Notification&) {
                ++notifications;
            });
    }
    // The observer's lambda captures this, so it has to be removed before the counters go away.
    ~Traffic() override
    {
        qApp->removeEventFilter(this);
        NotificationCenter::defaultCenter().removeObserver(m_token);
    }

    int queuedCalls = 0;
    int notifications = 0;
    int canvasPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A queued signal or invokeMethod arrives as a MetaCall event, so a call counts when it is
        // delivered, not when it is posted.
        if (event->type() == QEvent::MetaCall)
            ++queuedCalls;
        else if (event->type() == QEvent::Paint && watched == m_canvas)
            ++canvasPaints;
        // Returning true would swallow the event, and the press under test would never take its
        // course.
        return false;
    }

private:
    QWidget* m_canvas;
    ObserverToken m_token;
};

// A project in its window with a board beside it; one button is pressed, and the traffic of its closing press
// is counted until the main loop is idle.
TEST(OneTagTraffic, closingAPressReachesTheTimelineCanvasInFewQueuedCalls)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { ADD_FAILURE() << alert.text().toStdString(); });
    auto document = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))));
    document->makeWindowControllers();
    document->showWindows();
    MainWindowController* controller = SkinnedProjectWindows::mainWindowController(*document);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->mainWindow()->isVisible(); }));
    auto* pane = qobject_cast<TimelineViewController*>(controller->contentViewController()->timelinePane()->content());
    ASSERT_NE(pane, nullptr);

    // Owns the board. Declared after the document, it is destroyed first, so the board never
    // outlives the document.
    QWidget parent;
    parent.resize(300, 200);
    auto scheme = Highlightscheme::create(document.get());
    auto* board = new ToolViewHighlightschemeView(&parent);
    board->setDocument(document.get());
    board->setHighlightscheme(scheme);
    parent.show();
    auto button = std::make_shared<HighlightButton>();
    scheme->appendButton(button);
    button->setType(HighlightButtonType::Highlight);
    button->setName(QStringLiteral("Goal"));
    button->setRect({ 10, 10, 120, 40 });

    document->mainVideo()->setCurrentTime(1, false);
    // The point lies inside the button's rectangle, which spans x 10 to 130 and y 10 to 50.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_TRUE(button->active());
    // Work left over from the opening press must run out here, or it would be counted with the
    // closing one.
    spinEventLoop(1500);
    document->mainVideo()->setCurrentTime(4, false);
    spinEventLoop(300);

    // Copies that outlive the counting scope, so the checks and the teardown below add nothing to
    // them.
    int queuedCalls = 0;
    int notifications = 0;
    int canvasPaints = 0;
    {
        Traffic traffic(pane->timelineView());
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(50, 30));
        ASSERT_TRUE(waitUntil([&] { return traffic.canvasPaints > 0 && !button->active(); }));
        spinEventLoop(300); // the loop goes idle: what more comes is counted too
        queuedCalls = traffic.queuedCalls;
        notifications = traffic.notifications;
        canvasPaints = traffic.canvasPaints;
    }
    RecordProperty("queuedCalls", queuedCalls);
    RecordProperty("notifications", notifications);
    ASSERT_FALSE(button->active());
    ASSERT_NE(document->timeline()->rowNamed(QStringLiteral("Goal")), nullptr);
    EXPECT_EQ(document->timeline()->rowNamed(QStringLiteral("Goal"))->highlights().size(), 1u);
    EXPECT_TRUE(document->isDocumentEdited());
    // The end of the undo group, the project's "timelineChanged", the pane's reload and its redraw passes; the
    // canvas paints once.
    EXPECT_LE(queuedCalls, 6);
    // Exact on purpose: a second paint during the idle wait fails the test.
    EXPECT_EQ(canvasPaints, 1);

    board->setHighlightscheme(nullptr);
    // The responder is static and would otherwise stay in force for later tests.
    SkinnedAlert::setTestResponder({});
    document->close();
    spinEventLoop(10);
}

} // namespace
