// Presentation mode and full screen on a machine with two screens: the program runs under an X server of its own
// with two (see tests/CMakeLists.txt).
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingLayer.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "platform/ImageLayer.h"
#include "project/ProjectWindows.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/DrawingTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/MainVideo.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/PresentationMode.h"
#include "video/ui/PresentationModeViewController.h"
#include "video/ui/Screens.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/VideoViewController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

namespace {

using P = PreferenceIdentifier;

struct TwoScreens : SubVideoWindows {
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the test's X server has two screens";
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::remove(QString::fromLatin1(P::Playback::selectedScreenForFullscreen));
    }
    void TearDown() override
    {
        PresentationMode::shared().exit();
        Preferences::remove(QString::fromLatin1(P::Playback::selectedScreenForFullscreen));
        SubVideoWindows::TearDown();
    }

    SubVideoView* openWindow()
    {
        document->playSelectedHighlights(false);
        if (document->subVideos().empty())
            return nullptr;
        SubVideoWindowController* window = windowOf(*document->subVideos().back());
        window->showWindow();
        SubVideoView* view = window->subVideoView();
        EXPECT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }));
        return view;
    }
    // A highlight of Goal showing `line` and a lens over `lensRect` (twice the size) over its whole span, in a
    // review window presented on the other screen; null when it is not presented.
    SubVideoView* presentLineAndLens(
        std::shared_ptr<DrawingObject> line, const QRectF& lensRect, double blur, double darken)
    {
        auto drawn = tag(goal, 2, 8);
        auto drawing = std::make_shared<AnimatedDrawing>();
        drawing->add(std::move(line), 0, 6);
        auto lens = DrawingObjectZoom::make();
        lens->setRect(lensRect);
        lens->setZoomLevel(2);
        lens->setBlur(blur);
        lens->setDarken(darken);
        lens->finishInitialization();
        drawing->add(lens, 0, 6);
        drawn->setAnimatedDrawingInCurrentAngle(drawing);
        SubVideoView* view = openWindow();
        if (!view)
            return nullptr;
        view->delegate()->presentationModeButton()->click();
        return view->isPresented() ? view : nullptr;
    }
    VideoViewController* mainPane() const
    {
        return dynamic_cast<VideoViewController*>(document->mainVideo()->videoViewController());
    }
    static QStringList captions()
    {
        QStringList shown;
        if (PresentationModeViewController* screen = PresentationMode::shared().viewController())
            for (OverlayTextField* field : screen->overlays())
                if (field->isVisible())
                    shown << field->text();
        return shown;
    }
};

TEST_F(TwoScreens, TheWindowsPictureGoesToTheOtherScreenFollowsItsZoomAndComesBack)
{
    tag(goal, 2, 8)->editComment(QStringLiteral("Early press"));
    SubVideoView* view = openWindow();
    ASSERT_TRUE(view);
    PresentationMode& presentation = PresentationMode::shared();
    QToolButton* button = view->delegate()->presentationModeButton();
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(presentation.isVisible());
    EXPECT_TRUE(view->isPresented());
    EXPECT_TRUE(button->isChecked());
    PresentationModeViewController* screen = presentation.viewController();
    ASSERT_TRUE(screen);
    // Never the primary screen.
    EXPECT_EQ(screen->screen(), QGuiApplication::screens().at(1));
    EXPECT_NE(screen->screen(), QGuiApplication::primaryScreen());

    // The frames the window composes go over as they are: the same pictures, not copies.
    const int before = screen->frameCount();
    view->setPosition(3.2);
    ASSERT_TRUE(waitUntil([&] { return screen->frameCount() > before; })) << "no frame reached the screen";
    ASSERT_TRUE(waitUntil([&] { return screen->frame().cacheKey() == view->customVideoLayer()->image().cacheKey(); }));
    EXPECT_EQ(screen->content(), PresentationModeViewController::Content::video);
    ASSERT_TRUE(waitUntil([&] { return captions().contains(QStringLiteral("Early press")); }))
        << captions().join(QStringLiteral(" | ")).toStdString();
    Preferences::set(QString::fromLatin1(P::Playback::Sub::Presentation::subVideoPresentationShowComment), false);
    presentation.updateOverlayTexts();
    EXPECT_FALSE(captions().contains(QStringLiteral("Early press")));
    Preferences::remove(QString::fromLatin1(P::Playback::Sub::Presentation::subVideoPresentationShowComment));

    // The zoom and the visible part follow.
    view->subVideoPlayerScrollView()->zoomVideoMenuItemClicked(1);
    view->subVideoPlayerScrollView()->zoomVideoMenuItemClicked(1);
    VideoScrollView* shown = screen->mainScrollView();
    EXPECT_DOUBLE_EQ(shown->magnification(), 2.0);
    const QRectF source = view->subVideoPlayerScrollView()->visibleRect();
    const QSizeF sourceContent = view->subVideoPlayerScrollView()->contentSize();
    EXPECT_NEAR(shown->visibleRect().x() / shown->contentSize().width(), source.x() / sourceContent.width(), 0.01);
    EXPECT_NEAR(shown->visibleRect().y() / shown->contentSize().height(), source.y() / sourceContent.height(), 0.01);

    // Off from the window: the screen goes black, presentation mode stays on.
    button->click();
    EXPECT_FALSE(view->isPresented());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(presentation.isVisible());
    EXPECT_EQ(screen->content(), PresentationModeViewController::Content::nothing);
    EXPECT_TRUE(captions().isEmpty());

    // On again, then the screen goes away: presentation mode ends and the window keeps its picture.
    button->click();
    ASSERT_TRUE(view->isPresented());
    presentation.screenParametersChanged(1);
    EXPECT_FALSE(presentation.isVisible());
    EXPECT_FALSE(view->isPresented());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(view->customVideoLayer()->image().isNull());
    presentation.screenParametersChanged(2); // a screen coming back changes nothing
    EXPECT_FALSE(presentation.isVisible());
}

TEST_F(TwoScreens, FullScreenGoesToTheChosenScreenAndSaysOnceWhenItIsMissing)
{
    VideoViewController* pane = mainPane();
    ASSERT_TRUE(pane);
    QScreen* second = QGuiApplication::screens().at(1);
    Screens::setSelected(second);
    EXPECT_EQ(Screens::selected(), second);
    pane->toggleFullscreen();
    ASSERT_TRUE(pane->isInFullScreenMode());
    EXPECT_EQ(pane->window()->screen(), second);
    pane->toggleFullscreen();
    ASSERT_FALSE(pane->isInFullScreenMode());

    // A stored screen that is not connected: the window's own screen, and one message for it.
    Preferences::set(QString::fromLatin1(P::Playback::selectedScreenForFullscreen), QStringLiteral("7"));
    EXPECT_FALSE(Screens::selected());
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    QScreen* own = pane->window()->screen();
    for (int round = 0; round < 2; ++round) {
        pane->toggleFullscreen();
        ASSERT_TRUE(pane->isInFullScreenMode());
        EXPECT_EQ(pane->window()->screen(), own);
        pane->toggleFullscreen();
    }
    ASSERT_TRUE(waitUntil([&] { return answers.shown >= 1; }));
    spinEventLoop(100);
    EXPECT_EQ(answers.shown, 1);
    Screens::setSelected(nullptr);
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(P::Playback::selectedScreenForFullscreen), QStringLiteral("x")),
        QString());
}

TEST_F(TwoScreens, LabelsOfRunningButtonsShowOverTheFullScreenVideo)
{
    const QString scheme = folder.filePath(QStringLiteral("panel.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/panel.Qorlhighlightscheme"), scheme));
    auto* tools = dynamic_cast<ToolView*>(ProjectWindows::shared()->toolPane(*document));
    ASSERT_TRUE(tools);
    tools->addHighlightschemeTab(scheme, false);
    ASSERT_TRUE(waitUntil([&] { return tools->selectedHighlightschemeTool() && tools->selectedHighlightschemeTool()->highlightscheme(); }));
    ToolViewHighlightschemeView* board = tools->selectedHighlightschemeTool();
    std::shared_ptr<HighlightButton> goalButton;
    for (const auto& button : board->highlightscheme()->highlightButtons())
        if (button->name() == QStringLiteral("Goal"))
            goalButton = button;
    ASSERT_TRUE(goalButton);
    VideoViewController* pane = mainPane();
    const QPointF centre = goalButton->rect().center();

    // In the window no label shows; full screen shows the running button's, and the press that ends it removes it.
    document->mainVideo()->showPlaying();
    ASSERT_TRUE(board->pressButtonAt(centre));
    EXPECT_EQ(pane->activeHighlightButtons().size(), 1u);
    EXPECT_TRUE(pane->activeHighlightLabels().empty());
    pane->toggleFullscreen();
    ASSERT_TRUE(pane->isInFullScreenMode());
    ASSERT_EQ(pane->activeHighlightLabels().size(), 1u);
    OverlayTextField* label = pane->activeHighlightLabels().front();
    EXPECT_EQ(label->text(), QStringLiteral("Goal"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_LE(label->geometry().right(), pane->width() - 20);
    EXPECT_EQ(label->geometry().top(), 10);
    ASSERT_TRUE(board->pressButtonAt(centre));
    EXPECT_TRUE(pane->activeHighlightButtons().empty());
    EXPECT_TRUE(pane->activeHighlightLabels().empty());
    document->mainVideo()->showPaused();
    pane->toggleFullscreen();
}

// The rows of a column of the picture where a red drawing covers it (mostly opaque, red).
std::vector<int> redRows(const QImage& picture, int column)
{
    std::vector<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor pixel = picture.pixelColor(column, y);
        if (pixel.alpha() > 128 && pixel.red() > 150 && pixel.green() < 80)
            rows.push_back(y);
    }
    return rows;
}

TEST_F(TwoScreens, TheScreenReplaysACopyOfTheItemsDrawingsAtItsOwnSize)
{
    auto drawn = tag(goal, 2, 8);
    tag(shot, 10, 14); // without drawings
    // A horizontal red line across the middle of the upper half, shown over the whole item.
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->add(DrawingObjectLine::make(QColor(Qt::red), 1, 0.01, false, false, DrawingObjectLineArrowType::none,
                     QPointF(0.2, 0.25), QPointF(0.8, 0.25), std::nullopt, DrawingObjectLineType::solid, std::nullopt),
        0, 6);
    drawn->setAnimatedDrawingInCurrentAngle(drawing);
    SubVideoView* view = openWindow();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->highlights().size(), 2u);
    const auto windowDrawing = view->highlights()[0]->animatedDrawing();
    ASSERT_TRUE(windowDrawing);
    PresentationMode& presentation = PresentationMode::shared();
    view->delegate()->presentationModeButton()->click();
    ASSERT_TRUE(view->isPresented());
    PresentationModeViewController* screen = presentation.viewController();
    ASSERT_TRUE(screen);
    const auto tool = presentation.presentationDrawingTool();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(seekIntoEntry(view, 0, 1));

    // Drawn for the screen: the canvas fitted into the screen with the window's proportions, not the window's
    // picture enlarged.
    ASSERT_TRUE(waitUntil([&] { return !screen->overlay().isNull(); })) << "no drawings reached the screen";
    const QSizeF canvas = view->presentedCanvasSize();
    const QSize expected
        = rectWithAspectRatioInsideRect(canvas, QRectF(QPointF(), QSizeF(screen->size()))).size().toSize();
    EXPECT_EQ(screen->overlay().size(), expected);
    EXPECT_NE(screen->overlay().size(), view->size()) << "the window's picture";
    // Paused, the line's entry animation still runs to its end.
    EXPECT_TRUE(waitUntil([&] { return !redRows(screen->overlay(), screen->overlay().width() * 78 / 100).empty(); }))
        << "the line is missing at its end";
    // Taken again, the drawings show at once, without their entry animation.
    presentation.setNeedsOverlayUpdate();
    const QImage overlay = screen->overlay();
    EXPECT_FALSE(redRows(overlay, overlay.width() * 78 / 100).empty());
    const std::vector<int> rows = redRows(overlay, overlay.width() / 2);
    ASSERT_FALSE(rows.empty());
    // A quarter of the canvas from its bottom (the drawings' y goes up), as thick as the line is at this size.
    const double middle = (rows.front() + rows.back()) / 2.0;
    EXPECT_NEAR(middle / overlay.height(), 0.75, 0.02);
    // Where the window shows it on its canvas.
    DrawingView* window = view->drawingView();
    ASSERT_TRUE(window);
    const QImage windowPicture = window->grab().toImage();
    const QRectF windowCanvas = window->videoRect();
    const double canvasTop = window->height() - windowCanvas.bottom();
    const std::vector<int> windowRows = redRows(windowPicture, int(windowCanvas.center().x()));
    ASSERT_FALSE(windowRows.empty());
    EXPECT_NEAR(((windowRows.front() + windowRows.back()) / 2.0 - canvasTop) / windowCanvas.height(),
        middle / overlay.height(), 0.02);
    EXPECT_LE(rows.back() - rows.front() + 1, int(0.01 * overlay.height() * 2) + 3);
    EXPECT_TRUE(redRows(overlay, overlay.width() / 10).empty()) << "nothing left of the line's start";

    // A still drawing is not painted again for each frame.
    const int framesBefore = screen->frameCount();
    ASSERT_TRUE(seekIntoEntry(view, 0, 2));
    ASSERT_TRUE(waitUntil([&] { return screen->frameCount() > framesBefore; }));
    EXPECT_EQ(screen->overlay().cacheKey(), overlay.cacheKey());

    // A private copy: editing the window's drawing leaves the screen's until it is taken again.
    ASSERT_TRUE(tool->presentationAnimatedDrawing);
    EXPECT_NE(tool->presentationAnimatedDrawing, windowDrawing);
    ASSERT_EQ(tool->presentationAnimatedDrawing->objects.size(), 1u);
    EXPECT_NE(tool->presentationAnimatedDrawing->objects[0]->objects[0], windowDrawing->objects[0]->objects[0]);
    windowDrawing->add(testLine(QPointF(0.2, 0.75), QPointF(0.8, 0.75)), 0, 6);
    EXPECT_EQ(tool->presentationAnimatedDrawing->objects.size(), 1u);
    presentation.setNeedsOverlayUpdate();
    ASSERT_EQ(tool->presentationAnimatedDrawing->objects.size(), 2u);
    EXPECT_EQ(tool->objects().size(), 2u);

    // Another item without drawings: none shown, the filters back to 0.
    presentation.applyFilters(0.01, -1);
    EXPECT_NEAR(tool->layerUnder()->blurRadius, 0.01 * tool->canvasWidth(), 1e-9);
    ASSERT_TRUE(seekIntoEntry(view, 1, 1));
    ASSERT_TRUE(waitUntil([&] { return !tool->presentationAnimatedDrawing && screen->overlay().isNull(); }));
    EXPECT_TRUE(tool->objects().empty());
    for (const auto& layer : { tool->layerUnder(), tool->layerAbove() }) {
        EXPECT_EQ(layer->blurRadius, 0);
        EXPECT_EQ(layer->exposure, 0);
    }
    // Back to the drawn item: its drawings replace the nothing.
    ASSERT_TRUE(seekIntoEntry(view, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return tool->presentationAnimatedDrawing && !screen->overlay().isNull(); }));
    EXPECT_EQ(tool->presentationAnimatedDrawing->objects.size(), 2u);

    // Each presentation has a tool of its own, gone when it ends.
    const std::weak_ptr<DrawingTool> first = tool;
    presentation.exit();
    EXPECT_FALSE(presentation.presentationDrawingTool());
    ASSERT_TRUE(presentation.enter());
    EXPECT_TRUE(presentation.presentationDrawingTool());
    EXPECT_NE(presentation.presentationDrawingTool(), first.lock());
}

// A lens beside a line: the screen's drawings are blurred as wide a share of its canvas and darkened as much as the
// window's, though the screen draws them at another size.
TEST_F(TwoScreens, ALensBlursAndDarkensTheScreensDrawingsAsTheWindows)
{
    SubVideoView* view
        = presentLineAndLens(testLine(QPointF(0.1, 0.25), QPointF(0.4, 0.25)), QRectF(0.55, 0.4, 0.3, 0.3), 0.2, 0.2);
    ASSERT_TRUE(view);
    PresentationMode& presentation = PresentationMode::shared();
    const auto screenTool = presentation.presentationDrawingTool();
    ASSERT_TRUE(screenTool);
    ASSERT_TRUE(seekIntoEntry(view, 0, 1));
    const auto windowTool = view->drawingView()->drawingTool();
    ASSERT_TRUE(waitUntil([&] { return windowTool->layerUnder()->blurRadius > 0 && screenTool->layerUnder()->blurRadius > 0; }))
        << "the window's and the screen's drawings blurred";
    ASSERT_NE(screenTool->canvasWidth(), windowTool->canvasWidth());
    for (const auto& [screen, window] : { std::pair { screenTool->layerUnder(), windowTool->layerUnder() },
             std::pair { screenTool->layerAbove(), windowTool->layerAbove() } }) {
        EXPECT_NEAR(screen->blurRadius / screenTool->canvasWidth(), window->blurRadius / windowTool->canvasWidth(), 1e-9);
        EXPECT_NEAR(screen->exposure, window->exposure, 1e-9);
        EXPECT_LT(screen->exposure, 0);
    }
    presentation.exit();
}

// The review window of a green pitch with a white player in the middle, whose field colours are known.
struct TwoScreensOnAField : TwoScreens {
    QString angleVideo(int) const override
    {
        return MediaFixtures::generated(QStringLiteral("pitch-player-640x360-16s.mp4"),
            { "-f", "lavfi", "-i",
                "color=c=0x288c32:s=640x360:r=25:d=16,drawbox=x=270:y=130:w=100:h=100:color=white:t=fill", "-c:v",
                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    }
    void SetUp() override
    {
        TwoScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& angle : document->projectAngles().angles()->items) {
            auto colours = std::make_shared<AngleVideoFieldColor>();
            colours->items = { { 0.0, { QColor(40, 140, 50) } } };
            angle->videos().front()->fieldColor = colours;
            angle->detectFieldColorsAsync();
            ASSERT_TRUE(waitUntil([&] { return !angle->colorCubes().empty(); }));
        }
    }
};

// A line under the players across the white player, beside a lens that darkens the picture: the screen lays the
// window's players, darkened as its picture, over its own drawings, so the line shows on the field and not over
// the player there as in the window.
TEST_F(TwoScreensOnAField, ThePlayersLieOverTheScreensDrawingsAsOverTheWindows)
{
    SubVideoView* view = presentLineAndLens(
        DrawingObjectLine::make(QColor(Qt::red), 1, 0.01, false, false, DrawingObjectLineArrowType::none,
            QPointF(0.1, 0.5), QPointF(0.9, 0.5), std::nullopt, DrawingObjectLineType::solid, std::nullopt),
        QRectF(0.02, 0.02, 0.2, 0.2), 0, 0.2);
    ASSERT_TRUE(view);
    PresentationMode& presentation = PresentationMode::shared();
    PresentationModeViewController* screen = presentation.viewController();
    ASSERT_TRUE(screen);
    const auto screenPlayers
        = std::dynamic_pointer_cast<ImageLayer>(presentation.presentationDrawingTool()->playerMaskLayer());
    ASSERT_TRUE(screenPlayers);
    ASSERT_TRUE(seekIntoEntry(view, 0, 1));

    // The window's players, darkened with its picture, are the screen's.
    const ImageLayer& windowPlayers = *view->customVideoLayerOverlay();
    ASSERT_TRUE(waitUntil([&] {
        return !windowPlayers.hidden && !screenPlayers->hidden
            && screenPlayers->contents.cacheKey() == windowPlayers.contents.cacheKey();
    })) << "the screen shows the window's players";
    const QImage& keyed = windowPlayers.contents;
    const QColor player = keyed.pixelColor(keyed.width() / 2, keyed.height() / 2);
    EXPECT_GT(player.alpha(), 250);
    EXPECT_LT(player.red(), 235) << "darkened with the picture around the lens";
    EXPECT_LT(keyed.pixelColor(keyed.width() / 10, keyed.height() / 4).alpha(), 20) << "the field";

    // On the screen's drawings: the line on the field, the player over it in the middle.
    ASSERT_TRUE(waitUntil([&] { return !redRows(screen->overlay(), screen->overlay().width() / 5).empty(); }))
        << "the line shows on the field";
    const QImage overlay = screen->overlay();
    EXPECT_TRUE(redRows(overlay, overlay.width() / 2).empty()) << "the player lies over the line";
    const std::vector<int> rows = redRows(overlay, overlay.width() / 5);
    const QColor over = overlay.pixelColor(overlay.width() / 2, rows[rows.size() / 2]);
    EXPECT_GT(over.alpha(), 250);
    EXPECT_GT(over.green(), 150) << "the player's white";
    presentation.exit();
}

} // namespace

namespace {

// Window ▸ Presentation Mode of the project window presents the review window, as the window's own button does.
TEST_F(TwoScreens, TheWindowMenusPresentationModePresentsTheReviewWindow)
{
    tag(goal, 2, 8);
    SubVideoView* view = openWindow();
    ASSERT_TRUE(view);
    QAction* item = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QMenu* menu = window->findChild<QMenu*>(QStringLiteral("windowMenu"))) {
            emit menu->aboutToShow();
            item = menu->findChild<QAction*>(QStringLiteral("togglePresentationMode"));
            if (!item)
                for (QAction* action : menu->actions())
                    if (action->objectName() == QStringLiteral("togglePresentationMode"))
                        item = action;
        }
    ASSERT_TRUE(item);
    item->trigger();
    PresentationMode& presentation = PresentationMode::shared();
    ASSERT_TRUE(presentation.isVisible());
    EXPECT_TRUE(view->isPresented());
    EXPECT_TRUE(view->delegate()->presentationModeButton()->isChecked());
    EXPECT_TRUE(item->isChecked());
    ASSERT_TRUE(waitUntil([&] { return presentation.viewController()->content() == PresentationModeViewController::Content::video; }));
    item->trigger();
    EXPECT_FALSE(presentation.isVisible());
    EXPECT_FALSE(item->isChecked());
}

} // namespace
