/*
 * Plays mouse gestures on the drawing overlay and checks what they leave on the tool, in the
 * highlight's drawing and with the host. The fixture stacks the overlay over a player widget of
 * 1000 by 1000, with a 16:9 canvas in the middle. Positions pass through three systems: overlay
 * pixels with y down, tool points with y up, and fractions of the canvas, which the objects store.
 * The toolbar decides what a press begins, and a finished or dropped gesture can change the chosen
 * tool. Questions to the user are answered by a test responder from the event loop.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectCalloutPlayer.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/Layer.h"
#include "playlist/PlaylistHighlight.h"
#include "services/PreferenceIdentifier.h"
#include "subvideo/SubVideoHighlight.h"
#include "tests/common/DrawingOverlaySupport.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/services/PreferencesTestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Keys = PreferenceIdentifier::DrawingTool;

// Tests reach the widgets through raw pointers that the window owns, and drawings through the tool
// or the highlight.
class DrawingOverlayTest : public PreferencesFixture {
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins and spacing the stage keeps its full 1000 by 1000 directly below the
        // toolbar.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        toolbar = new DrawingToolMainToolbar(window.get());
        layout->addWidget(toolbar);
        stage = new QWidget(window.get());
        stage->setFixedSize(1000, 1000);
        layout->addWidget(stage);
        player = new QWidget(stage);
        player->setGeometry(0, 0, 1000, 1000);
        // Created after the player in the same parent, so it lies on top and receives the mouse
        // first.
        view = new DrawingView(stage);
        view->setGeometry(0, 0, 1000, 1000);
        host = std::make_shared<WindowHost>();
        host->player = player;
        view->setSubVideoView(host);
        toolbar->setDrawingView(view);
        window->show();
        // No drawing is put into the highlight here, so highlight->drawing may still be null until
        // something is drawn.
        highlight = std::make_shared<OverlayHighlight>();
        tool().setCurrentHighlight(highlight);
        // With both sizes at 16:9 the canvas is 1000 × 562.5, and (1000 − 562.5) / 2 = 218.75
        // remains above and below.
        view->setVideoSize(QSizeF(1920, 1080));
        view->setAngleSize(QSizeF(1920, 1080));
        view->updateVideoRect();
    }
    void TearDown() override
    {
        // Responders capture locals of a test by reference, so none may stay behind once the test
        // has ended.
        SkinnedAlert::setTestResponder({});
        window.reset();
        PreferencesFixture::TearDown();
    }

    DrawingTool& tool() const { return *view->drawingTool(); }

    // The view point (y down) of a tool point.
    QPoint viewPoint(const QPointF& toolPoint) const
    {
        const QRectF canvas = view->videoRect();
        return QPoint(
            qRound(toolPoint.x() + canvas.x() + 2), qRound(view->height() - (toolPoint.y() + canvas.y() - 2)));
    }
    // Multiplies by the canvas size first, so a test can name a place without knowing how the
    // picture is fitted.
    QPoint viewPointOfFraction(const QPointF& fraction) const
    {
        return viewPoint(QPointF(fraction.x() * tool().canvasWidth(), fraction.y() * tool().canvasHeight()));
    }

    // Goes through the midpoint, so a drag is more than one move: the first can pass the starting
    // distance and the second brings the end point.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
    }

    // A press toggles: on the active tool it returns to the cursor, so tests check the chosen type
    // where that matters.
    void pressTool(DrawingObjectType type) { QTest::mouseClick(toolbar->buttonForType(type), Qt::LeftButton); }

    // A flat red line on the tool, kept in the highlight's drawing.
    std::shared_ptr<DrawingObjectLine> lineOnTool(const QPointF& from, const QPointF& to)
    {
        auto line = testLine(from, to);
        tool().add(line, false);
        return line;
    }

    // Returns a new list that shares the lines, so a caller can delete them from the tool while
    // looping over it.
    std::vector<std::shared_ptr<DrawingObjectLine>> lines()
    {
        std::vector<std::shared_ptr<DrawingObjectLine>> found;
        for (const auto& object : tool().objects())
            if (auto line = std::dynamic_pointer_cast<DrawingObjectLine>(object))
                found.push_back(line);
        return found;
    }

    std::unique_ptr<QWidget> window;
    DrawingToolMainToolbar* toolbar = nullptr;
    QWidget* stage = nullptr;
    QWidget* player = nullptr;
    DrawingView* view = nullptr;
    std::shared_ptr<WindowHost> host;
    std::shared_ptr<OverlayHighlight> highlight;
};

// Three decimals are enough to compare a third or a ninth with a written number such as 55.556.
QRectF rounded(const QRectF& rect)
{
    const auto r = [](double v) { return std::round(v * 1000) / 1000; };
    return QRectF(r(rect.x()), r(rect.y()), r(rect.width()), r(rect.height()));
}

} // namespace

TEST_F(DrawingOverlayTest, theCanvasIsTheLayoutPictureFittedIntoTheComposedOneInsideThePlayer)
{
    struct Case {
        QSizeF video, angle;
        QRectF canvas;
    };
    // In the two-angle row, 3840 × 1080 fills a band of 1000 × 281.25. A 1920 × 1080 cell in it is
    // 500 wide, which leaves 250 at the left, and y is (1000 − 281.25) / 2 = 359.375.
    const Case cases[] = {
        { { 1920, 1080 }, { 1920, 1080 }, { 0, 218.75, 1000, 562.5 } },
        // Either size unknown: the canvas takes the 16:9 aspect.
        { { 1080, 1920 }, { 0, 0 }, { 0, 218.75, 1000, 562.5 } },
        { { 0, 0 }, { 1000, 1000 }, { 0, 218.75, 1000, 562.5 } },
        // A two-angle picture: the layout's cell fitted into the composed picture's band.
        { { 1920, 1080 }, { 3840, 1080 }, { 250, 359.375, 500, 281.25 } },
        { { 1000, 1000 }, { 2000, 1000 }, { 250, 250, 500, 500 } },
    };
    for (const Case& test : cases) {
        view->setVideoSize(test.video);
        view->setAngleSize(test.angle);
        view->updateVideoRect();
        EXPECT_EQ(rounded(view->videoRect()), test.canvas) << test.video.width() << "x" << test.angle.width();
        // The tool's layer has to follow the view, or drawings and mouse would disagree about the
        // canvas.
        EXPECT_EQ(rounded(tool().layer()->frame()), test.canvas);
    }
    // The canvas follows the player view, not the overlay's own size.
    player->setGeometry(0, 500, 1000, 500);
    view->setVideoSize({ 1920, 1080 });
    view->setAngleSize({ 1920, 1080 });
    view->updateVideoRect();
    EXPECT_EQ(rounded(view->videoRect()), QRectF(55.556, 0, 888.889, 500));
}

TEST_F(DrawingOverlayTest, aToolPointIsTheViewPointUpFromTheCanvasOffsetByMinusTwoPlusTwo)
{
    // Canvas (0, 218.75, 1000, 562.5): a view point 500 down is 500 up.
    EXPECT_EQ(view->toolPoint(QPointF(100, 500)), QPointF(98, 283.25));
    // The lower left corner of the canvas gives (-2, 2) and not the origin, so the offset shows by
    // itself.
    EXPECT_EQ(view->toolPoint(QPointF(0, 781.25)), QPointF(-2, 2));
}

TEST_F(DrawingOverlayTest, withTheLineToolADragDrawsAnArrowAndAClickDrawsNone)
{
    pressTool(DrawingObjectType::line);
    ASSERT_EQ(toolbar->selectedType(), DrawingObjectType::line);

    const QPoint from(200, 600);
    const QPoint to(400, 400);
    // Up and to the right on screen: y falls from 600 to 400, which is a rise of 200 tool points.
    drag(from, to);
    ASSERT_EQ(lines().size(), 1u);
    const auto line = lines().front();
    const double width = tool().canvasWidth();
    const double height = tool().canvasHeight();
    // The expected ends come from the view's own mapping, so this test is about the gesture and
    // not about the offset.
    const QPointF start = view->toolPoint(from);
    const QPointF end = view->toolPoint(to);
    EXPECT_NEAR(line->startPoint.x(), start.x() / width, 1e-9);
    EXPECT_NEAR(line->startPoint.y(), start.y() / height, 1e-9);
    EXPECT_NEAR(line->endPoint.x(), end.x() / width, 1e-9);
    EXPECT_NEAR(line->endPoint.y(), end.y() / height, 1e-9);
    // The stored line defaults: orange, arrows at both ends, 3D.
    EXPECT_EQ(line->arrowType, DrawingObjectLineArrowType::both);
    EXPECT_TRUE(line->threeD);
    EXPECT_EQ(line->color, QColor::fromRgbF(1, 0.5, 0));
    EXPECT_TRUE(line->isSelected);
    // One pause and one edit for the whole drag, not one for each move.
    EXPECT_EQ(host->pauses, 1);
    EXPECT_EQ(host->edits, 1);
    // It lives in the highlight's drawing from the current time to the end.
    ASSERT_TRUE(highlight->drawing);
    ASSERT_EQ(highlight->drawing->objects.size(), 1u);
    EXPECT_EQ(highlight->drawing->objects.front()->end, 20);

    // A click on empty ground: the new line goes again, the tool returns to the cursor.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(800, 300));
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(highlight->drawing->objects.size(), 1u);
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::none);
    EXPECT_FALSE(line->isSelected);
    // The line that was dropped again does not count as an edit.
    EXPECT_EQ(host->edits, 1);
}

TEST_F(DrawingOverlayTest, aDragOfLessThanTenUnitsRightAfterTheClickChangesNothing)
{
    pressTool(DrawingObjectType::line);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 500));
    // Nine pixels along each axis are about 12.7 along the diagonal, so the ten units are not
    // measured as the straight distance.
    QTest::mouseMove(view, QPoint(309, 491));
    // The line already exists after the press, with both ends on the same point.
    ASSERT_EQ(lines().size(), 1u);
    const auto line = lines().front();
    // Nothing is grabbed yet either; the drag gets its handle together with the first real
    // movement.
    EXPECT_EQ(line->startPoint, line->endPoint);
    EXPECT_FALSE(view->boundingBox());
    // The tenth unit starts drawing, up and to the right: the grabbed corner is NE.
    QTest::mouseMove(view, QPoint(310, 490));
    EXPECT_NE(line->startPoint, line->endPoint);
    ASSERT_TRUE(view->boundingBox());
    EXPECT_EQ(view->boundingBox()->anchor, BoundingBoxAnchor::NE);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(310, 490));
    EXPECT_EQ(lines().size(), 1u);
    // A line that was really drawn leaves its tool active, unlike a click that drew nothing.
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::line);
}

TEST_F(DrawingOverlayTest, handlesDragTheLinePointsAndTheBodyMovesIt)
{
    struct Case {
        const char* name;
        bool threeD;
        BoundingBoxAnchor anchor;
    };
    // The middle handle appears twice because it means different things: a control point on a flat
    // line, the height of the arc on a 3D one.
    const Case cases[] = {
        { "start", false, BoundingBoxAnchor::startPoint },
        { "end", false, BoundingBoxAnchor::endPoint },
        { "control", false, BoundingBoxAnchor::controlPoint },
        { "arc height", true, BoundingBoxAnchor::controlPoint },
    };
    const QPointF target(0.7, 0.3);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Removes what the row before left, so the handle found below belongs to this row's line.
        for (const auto& line : lines())
            line->deleteObject();
        auto line = lineOnTool({ 0.2, 0.5 }, { 0.6, 0.5 });
        line->threeD = test.threeD;
        line->isSelected = true;
        // The handle records come from this call; setting isSelected is not relied on to make
        // them.
        tool().updateSelection(false);
        const auto handle = std::find_if(tool().boundingBoxes.begin(), tool().boundingBoxes.end(),
            [&](const BoundingBox& box) { return box.anchor == test.anchor; });
        ASSERT_NE(handle, tool().boundingBoxes.end());
        // The handle is grabbed at its centre, so rounding to a pixel stays within it.
        const QPoint grab = viewPoint(handle->bounds.boundingRect().center());
        drag(grab, viewPointOfFraction(target));
        // The mouse reaches whole pixels only: 0.3 of 562.5 is view row 614.5, which rounds to 615
        // and reads back as 168.25 instead of 168.75. The check uses the point really reached.
        const QPointF reached = view->toolPoint(viewPointOfFraction(target));
        const QPointF fraction(reached.x() / tool().canvasWidth(), reached.y() / tool().canvasHeight());
        switch (test.anchor) {
        case BoundingBoxAnchor::startPoint:
            EXPECT_NEAR(line->startPoint.x(), fraction.x(), 1e-9);
            EXPECT_NEAR(line->startPoint.y(), fraction.y(), 1e-9);
            // Dragging one end must leave the other exactly where it was, so this is compared
            // without tolerance.
            EXPECT_EQ(line->endPoint, QPointF(0.6, 0.5));
            break;
        case BoundingBoxAnchor::endPoint:
            EXPECT_NEAR(line->endPoint.x(), fraction.x(), 1e-9);
            EXPECT_EQ(line->startPoint, QPointF(0.2, 0.5));
            break;
        default:
            // Only a flat line stores a control point; a 3D one changes controlHeight and leaves
            // the point unset.
            if (test.threeD) {
                // Below the chord: the arc keeps its least height.
                EXPECT_DOUBLE_EQ(line->controlHeight, 0.02);
                EXPECT_FALSE(line->storedControlPoint());
            } else {
                ASSERT_TRUE(line->storedControlPoint());
                EXPECT_NEAR(line->storedControlPoint()->x(), fraction.x(), 1e-9);
            }
            break;
        }
        EXPECT_EQ(host->edits > 0, true);
    }

    // The body: the whole line moves by the drag.
    for (const auto& line : lines())
        line->deleteObject();
    // Not selected by the test beforehand, so a single press has to pick the line up and begin
    // moving it.
    auto line = lineOnTool({ 0.2, 0.5 }, { 0.6, 0.5 });
    const QPoint body = viewPointOfFraction({ 0.4, 0.5 });
    drag(body, body + QPoint(50, -40));
    // 50 pixels are 0.05 of the canvas width for both ends. Forty pixels up on screen raise y by
    // 40 / 562.5, about 0.071.
    EXPECT_NEAR(line->startPoint.x(), 0.25, 1e-9);
    EXPECT_NEAR(line->startPoint.y(), 0.5 + 40 / tool().canvasHeight(), 1e-9);
    EXPECT_NEAR(line->endPoint.x(), 0.65, 1e-9);
}

TEST_F(DrawingOverlayTest, pressingADrawingSelectsItAndMakesItsKindTheActiveTool)
{
    auto line = lineOnTool({ 0.2, 0.5 }, { 0.6, 0.5 });
    ASSERT_EQ(toolbar->selectedType(), DrawingObjectType::none);
    // Pressed with the cursor tool in the middle of the line, where no handle of a selected
    // drawing is in the way.
    QTest::mouseClick(view, Qt::LeftButton, {}, viewPointOfFraction({ 0.4, 0.5 }));
    EXPECT_TRUE(line->isSelected);
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::line);
    EXPECT_TRUE(toolbar->buttonForType(DrawingObjectType::line)->isChecked());
    EXPECT_FALSE(toolbar->buttonForType(DrawingObjectType::none)->isChecked());
    // Control (Meta here) ignores the drawing and starts a new one: with the line tool a click draws none.
    QTest::mouseClick(view, Qt::LeftButton, Qt::MetaModifier, viewPointOfFraction({ 0.4, 0.5 }));
    // Still one line: the new one made by the click had no length and went, while the old one lost
    // its selection.
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(line->isSelected);
}

TEST_F(DrawingOverlayTest, imagesAndTitleSlidesRefuseDrawing)
{
    // An entry made from a still picture takes the place of the video under the overlay.
    auto image = PlaylistHighlight::initImage(
        QImage(8, 8, QImage::Format_RGB32), std::nullopt, QStringLiteral("Picture"), Qt::gray, nullptr, 5);
    host->entry = std::make_shared<SubVideoHighlight>(image, 0);
    QStringList shown;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        shown << alert.text();
        // The button is pressed from the event loop, after the responder has returned. The alert
        // as context drops the call if the alert is deleted first.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    pressTool(DrawingObjectType::line);
    drag(QPoint(200, 600), QPoint(400, 400));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList { QStringLiteral("Drawing is not supported on images and title slides!") });
    // The refusal comes before anything happens: no line is made, playback is not paused and the
    // tool goes back to the cursor.
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::none);
    EXPECT_EQ(host->pauses, 0);
}

TEST_F(DrawingOverlayTest, aPickedColourBecomesTheToolDefaultAndTheFirstSelectedDrawingsColour)
{
    pressTool(DrawingObjectType::line);
    // Colour and opacity are stored apart, so half transparent blue gives plain blue in one
    // preference and 0.5 in the other.
    const QColor blue = QColor::fromRgbF(0, 0, 1, 0.5);
    QorlColorPanel::shared().setColor(blue);
    EXPECT_EQ(Preferences::getColor(QString::fromLatin1(Keys::Line::DrawingToolLineColorV2), {}), QColor(Qt::blue));
    EXPECT_NEAR(Preferences::getFloat(QString::fromLatin1(Keys::Line::DrawingToolLineAlphaV2), 0), 0.5, 1e-4);

    // Both lines are red from the helper, so the one that is passed over can be recognised by its
    // unchanged colour.
    auto first = lineOnTool({ 0.1, 0.2 }, { 0.3, 0.2 });
    auto second = lineOnTool({ 0.1, 0.6 }, { 0.3, 0.6 });
    first->isSelected = true;
    second->isSelected = true;
    const int edits = host->edits;
    QorlColorPanel::shared().setColor(QColor(Qt::green));
    // Only the first selected line takes the colour. Its alpha follows the new colour, which is
    // opaque.
    EXPECT_EQ(first->color, QColor(Qt::green));
    EXPECT_DOUBLE_EQ(first->alpha, 1);
    EXPECT_EQ(second->color, QColor(Qt::red));
    // Compared with the count taken before, since adding and selecting the lines may have reported
    // edits too.
    EXPECT_EQ(host->edits, edits + 1);

    // The tool's stored colour comes back into the panel when the tool is chosen, without colouring anything.
    pressTool(DrawingObjectType::line); // off
    pressTool(DrawingObjectType::line);
    // Only the colour channels are compared; rgb() does not carry the opacity of the panel's
    // colour.
    EXPECT_EQ(QorlColorPanel::shared().color().rgb(), QColor(Qt::green).rgb());
}

TEST_F(DrawingOverlayTest, toolButtonsAreExclusiveAndPressingTheActiveOneReturnsToTheCursor)
{
    // Two selected lines are needed to see that choosing a tool does not clear the whole
    // selection.
    auto first = lineOnTool({ 0.1, 0.2 }, { 0.3, 0.2 });
    auto second = lineOnTool({ 0.1, 0.6 }, { 0.3, 0.6 });
    first->isSelected = true;
    second->isSelected = true;
    pressTool(DrawingObjectType::line);
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::line);
    EXPECT_FALSE(toolbar->buttonForType(DrawingObjectType::none)->isChecked());
    // Only the first selected drawing is deselected.
    EXPECT_FALSE(first->isSelected);
    EXPECT_TRUE(second->isSelected);

    pressTool(DrawingObjectType::line);
    EXPECT_EQ(toolbar->selectedType(), DrawingObjectType::none);
    // The cursor has its own button, and it must be checked exactly when no drawing tool is.
    EXPECT_TRUE(toolbar->buttonForType(DrawingObjectType::none)->isChecked());
    EXPECT_FALSE(toolbar->buttonForType(DrawingObjectType::line)->isChecked());
    // Every kind can be chosen.
    int enabled = 0;
    // Adds 1 for an enabled button and 0 for a disabled one; a further tool changes both numbers
    // below.
    for (QToolButton* button : toolbar->toolButtons())
        enabled += button->isEnabled();
    EXPECT_EQ(toolbar->toolButtons().size(), 14u);
    EXPECT_EQ(enabled, 14);
    EXPECT_TRUE(toolbar->stillFrameButton()->isEnabled());
}

TEST_F(DrawingOverlayTest, drawingsMoveUnderOrAboveThePlayerMask)
{
    QStringList asked;
    bool answer = true;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        asked << alert.text();
        // Button 0 agrees and 1 declines. The answer is captured by reference, so the test can
        // change it between clicks with one responder.
        QTimer::singleShot(0, &alert, [&alert, &answer] { alert.pressButton(answer ? 0 : 1); });
    });
    // Nothing drawn: nothing to ask.
    QTest::mouseClick(toolbar->moveAboveButton(), Qt::LeftButton);
    // No condition marks that nothing happened, so the loop simply gets time in which a question
    // would have appeared.
    spinEventLoop(20);
    EXPECT_TRUE(asked.isEmpty());

    auto first = lineOnTool({ 0.1, 0.2 }, { 0.3, 0.2 });
    auto second = lineOnTool({ 0.1, 0.6 }, { 0.3, 0.6 });
    // Set by hand to show that an explicit move clears the automatic mark.
    second->preferredSortingOrderAutoSet = true;
    second->isSelected = true;
    QTest::mouseClick(toolbar->moveAboveButton(), Qt::LeftButton);
    // A selected drawing is moved without a question, and only that one: the first line keeps its
    // undefined order.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(second->sortingOrderPrefered(), DrawingObjectSortingOrder::preferAbove);
    EXPECT_FALSE(second->preferredSortingOrderAutoSet);
    EXPECT_EQ(second->layers().front()->superlayer(), tool().layerAbove().get());
    EXPECT_EQ(first->sortingOrderPrefered(), DrawingObjectSortingOrder::undefined);

    // With nothing selected the button means all drawings, which is why it has to ask.
    second->isSelected = false;
    answer = false;
    QTest::mouseClick(toolbar->moveUnderButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(
        asked.front(), QStringLiteral("Do you want to move all drawings in this highlight under the player mask?"));
    // Declining leaves the orders alone. The same click is then repeated with the other answer.
    EXPECT_EQ(first->sortingOrderPrefered(), DrawingObjectSortingOrder::undefined);
    answer = true;
    QTest::mouseClick(toolbar->moveUnderButton(), Qt::LeftButton);
    // Waits for the effect and not for the question, because the button is pressed only after the
    // question was recorded.
    ASSERT_TRUE(waitUntil([&] { return first->sortingOrderPrefered() == DrawingObjectSortingOrder::preferUnder; }));
    EXPECT_EQ(second->sortingOrderPrefered(), DrawingObjectSortingOrder::preferUnder);
    // The layer has to change its parent too; the stored order alone would not move the picture
    // under the mask.
    EXPECT_EQ(second->layers().front()->superlayer(), tool().layerUnder().get());
}

TEST_F(DrawingOverlayTest, removeDeletesTheSelectedDrawingOrAllVisibleOnesAfterTheQuestion)
{
    QStringList asked;
    // Starts on the declining button, and is captured by reference so it can be switched later.
    int button = 1;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        asked << alert.text();
        QTimer::singleShot(0, &alert, [&alert, &button] { alert.pressButton(button); });
    });
    auto first = lineOnTool({ 0.1, 0.2 }, { 0.3, 0.2 });
    auto second = lineOnTool({ 0.1, 0.6 }, { 0.3, 0.6 });
    second->isSelected = true;
    QTest::mouseClick(toolbar->removeButton(), Qt::LeftButton);
    // A selected drawing goes at once, and it leaves the highlight's drawing as well as the tool.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(lines(), (std::vector { first }));
    EXPECT_EQ(highlight->drawing->objects.size(), 1u);

    QTest::mouseClick(toolbar->removeButton(), Qt::LeftButton); // "No"
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), QStringLiteral("Do you want to remove all visible drawing elements?"));
    EXPECT_EQ(lines().size(), 1u);
    // The second question gets the agreeing answer, and the wait is for the line to vanish, which
    // happens after the question.
    button = 0;
    QTest::mouseClick(toolbar->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
    EXPECT_TRUE(highlight->drawing->objects.empty());
}

TEST_F(DrawingOverlayTest, aLineOnGroundThatIsNoFieldGoesAboveThePlayersAndCleanOnPlayDeselectsIt)
{
    // The host reports that the ground under the drawing is no field, which is what sends the new
    // line above the players.
    host->showsField = false;
    // Ticking the box stores the preference by itself, as the next check shows.
    toolbar->cleanOnPlayBox()->setChecked(true);
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Keys::DrawingToolCleanOnPlay), false));
    pressTool(DrawingObjectType::line);
    drag(QPoint(200, 600), QPoint(400, 400));
    ASSERT_EQ(lines().size(), 1u);
    const auto line = lines().front();
    // The flag marks the order as chosen by the program and not by the user.
    EXPECT_TRUE(line->preferredSortingOrderAutoSet);
    EXPECT_EQ(line->layers().front()->superlayer(), tool().layerAbove().get());
    // With the box ticked a finished line does not stay selected, unlike in the plain drag test.
    EXPECT_FALSE(line->isSelected);
    // Playback starting removes the lines that are not animated.
    view->playbackRateChanged();
    EXPECT_TRUE(lines().empty());
}

TEST_F(DrawingOverlayTest, aDisabledToolHandsTheMouseToThePlayer)
{
    // Counts the presses the player gets and returns false, so the events still reach it.
    struct Recorder : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } recorder;
    player->installEventFilter(&recorder);
    pressTool(DrawingObjectType::line);
    // The line tool is still chosen, so only the disabled tool can be the reason that nothing is
    // drawn.
    tool().setEnabled(false);
    drag(QPoint(200, 600), QPoint(400, 400));
    // Exactly one press for one drag: the event is passed on and not sent twice.
    EXPECT_EQ(recorder.presses, 1);
    EXPECT_TRUE(lines().empty());
    // The recorder is a local of this test, while the player lives on until TearDown.
    player->removeEventFilter(&recorder);
}

TEST_F(DrawingOverlayTest, areasAreClickedCornerByCornerAndDroppedWithFewerThanThreeCorners)
{
    // Collects afresh on each call, because a click or a change of tool can add or drop an area.
    const auto areas = [&] {
        std::vector<std::shared_ptr<DrawingObjectArea>> found;
        for (const auto& object : tool().objects()) {
            if (auto area = std::dynamic_pointer_cast<DrawingObjectArea>(object))
                found.push_back(area);
        }
        return found;
    };
    pressTool(DrawingObjectType::area);
    const QPoint corners[] = { { 200, 700 }, { 500, 700 }, { 500, 400 } };
    for (const QPoint& corner : corners)
        QTest::mouseClick(view, Qt::LeftButton, {}, corner);
    ASSERT_EQ(areas().size(), 1u);
    const auto area = areas().front();
    // Three corners are enough to keep the area but do not close it.
    EXPECT_FALSE(area->isClosed());
    EXPECT_EQ(area->points.size(), 3u);
    // The rubber band follows the pointer.
    QTest::mouseMove(view, QPoint(300, 350));
    ASSERT_TRUE(area->tmpPoint);
    EXPECT_EQ(*area->tmpPoint, view->toolPoint(QPoint(300, 350)));
    // A click on the first corner closes it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(202, 698));
    EXPECT_TRUE(area->isClosed());
    EXPECT_EQ(area->points.size(), 3u);
    EXPECT_EQ(highlight->drawing->objects.size(), 1u);

    // Two corners, then another tool: nothing is kept that could not be read back.
    ASSERT_EQ(toolbar->selectedType(), DrawingObjectType::area);
    // The area tool is still active after closing, so this click begins a second area.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 200));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(900, 200));
    EXPECT_EQ(areas().size(), 2u);
    // Changing the tool ends the open area. With two corners it goes from the tool and from the
    // highlight's drawing alike.
    pressTool(DrawingObjectType::rect);
    EXPECT_EQ(areas().size(), 1u);
    EXPECT_EQ(highlight->drawing->objects.size(), 1u);
}

TEST_F(DrawingOverlayTest, freehandPointersAndCaptionsByTheMouse)
{
    // A freehand drag records the points after the first ten units; a shorter one leaves nothing.
    pressTool(DrawingObjectType::freehand);
    // Six and four pixels stay below the ten units, so no stroke may remain.
    drag(QPoint(200, 600), QPoint(206, 604));
    EXPECT_TRUE(tool().objects().empty());
    EXPECT_TRUE(!highlight->drawing || highlight->drawing->objects.empty());
    // Chosen again because the dropped stroke returned the toolbar to the cursor; on an active
    // tool this press would switch it off.
    pressTool(DrawingObjectType::freehand);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 600));
    // The first move already covers 30 pixels, so each of the five moves leaves a point.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(view, QPoint(200 + 30 * step, 600 - 10 * step));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(350, 550));
    ASSERT_EQ(tool().objects().size(), 1u);
    const auto line = std::dynamic_pointer_cast<DrawingObjectFreehand>(tool().objects().front());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->points.size(), 5u);

    // A pointer of the stored arrow kind has its tip at the click; a hot zone is centred on it.
    for (const auto& [kind, below] :
        { std::pair { DrawingObjectPointerType::arrow, 0.0 }, std::pair { DrawingObjectPointerType::hotzone, 30.0 } }) {
        Preferences::set(QString::fromLatin1(Keys::Pointer::DrawingToolPointerTypeV2), rawValue(kind));
        // After the first round the pointer tool is still active, and another press would turn it
        // off.
        if (toolbar->selectedType() != DrawingObjectType::pointer)
            pressTool(DrawingObjectType::pointer);
        // The two clicks are 200 pixels apart, so the second does not hit the first pointer's box
        // of 60.
        const QPoint click(kind == DrawingObjectPointerType::arrow ? 600 : 800, 300);
        QTest::mouseClick(view, Qt::LeftButton, {}, click);
        std::shared_ptr<DrawingObjectPointer> pointer;
        for (const auto& object : tool().objects()) {
            // The kind is checked too, because the pointer of the first round is still on the
            // tool.
            if (auto found = std::dynamic_pointer_cast<DrawingObjectPointer>(object);
                found && found->pointerType() == kind)
                pointer = found;
        }
        ASSERT_TRUE(pointer);
        const QPointF p = view->toolPoint(click);
        const QRectF box = pointer->rectBounds();
        EXPECT_NEAR(box.x(), p.x() - 30, 1e-6);
        EXPECT_NEAR(box.y(), p.y() - below, 1e-6);
        EXPECT_NEAR(box.width(), 60, 1e-6);
    }

    // A double click on a rectangle asks for its caption; cancelling keeps it.
    pressTool(DrawingObjectType::rect);
    // Spans 100 to 300 and 800 to 900, so the double click at (200, 850) falls in its middle.
    drag(QPoint(100, 900), QPoint(300, 800));
    std::shared_ptr<DrawingObjectRect> rect;
    for (const auto& object : tool().objects()) {
        if (auto found = std::dynamic_pointer_cast<DrawingObjectRect>(object))
            rect = found;
    }
    ASSERT_TRUE(rect);
    QString typed = QStringLiteral("10");
    int button = 0;
    // Fills the field before the button is pressed. Text and button are captured by reference, so
    // the second round can change both.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        if (auto* field = alert.findChild<QLineEdit*>())
            field->setText(typed);
        QTimer::singleShot(0, &alert, [&alert, &button] { alert.pressButton(button); });
    });
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(200, 850));
    ASSERT_TRUE(waitUntil([&] { return rect->text() == QStringLiteral("10"); }));
    // This text must not arrive: button 1 cancels, and neither the caption nor the number of edits
    // may change.
    typed = QStringLiteral("lost");
    button = 1;
    const int edits = host->edits;
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(200, 850));
    // There is no change to wait for, so a fixed time is given in which a wrong one would show.
    spinEventLoop(50);
    EXPECT_EQ(rect->text(), QStringLiteral("10"));
    EXPECT_EQ(host->edits, edits);
}

// A call-out made beside a player in the frame lands around the player; a move-player arrow dragged from its
// player puts its ghost where the drag ends, and one only clicked puts it at its box's lower right corner.
TEST_F(DrawingOverlayTest, playerDrawingsLandOnThePlayerAndTheDragPlacesTheGhost)
{
    // A green ground with one block in another colour, so that the search for a player has a
    // single thing to find.
    QImage picture(480, 270, QImage::Format_RGB32);
    picture.fill(QColor(40, 140, 50));
    // A red player 12 × 30 pixels, rows 120-149 from the top.
    for (int y = 120; y < 150; ++y)
        for (int x = 200; x < 212; ++x)
            picture.setPixel(x, y, qRgb(220, 30, 30));
    host->frame = picture;
    // Rows count from the top and fractions from the bottom, so the lower edge after row 149 is 1
    // − 150 / 270, about 0.444.
    const QRectF player(200.0 / 480, 1 - 150.0 / 270, 12.0 / 480, 30.0 / 270);

    pressTool(DrawingObjectType::calloutPlayer);
    // 0.012 of the canvas is 12 points to the right of the player, so the click itself is on the
    // green.
    const QPoint beside = viewPointOfFraction(QPointF(player.right() + 0.012, player.center().y()));
    QTest::mouseClick(view, Qt::LeftButton, {}, beside);
    ASSERT_EQ(tool().objects().size(), 1u);
    const auto callout = std::dynamic_pointer_cast<DrawingObjectCalloutPlayer>(tool().objects().front());
    ASSERT_TRUE(callout);
    // Half a width either side, a quarter of the height above and below.
    EXPECT_NEAR(callout->rect().center().x(), player.center().x(), 0.01);
    // The player is 0.025 wide, so the call-out is about 0.05. Its height is 1.5 × 0.111, about
    // 0.167.
    EXPECT_NEAR(callout->rect().width(), 2 * player.width(), 0.01);
    EXPECT_NEAR(callout->rect().height(), 1.5 * player.height(), 0.02);
    EXPECT_EQ(callout->glowIntensity(), 15);

    tool().deselectAll();
    // From here on there is no picture to search, so the box can only come from the click.
    host->frame.reset();
    pressTool(DrawingObjectType::movePlayer);
    const QPointF from(0.3, 0.3);
    drag(viewPointOfFraction(from), viewPointOfFraction(QPointF(0.6, 0.5)));
    std::shared_ptr<DrawingObjectMovePlayer> arrow;
    for (const auto& object : tool().objects())
        if (auto found = std::dynamic_pointer_cast<DrawingObjectMovePlayer>(object))
            arrow = found;
    ASSERT_TRUE(arrow);
    // No frame: the player's box stands on the click.
    EXPECT_NEAR(arrow->rect().center().x(), from.x(), 0.02);
    // The drag's end sets the ghost, while the player's box above stays at its start.
    EXPECT_NEAR(arrow->movePoint().x(), 0.6, 0.01);
    EXPECT_NEAR(arrow->movePoint().y(), 0.5, 0.01);
    EXPECT_EQ(arrow->effectiveLineType(), DrawingObjectLineType::solid);

    // The arrow's tool stays chosen.
    tool().deselectAll();
    ASSERT_EQ(toolbar->selectedType(), DrawingObjectType::movePlayer);
    // No press on the toolbar before this click, since it would switch the active tool off.
    QTest::mouseClick(view, Qt::LeftButton, {}, viewPointOfFraction(QPointF(0.7, 0.3)));
    std::shared_ptr<DrawingObjectMovePlayer> clicked;
    // The arrow drawn by the drag is still on the tool, so it has to be left out of the search.
    for (const auto& object : tool().objects())
        if (auto found = std::dynamic_pointer_cast<DrawingObjectMovePlayer>(object); found && found != arrow)
            clicked = found;
    ASSERT_TRUE(clicked);
    // Without a drag the ghost still needs a place, so a move point must exist after the click
    // alone.
    ASSERT_TRUE(clicked->hasMovePoint());
    EXPECT_NEAR(clicked->movePoint().x(), clicked->rect().right(), 0.05);
}

// "Track" without a spotlight says so and starts nothing.
TEST_F(DrawingOverlayTest, trackingNeedsASpotlight)
{
    QStringList shown;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        shown << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    // A drawing is present but of another kind, so the refusal depends on the spotlight and not on
    // an empty tool.
    lineOnTool(QPointF(0.1, 0.1), QPointF(0.4, 0.4));
    view->startTracking();
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    // Checked after the message has been shown, so a run begun alongside it would be seen.
    EXPECT_FALSE(view->trackingRun());
}
