#include "tests/common/TestSupport.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Counts the wheel events the scroll view hands on.
class WheelCounter : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

struct ZoomedPicture : ::testing::Test {
    VideoScrollView scrollView;
    QWidget* content = new QWidget;
    WheelCounter* player = new WheelCounter;

    void SetUp() override
    {
        scrollView.resize(400, 300);
        scrollView.setDocumentView(content);
        player->setParent(content);
        player->setGeometry(0, 0, 400, 300);
        scrollView.setMainVideoPlayer(player);
        scrollView.show();
    }

    // A wheel step of `delta` points over `at` (viewport coordinates), sent to what lies there.
    void wheel(const QPoint& at, int delta, Qt::KeyboardModifiers modifiers, QWidget* target = nullptr)
    {
        QWidget* receiver = target ? target : player;
        const QPointF global = scrollView.viewport()->mapToGlobal(QPointF(at));
        QWheelEvent event(receiver->mapFromGlobal(global), global, QPoint(0, delta), QPoint(0, delta * 24),
            Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &event);
    }
};

TEST_F(ZoomedPicture, WheelAndMenuZoomGiveTheirMagnificationsAroundThePointer)
{
    struct Step {
        int delta;
        double magnification;
    };
    // Alt with a delta of 5 points: 0.5 more; the view's range (1 to 8) bounds the wheel's 0.1 to 10.
    for (const Step& step : { Step { 5, 1.5 }, Step { 10, 2.5 }, Step { -5, 2.0 }, Step { 500, 8.0 },
             Step { -500, 1.0 } }) {
        const QPoint pointer(300, 100);
        const QPointF under = scrollView.contentPointAt(QPointF(pointer));
        wheel(pointer, step.delta, Qt::AltModifier);
        EXPECT_DOUBLE_EQ(scrollView.magnification(), step.magnification) << step.delta;
        // What was under the pointer stays there (to the pixel the scroll position rounds to).
        const QPointF after = scrollView.contentPointAt(QPointF(pointer));
        if (step.magnification > 1) {
            EXPECT_NEAR(after.x(), under.x(), 1.0) << step.delta;
            EXPECT_NEAR(after.y(), under.y(), 1.0) << step.delta;
        }
        EXPECT_EQ(content->size(), (QSizeF(400, 300) * step.magnification).toSize()) << step.delta;
    }
    EXPECT_EQ(player->wheels, 0);

    // The menu steps by 0.5 around the middle; tag 0 is actual size from anywhere.
    scrollView.zoomVideoMenuItemClicked(1);
    scrollView.zoomVideoMenuItemClicked(1);
    EXPECT_DOUBLE_EQ(scrollView.magnification(), 2.0);
    EXPECT_NEAR(scrollView.contentPointAt(QPointF(200, 150)).x(), 200, 1.0);
    EXPECT_NEAR(scrollView.contentPointAt(QPointF(200, 150)).y(), 150, 1.0);
    scrollView.zoomVideoMenuItemClicked(-1);
    EXPECT_DOUBLE_EQ(scrollView.magnification(), 1.5);
    scrollView.zoomVideoMenuItemClicked(0);
    EXPECT_DOUBLE_EQ(scrollView.magnification(), 1.0);
    EXPECT_EQ(scrollView.visibleRect().topLeft(), QPointF(0, 0));
    scrollView.zoomVideoMenuItemClicked(-1);
    EXPECT_DOUBLE_EQ(scrollView.magnification(), 1.0);
}

TEST_F(ZoomedPicture, TheWheelScrollsTheZoomedPictureElseGoesToThePlayer)
{
    // At actual size the player scrubs.
    wheel(QPoint(10, 10), 30, Qt::NoModifier);
    EXPECT_EQ(player->wheels, 1);
    scrollView.zoomVideoMenuItemClicked(1);
    scrollView.zoomVideoMenuItemClicked(1);
    const QPointF before = scrollView.visibleRect().topLeft();
    wheel(QPoint(10, 10), -30, Qt::NoModifier);
    EXPECT_EQ(player->wheels, 1);
    EXPECT_EQ(scrollView.visibleRect().topLeft(), before + QPointF(0, 30));
    // Meta (Control on the Mac) always scrubs.
    wheel(QPoint(10, 10), 30, Qt::MetaModifier);
    EXPECT_EQ(player->wheels, 2);
    EXPECT_DOUBLE_EQ(scrollView.magnification(), 2.0);
}

TEST_F(ZoomedPicture, AnotherViewFollowsTheZoomAndTheScrollPosition)
{
    VideoScrollView screen;
    screen.resize(800, 450);
    screen.setDocumentView(new QWidget);
    screen.show();
    scrollView.zoomVideoMenuItemClicked(1);
    scrollView.zoomVideoMenuItemClicked(1);
    scrollView.scrollTo(QPointF(200, 150)); // the middle quarter of the picture
    screen.followZoomOf(scrollView);
    EXPECT_DOUBLE_EQ(screen.magnification(), 2.0);
    EXPECT_EQ(screen.visibleRect(), QRectF(400, 225, 800, 450));
}

TEST(ZoomIndicator, ShowsTheMagnificationAndHidesAtActualSize)
{
    VideoScrollView scrollView;
    scrollView.resize(400, 300);
    scrollView.setDocumentView(new QWidget);
    ZoomIndicatorButton button(&scrollView);
    button.attach(&scrollView);
    struct Case {
        double magnification;
        const char* text;
        bool shown;
    };
    for (const Case& c : { Case { 2.5, "2.5x", true }, Case { 3, "3x", true }, Case { 1.1, "1.1x", true },
             Case { 1, "1x", false }, Case { 0.5, "1x", false }, Case { 9, "8x", true } }) {
        scrollView.setMagnification(c.magnification, QPointF());
        EXPECT_EQ(button.text(), QString::fromLatin1(c.text)) << c.magnification;
        EXPECT_EQ(!button.isHidden(), c.shown) << c.magnification;
    }
    // The value the scroll view would report beyond its range is shown bounded.
    button.magnificationDidChange(12);
    EXPECT_EQ(button.text(), QStringLiteral("8x"));
}

} // namespace
