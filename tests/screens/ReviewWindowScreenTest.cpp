// The review window of a playlist item of a two-angle project (a 1920 × 1080 main angle with a green field, a
// 1280 × 720 second angle) on a 1366 × 768 screen with a window manager, judged by the window's own picture (the
// video layer and the drawings over it, as the X server shows them): a zoom lens drawn with the tool on the keyed
// field looks as the export of the item shows it, drawings still pass under the players beside it, undo and redo
// from either window leave the stored drawings and the captions on screen as stored, a click on the position bar
// after the item's end takes the picture there, and the arrows step or nudge after a drawing.
// QUORLANE_SCREENSHOTS=FOLDER keeps the lens's pictures, the window's and the export's. The program runs under an X
// server of its own and starts openbox on it (see tests/CMakeLists.txt).

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "export/ExportRow.h"
#include "export/ui/ExportPanels.h"
#include "export/ui/ExportWindowController.h"
#include "platform/ImageLayer.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "services/ui/CallbackPopUpButton.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/ExportPanelShown.h"
#include "tests/media/FlashAndBeep.h"
#include "tests/screens/WindowManager.h"
#include "timeline/EventProtocol.h"
#include "timeline/ui/EditEventsWindowController.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/ui/OverlayTextField.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using P = PreferenceIdentifier;

WindowManager* windowManager = static_cast<WindowManager*>(::testing::AddGlobalTestEnvironment(new WindowManager));

// A detailed picture, so that blur, darkening and enlargement show.
QString detailed16s()
{
    return MediaFixtures::generated(QStringLiteral("testsrc2-1280x720-16s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// The main angle: a green field in full HD with a moving test card in the middle (the detail a lens enlarges and
// the blur softens), pitch lines, and two players that are not field-coloured.
const QColor fieldGreen(40, 140, 50);
// The tall white player, in fractions of the picture from its top left.
const QRectF whitePlayer(1600 / 1920.0, 560 / 1080.0, 180 / 1920.0, 360 / 1080.0);
QString field1080p16s()
{
    return MediaFixtures::generated(QStringLiteral("field-players-1920x1080-16s.mp4"),
        { "-f", "lavfi", "-i", "color=c=0x288c32:s=1920x1080:r=25:d=16", "-f", "lavfi", "-i",
            "testsrc2=s=960x540:r=25:d=16", "-filter_complex",
            "[0][1]overlay=x=480:y=270,drawgrid=w=480:h=360:t=4:c=white,"
            "drawbox=x=1600:y=560:w=180:h=360:color=white:t=fill,drawbox=x=160:y=700:w=120:h=240:color=0xc02828:t=fill",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

// The decoded picture `at` seconds into `file`, scaled to `size`.
QImage frameOf(const QString& file, double at, const QSize& size)
{
    QByteArray pixels;
    flashandbeep::run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(at, 'f', 3),
            QStringLiteral("-i"), file, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("scale=%1:%2:flags=area").arg(size.width()).arg(size.height()), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-") },
        &pixels);
    if (pixels.size() < qsizetype(size.width()) * size.height() * 3)
        return {};
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(picture.scanLine(y), pixels.constData() + qsizetype(y) * size.width() * 3, size_t(size.width()) * 3);
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The mean difference of the colour channels (0-255) over the pixels `counted` takes.
template <class Counted> double meanDifference(const QImage& a, const QImage& b, Counted counted)
{
    double sum = 0;
    qint64 pixels = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (!counted(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++pixels;
        }
    return pixels ? sum / (3.0 * double(pixels)) : 255;
}

// With QUORLANE_SCREENSHOTS=FOLDER, the pictures compared are kept there.
void keepPictures(std::initializer_list<std::pair<const char*, const QImage*>> pictures)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    for (const auto& [name, picture] : pictures)
        picture->save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

bool orange(const QColor& pixel)
{
    return pixel.red() > 200 && pixel.green() > 90 && pixel.green() < 170 && pixel.blue() < 60;
}

struct ReviewWindowScreen : SubVideoWindows {
    std::shared_ptr<Playlist> list;
    std::unique_ptr<ToolViewPlaylistViewController> tab;
    std::shared_ptr<PlaylistHighlight> corner, freeKick;
    SubVideoWindowController* controller = nullptr;
    SubVideoView* view = nullptr;
    DrawingView* overlay = nullptr;
    DrawingToolMainToolbar* toolbar = nullptr;
    std::shared_ptr<DrawingTool> tool;

    QString angleVideo(int index) const override { return index == 0 ? field1080p16s() : detailed16s(); }
    void SetUp() override
    {
        if (!windowManager->running())
            GTEST_SKIP() << "openbox is not installed";
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::set(QString::fromLatin1(P::DrawingTool::DrawingToolCleanOnPlay), false);
        Preferences::set(QString::fromLatin1(P::Playback::Sub::showNavigatorSubVideo), false);
        list = document->createPlaylist(QStringLiteral("Set pieces"));
        ASSERT_TRUE(list);
        corner = listed(QStringLiteral("Corner"), 2, 8);
        freeKick = listed(QStringLiteral("Free kick"), 9, 12);
        tab = std::make_unique<ToolViewPlaylistViewController>();
        tab->resize(400, 300);
        tab->loadViewIfNeeded();
        document->undoManager()->removeAllActions();
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        if (ExportWindowController* queue = ExportWindowController::shared())
            queue->removeFinished();
        tab.reset();
        SubVideoWindows::TearDown();
    }

    // The main angle's field colours as the field-colour wizard keeps them, and its keying cubes made from them.
    std::shared_ptr<Angle> giveTheFieldItsColours()
    {
        const auto angle = document->projectAngles().angles()->items.front();
        auto colours = std::make_shared<AngleVideoFieldColor>();
        colours->items = { { 0.0, { fieldGreen } } };
        angle->videos().front()->fieldColor = colours;
        angle->detectFieldColorsAsync();
        EXPECT_TRUE(waitUntil([&] { return !angle->colorCubes().empty(); }));
        return angle;
    }

    std::shared_ptr<PlaylistHighlight> listed(const QString& name, double start, double end)
    {
        return appendPlaylistItem(*document, *list, name, start, end);
    }

    // The item played from the playlist tab in a review window, shown, active and paused `offset` seconds in.
    void open(const std::shared_ptr<PlaylistHighlight>& item, double offset)
    {
        tab->setPlaylist(list);
        tab->reloadNow();
        PlaylistOutlineView& outline = *tab->outlineView();
        outline.clearSelection();
        outline.selectionModel()->select(
            outline.outlineModel()->indexOf(item.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tab->playItems();
        ASSERT_FALSE(document->subVideos().empty());
        controller = windowOf(*document->subVideos().back());
        ASSERT_TRUE(controller);
        controller->showWindow();
        controller->window()->resize(960, 640);
        view = controller->subVideoView();
        overlay = view->drawingView();
        toolbar = controller->subVideoViewController()->drawingToolMainToolbar();
        ASSERT_TRUE(overlay && toolbar);
        tool = overlay->drawingTool();
        ASSERT_TRUE(waitUntil([&] { return overlay->isVisible() && view->currentHighlight() && view->playerReadyToPlay(); },
            20000));
        activate();
        ASSERT_NO_FATAL_FAILURE(showAt(offset));
    }
    // The item paused `offset` seconds in.
    void showAt(double offset)
    {
        view->setPosition(view->currentHighlight()->start() + offset);
        ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - offset) < 0.02; }, 10000));
        spinEventLoop(300);
    }
    void activate()
    {
        QWidget* shown = controller->window();
        shown->activateWindow();
        QApplication::setActiveWindow(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    }

    // Where the window's keys go, as a key pressed on the keyboard does.
    QWidget* focused() const
    {
        QWidget* widget = QApplication::focusWidget();
        return widget && widget->window() == controller->window() ? widget : controller->window();
    }

    // The drawing helpers of the review window opened here.
    DrawingWindow drawing() const
    {
        DrawingWindow window;
        window.document = document;
        window.windowController = controller;
        window.view = view;
        window.overlay = overlay;
        window.toolbar = toolbar;
        return window;
    }
    void useTool(DrawingObjectType kind) const { drawing().useTool(kind); }
    QPoint at(double x, double y) const { return drawing().at(x, y); }
    void drag(const QPoint& from, const QPoint& to) const { drawing().drag(from, to); }
    // A rectangle drawn with the tool, left unselected; its area in the overlay.
    QRect drawRectangle(QPointF from, QPointF to)
    {
        useTool(DrawingObjectType::rect);
        drag(at(from.x(), from.y()), at(to.x(), to.y()));
        useTool(DrawingObjectType::none);
        tool->deselectAll();
        return QRect(at(from.x(), from.y()), at(to.x(), to.y())).normalized();
    }

    // The picture the X server shows of the review window, cut to the video's canvas.
    QImage shownCanvas(int settleMs = 600)
    {
        // What the window painted by itself: nothing here asks it to paint again.
        spinEventLoop(settleMs);
        const QImage whole = QGuiApplication::primaryScreen()->grabWindow(controller->window()->winId()).toImage();
        const QRect canvas = overlay->videoRect().toAlignedRect();
        const QPoint corner = overlay->mapTo(controller->window(), QPoint(canvas.x(), overlay->height() - canvas.bottom() - 1));
        return whole.copy(QRect(corner, canvas.size())).convertToFormat(QImage::Format_RGB32);
    }
    // Where the window's own controls lie over the picture (the warning, the angle dots), which no export has, in
    // the coordinates of `shownCanvas`.
    QRegion controlsOverPicture() const
    {
        const QRect canvas = overlay->videoRect().toAlignedRect();
        const QPoint origin = overlay->mapToGlobal(QPoint(canvas.x(), overlay->height() - canvas.bottom() - 1));
        QRegion controls;
        for (QWidget* widget : controller->window()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget == overlay || widget->isAncestorOf(overlay)
                || widget->width() * widget->height() * 4 > canvas.width() * canvas.height())
                continue;
            controls += QRect(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size()).adjusted(-2, -2, 2, 2);
        }
        return controls;
    }
    // The overlay's point `p` in the picture `shownCanvas` gives.
    QPoint inCanvas(const QPoint& p) const
    {
        const QRect canvas = overlay->videoRect().toAlignedRect();
        return QPoint(p.x() - canvas.x(), p.y() - (overlay->height() - canvas.bottom() - 1));
    }

    // The stored drawings' identities of the item's current angle, and those the window lists.
    std::set<QUuid> stored() const
    {
        std::set<QUuid> ids;
        if (const auto drawing = corner->animatedDrawingInCurrentAngle())
            for (const auto& owner : drawing->objects)
                for (const auto& keyframe : owner->objects)
                    ids.insert(keyframe->uniqueID);
        return ids;
    }
    std::set<QUuid> listedInWindow() const
    {
        std::set<QUuid> ids;
        for (const auto& object : tool->objects())
            ids.insert(object->uniqueID);
        return ids;
    }
    // Whether the window's picture shows the stroke of each rectangle.
    bool showsRectangles(const std::vector<QRect>& drawn)
    {
        const QImage picture = shownCanvas();
        for (const QRect& rect : drawn) {
            int strokes = 0;
            const QRect around(inCanvas(rect.topLeft()) - QPoint(6, 6), inCanvas(rect.bottomRight()) + QPoint(6, 6));
            for (int y = std::max(0, around.top()); y <= std::min(picture.height() - 1, around.bottom()); ++y)
                for (int x = std::max(0, around.left()); x <= std::min(picture.width() - 1, around.right()); ++x)
                    strokes += orange(picture.pixelColor(x, y));
            if (strokes < rect.width())
                return false;
        }
        return true;
    }

    // The review window's File ▸ Export video… of its item, with its drawings and without the overlay texts, in
    // HD 720 into `file`; waits for the export to end.
    bool exportItem(const QString& file)
    {
        const auto before = ExportWindowController::shared() ? ExportWindowController::shared()->rows().size() : 0;
        QAction* command = controller->window()->findChild<QAction*>(QStringLiteral("exportVideo"));
        if (!command)
            return false;
        command->trigger();
        QFileDialog* panel = nullptr;
        if (!waitUntil([&] { return (panel = shownExportPanel()) != nullptr; }))
            return false;
        auto* quality = panel->findChild<CallbackPopUpButton*>(QStringLiteral("exportQuality"));
        quality->setCurrentIndex(quality->findText(QStringLiteral("HD 720")));
        if (quality->callback)
            quality->callback(*quality);
        panel->findChild<QCheckBox*>(QStringLiteral("exportWithDrawings"))->setChecked(true);
        panel->findChild<QCheckBox*>(QStringLiteral("exportWithOverlay"))->setChecked(false);
        panel->findChild<QCheckBox*>(QStringLiteral("exportWithAudio"))->setChecked(false);
        panel->selectFile(file);
        QMetaObject::invokeMethod(panel, "accept");
        if (!waitUntil([&] {
                return ExportWindowController::shared() && ExportWindowController::shared()->rows().size() > before;
            }))
            return false;
        const auto row = ExportWindowController::shared()->rows().back();
        const bool exported = waitUntil([&] { return row->done; }, 120000) && !row->error && QFileInfo(file).size() > 0;
        // The queue window goes, and the review window is in front again.
        ExportWindowController::shared()->close();
        activate();
        return exported;
    }
};

} // namespace

// A lens drawn with the tool (its defaults: an oval, twice the size, the picture around it darkened and blurred) on
// the keyed field of the main angle, with the shipped preferences (the field overlay on): alone and beside two
// rectangles, paused and playing, the window's picture is the export's at the same time, but for the lens's rim;
// a rectangle drawn across a player lies under the player in both, while its stroke shows on the field.
TEST_F(ReviewWindowScreen, ALensDrawnWithTheToolLooksAsTheExportShowsIt)
{
    for (const char* key : { P::DrawingTool::Zoom::DrawingToolZoomLevelV2, P::DrawingTool::Zoom::DrawingToolZoomShapeV2,
             P::DrawingTool::Zoom::DrawingToolZoomDarkenV2, P::DrawingTool::Zoom::DrawingToolZoomBlurV2,
             P::Playback::enableDrawingToolFieldOverlay })
        Preferences::remove(QString::fromLatin1(key));
    ASSERT_TRUE(Preferences::getBool(P::Playback::enableDrawingToolFieldOverlay, false))
        << "the field overlay is on as shipped";
    const std::shared_ptr<Angle> main = giveTheFieldItsColours();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(open(corner, 1));
    // The item shows one angle of the two, the main one, whose field colours the window keys the picture with.
    const auto layout = view->currentHighlight()->angleLayout();
    ASSERT_TRUE(layout && layout->positions.size() == 1);
    ASSERT_EQ(layout->positions.front().angle.lock(), main);
    ASSERT_TRUE(waitUntil([&] { return view->drawingUnderAvailable().has_value(); }));
    EXPECT_TRUE(view->fieldColoursKnown());
    EXPECT_TRUE(*view->drawingUnderAvailable());
    EXPECT_FALSE(controller->subVideoViewController()->fieldColourWarningView()->isVisible());
    const QImage plain = shownCanvas();

    // Drawn a second in and judged later, once the export has drawn them in (the window shows a drawing made while
    // paused at once).
    const double judgedAt = 2;
    const std::shared_ptr<DrawingObjectZoom> lens = drawing().clickLens(0.5, 0.5);
    ASSERT_TRUE(lens);
    ASSERT_NO_FATAL_FAILURE(showAt(judgedAt));
    EXPECT_EQ(lens->zoomLevel(), 2);
    EXPECT_EQ(int(lens->zoomShape()), 0);
    EXPECT_GT(lens->blur(), 0);
    EXPECT_GT(lens->darken(), 0);
    // The players' layer is shown: the field cut out of the picture, the players kept.
    const ImageLayer& players = *view->customVideoLayerOverlay();
    ASSERT_TRUE(waitUntil([&] { return !players.hidden && !players.contents.isNull(); }));
    const QImage& keyed = players.contents;
    EXPECT_LT(keyed.pixelColor(int(0.05 * keyed.width()), int(0.05 * keyed.height())).alpha(), 20) << "the field";
    EXPECT_GT(
        keyed.pixelColor(int(whitePlayer.center().x() * keyed.width()), int(whitePlayer.center().y() * keyed.height()))
            .alpha(),
        235)
        << "a player";
    const QImage lensed = shownCanvas();

    // Everything but a band around the lens's rim is compared.
    const QRectF box = lens->rectBounds();
    const double canvasHeight = overlay->videoRect().height();
    const QPointF centre(box.center().x(), canvasHeight - box.center().y());
    const double band = lens->lineWidth() * overlay->videoRect().width() + 6;
    const QRegion controls = controlsOverPicture();
    const auto offRim = [&](int x, int y) {
        if (controls.contains(QPoint(x, y)))
            return false;
        const double dx = (x + 0.5 - centre.x()) / (box.width() / 2);
        const double dy = (y + 0.5 - centre.y()) / (box.height() / 2);
        const double distance = std::abs(std::sqrt(dx * dx + dy * dy) - 1) * std::min(box.width(), box.height()) / 2;
        return distance > band;
    };
    const auto outside = [&](int x, int y) {
        const double dx = (x + 0.5 - centre.x()) / (box.width() / 2);
        const double dy = (y + 0.5 - centre.y()) / (box.height() / 2);
        return offRim(x, y) && dx * dx + dy * dy > 1;
    };
    const auto inside = [&](int x, int y) {
        const double dx = (x + 0.5 - centre.x()) / (box.width() / 2);
        const double dy = (y + 0.5 - centre.y()) / (box.height() / 2);
        return offRim(x, y) && dx * dx + dy * dy < 1;
    };

    const QString alone = folder.filePath(QStringLiteral("lens.mp4"));
    ASSERT_TRUE(exportItem(alone));
    const QImage exported = frameOf(alone, tool->currentTime, lensed.size());
    keepPictures({ { "lens-window", &lensed }, { "lens-export", &exported } });
    ASSERT_FALSE(exported.isNull());
    const double tolerance = 6;
    // The export differs from the plain picture: the lens shows there, and the picture around it is darker.
    ASSERT_GT(meanDifference(plain, exported, outside), 2 * tolerance) << "the export darkens and blurs";
    ASSERT_GT(meanDifference(plain, exported, inside), 2 * tolerance) << "the export enlarges";
    EXPECT_LT(meanDifference(lensed, exported, offRim), tolerance) << "paused, the lens alone";
    EXPECT_LT(meanDifference(lensed, exported, inside), tolerance) << "paused, inside the lens";

    // Two rectangles away from the lens: one on the field, one across the white player.
    ASSERT_NO_FATAL_FAILURE(showAt(1));
    drawRectangle(QPointF(0.05, 0.6), QPointF(0.2, 0.9));
    const QRect across = drawRectangle(QPointF(0.79, 0.25), QPointF(0.88, 0.4));
    ASSERT_NO_FATAL_FAILURE(showAt(judgedAt));
    const QImage withOthers = shownCanvas();
    const QString beside = folder.filePath(QStringLiteral("lens-and-drawings.mp4"));
    ASSERT_TRUE(exportItem(beside));
    const QImage exportedBeside = frameOf(beside, tool->currentTime, withOthers.size());
    keepPictures({ { "lens-and-drawings-window", &withOthers }, { "lens-and-drawings-export", &exportedBeside } });
    EXPECT_LT(meanDifference(withOthers, exportedBeside, offRim), tolerance) << "paused, with other drawings";

    // The stroke across the player: seen on the field to its left, not on the player, in the window as in the
    // export. The margin is the blur's reach and the stroke's width.
    const double canvasWidth = overlay->videoRect().width();
    const int margin = int(std::ceil(lens->blur() * 100 / 1920 * canvasWidth)) + 6;
    const QRect player = QRectF(whitePlayer.x() * canvasWidth, whitePlayer.y() * canvasHeight,
        whitePlayer.width() * canvasWidth, whitePlayer.height() * canvasHeight)
                             .toAlignedRect()
                             .adjusted(margin, margin, -margin, -margin);
    const QRect shownAcross(inCanvas(across.topLeft()), inCanvas(across.bottomRight()));
    const QRect onField(shownAcross.left() - margin, shownAcross.top(), 2 * margin, shownAcross.height());
    ASSERT_FALSE(player.intersected(shownAcross).isEmpty());
    const auto inPlayer = [&](int x, int y) { return player.contains(x, y); };
    const auto besidePlayer = [&](int x, int y) { return onField.contains(x, y); };
    for (const auto& [name, before, after] :
        { std::tuple { "window", &lensed, &withOthers }, std::tuple { "export", &exported, &exportedBeside } }) {
        SCOPED_TRACE(name);
        EXPECT_LT(meanDifference(*before, *after, inPlayer), 1.5) << "the rectangle lies under the player";
        EXPECT_GT(meanDifference(*before, *after, besidePlayer), 4) << "the rectangle shows on the field";
    }

    // Playing: each picture shown is the export's at its time. The picture on screen may be a few frames behind the
    // play head on a busy machine: the export's pictures of the half second before count too.
    QTest::mouseClick(controller->videoControls()->playPauseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() != 0; }, 10000));
    int judged = 0;
    for (int round = 0; round < 3 && view->player()->rate() != 0 && tool->currentTime < 4.5; ++round) {
        spinEventLoop(300);
        // The picture on screen now and the play head's time then (no event runs in between).
        const double shownAt = tool->currentTime;
        if (shownAt > 4.5 || view->player()->rate() == 0)
            break; // near the item's end the next entry may follow
        const QImage playing = shownCanvas(0);
        double closest = 255;
        for (double back = 0; back <= 0.5; back += 0.04) {
            const QImage expected = frameOf(beside, std::max(0.0, shownAt - back), playing.size());
            const double difference = meanDifference(playing, expected, offRim);
            if (difference < closest)
                keepPictures({ { "lens-playing-window", &playing }, { "lens-playing-export", &expected } });
            closest = std::min(closest, difference);
        }
        EXPECT_LT(closest, tolerance) << "playing at " << shownAt;
        ++judged;
    }
    EXPECT_GT(judged, 0);
}

// Two rectangles on a paused item trimmed before; a playlist reorder in the project window; then undo and redo from
// the review window's keys and the project window's Edit menu: each step once, Redo restores what Undo took back,
// and after each the window's picture shows the two stored rectangles.
TEST_F(ReviewWindowScreen, UndoAndRedoFromEitherWindowKeepTheStoredDrawingsOnScreen)
{
    // The trim: the start a second earlier.
    ASSERT_NO_FATAL_FAILURE(trimStartASecondEarlier(*document, corner));
    ASSERT_NEAR(corner->start(), 1, 1e-3);
    UndoManager& undo = *document->undoManager();
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Resize highlight"));

    ASSERT_NO_FATAL_FAILURE(open(corner, 1));
    std::vector<QRect> drawn { drawRectangle(QPointF(0.1, 0.2), QPointF(0.35, 0.45)),
        drawRectangle(QPointF(0.55, 0.5), QPointF(0.85, 0.8)) };
    ASSERT_EQ(stored().size(), 2u);
    ASSERT_TRUE(showsRectangles(drawn));

    // The reorder, as a drop in the project window's playlist makes it.
    freeKick->move(nullptr, 0);
    ASSERT_EQ(list->highlights().front(), freeKick);
    spinEventLoop(50);
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Move highlight"));

    QWidget* project = document->windowForSheet();
    ASSERT_TRUE(project);
    QAction* editUndo = nullptr;
    QAction* editRedo = nullptr;
    for (QAction* action : project->findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("undo") && !action->shortcut().isEmpty())
            editUndo = action;
        if (action->objectName() == QLatin1String("redo") && !action->shortcut().isEmpty())
            editRedo = action;
    }
    ASSERT_TRUE(editUndo && editRedo);
    const auto press = [&](QKeySequence::StandardKey key) {
        activate();
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(focused(), combination.key(), combination.keyboardModifiers());
        spinEventLoop(100);
    };
    const auto menu = [&](QAction* action) {
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        spinEventLoop(100);
    };
    const auto check = [&](const char* step, const QString& undoTitle, const QString& redoTitle, double start) {
        SCOPED_TRACE(step);
        spinEventLoop(200);
        EXPECT_EQ(editUndo->text(), undoTitle) << "one record per step";
        EXPECT_EQ(editRedo->text(), redoTitle);
        EXPECT_NEAR(corner->start(), start, 1e-3);
        EXPECT_EQ(stored().size(), 2u);
        EXPECT_TRUE(waitUntil([&] { return listedInWindow() == stored(); }, 5000)) << "the window lists the stored drawings";
        EXPECT_TRUE(showsRectangles(drawn)) << "the picture shows them";
    };

    press(QKeySequence::Undo);
    EXPECT_EQ(list->highlights().back(), freeKick) << "the reorder undone";
    check("Ctrl+Z", QStringLiteral("Undo Resize highlight"), QStringLiteral("Redo Move highlight"), 1);
    press(QKeySequence::Redo);
    EXPECT_EQ(list->highlights().front(), freeKick) << "the reorder redone";
    check("Ctrl+Shift+Z", QStringLiteral("Undo Move highlight"), QStringLiteral("Redo"), 1);
    menu(editUndo);
    check("Edit ▸ Undo", QStringLiteral("Undo Resize highlight"), QStringLiteral("Redo Move highlight"), 1);
    press(QKeySequence::Undo);
    check("Ctrl+Z of the trim", QStringLiteral("Undo"), QStringLiteral("Redo Resize highlight"), 2);
    menu(editRedo);
    check("Edit ▸ Redo of the trim", QStringLiteral("Undo Resize highlight"), QStringLiteral("Redo Move highlight"), 1);
    press(QKeySequence::Redo);
    check("Ctrl+Shift+Z of the reorder", QStringLiteral("Undo Move highlight"), QStringLiteral("Redo"), 1);
}

// A comment and an event given to the item from the review window's keys show over its picture, and each Ctrl+Z
// there takes its caption away as it takes it from the item, without waiting for another entry; Ctrl+Shift+Z
// brings it back.
TEST_F(ReviewWindowScreen, TheCaptionsOverThePictureFollowUndoAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open(corner, 1));
    const auto captions = [&] {
        QStringList shown;
        for (OverlayTextField* label : view->overlays())
            if (label->isVisible())
                shown << label->text();
        return shown;
    };
    const auto press = [&](QKeyCombination keys) {
        activate();
        QTest::keyClick(focused(), keys.key(), keys.keyboardModifiers());
    };

    // Ctrl+K asks for the comment, typed there.
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        QTimer::singleShot(0, &alert, [&alert] {
            if (auto* area = alert.findChild<QPlainTextEdit*>())
                QTest::keyClicks(area, QStringLiteral("Good pass"));
            alert.pressButton(0);
        });
    });
    press(Qt::CTRL | Qt::Key_K);
    ASSERT_TRUE(waitUntil([&] { return corner->comment() == QStringLiteral("Good pass"); }));
    SkinnedAlert::setTestResponder({});
    // Ctrl+E opens the events sheet: an event typed, then Save.
    press(Qt::CTRL | Qt::Key_E);
    EditEventsWindowController* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* each : controller->window()->findChildren<EditEventsWindowController*>())
            if (each->isVisible())
                sheet = each;
        return sheet != nullptr;
    }));
    QTest::keyClicks(sheet->inputField()->lineEdit(), QStringLiteral("Good"));
    QTest::keyClick(sheet->inputField()->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return corner->event() == QStringList { QStringLiteral("Good") }; }));
    ASSERT_TRUE(waitUntil([&] {
        return captions().contains(QStringLiteral("Good pass")) && captions().contains(QStringLiteral("Good"));
    }));

    press(Qt::CTRL | Qt::Key_Z);
    ASSERT_TRUE(waitUntil([&] { return corner->event().isEmpty(); })) << "the event undone";
    EXPECT_TRUE(waitUntil([&] { return !captions().contains(QStringLiteral("Good")); })) << "its caption goes";
    EXPECT_TRUE(captions().contains(QStringLiteral("Good pass")));
    press(Qt::CTRL | Qt::Key_Z);
    ASSERT_TRUE(waitUntil([&] { return !corner->comment(); })) << "the comment undone";
    EXPECT_TRUE(waitUntil([&] { return !captions().contains(QStringLiteral("Good pass")); })) << "its caption goes";
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    ASSERT_TRUE(waitUntil([&] { return corner->comment() == QStringLiteral("Good pass"); })) << "the comment redone";
    EXPECT_TRUE(waitUntil([&] { return captions().contains(QStringLiteral("Good pass")); })) << "its caption is back";
}

// A click on the position bar, play to the item's end, and a click on the same place again: the second click
// takes the time and the picture back there as the first did, though the bar's value is the one chosen before.
TEST_F(ReviewWindowScreen, AClickOnThePositionBarAfterTheItemsEndMovesTimeAndPicture)
{
    ASSERT_NO_FATAL_FAILURE(open(corner, 1));
    SubVideoVideoControlsViewController& controls = *controller->videoControls();
    NSSliderCellSubVideo* bar = controls.slider();
    const QRectF travel = bar->barRect();
    const QPoint place(int(travel.left() + 0.7 * travel.width()), bar->height() / 2);
    const auto* label = controls.findChild<QLabel*>(QStringLiteral("playedTimeLabel"));
    ASSERT_TRUE(label);
    const auto now = [&] { return view->player()->currentTime().seconds(); };

    QTest::mouseClick(bar, Qt::LeftButton, {}, place);
    const double chosen = bar->value() / 1000.0;
    ASSERT_GT(chosen, 3);
    ASSERT_TRUE(waitUntil([&] { return std::abs(now() - chosen) < 0.01; }));
    spinEventLoop(300);
    const QString chosenTime = label->text();
    const QImage chosenPicture = view->customVideoLayer()->image();

    QTest::mouseClick(controls.playPauseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() != 0; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() == 0 && now() > view->duration() - 0.05; }, 20000))
        << "played to the item's end";
    spinEventLoop(300);
    ASSERT_NE(label->text(), chosenTime);

    QTest::mouseClick(bar, Qt::LeftButton, {}, place);
    EXPECT_EQ(bar->value() / 1000.0, chosen);
    EXPECT_TRUE(waitUntil([&] { return std::abs(now() - chosen) < 0.01; })) << "the time goes back";
    EXPECT_EQ(label->text().toStdString(), chosenTime.toStdString());
    EXPECT_TRUE(waitUntil([&] {
        const QImage shown = view->customVideoLayer()->image();
        return shown.size() == chosenPicture.size()
            && meanDifference(shown, chosenPicture, [](int, int) { return true; }) < 1;
    })) << "the picture goes back";
}

// After a drawing, Right and Left step a frame with nothing selected and nudge the selected drawing by a point.
TEST_F(ReviewWindowScreen, AfterADrawingTheArrowsStepOrNudge)
{
    ASSERT_NO_FATAL_FAILURE(open(corner, 1));
    const QRect drawn = drawRectangle(QPointF(0.3, 0.3), QPointF(0.6, 0.6));
    ASSERT_EQ(tool->objects().size(), 1u);
    const auto key = [&](Qt::Key which, int times) {
        for (int press = 0; press < times; ++press) {
            QTest::keyClick(focused(), which);
            spinEventLoop(60);
        }
    };
    const auto now = [&] { return view->player()->currentTime().seconds(); };

    const double before = now();
    key(Qt::Key_Right, 5);
    ASSERT_TRUE(waitUntil([&] { return now() > before + 0.1; }, 5000)) << "five frames on, nothing selected";
    EXPECT_NEAR(now(), before + 5 * 0.04, 0.021);
    const double stepped = now();
    key(Qt::Key_Left, 2);
    EXPECT_TRUE(waitUntil([&] { return std::abs(now() - (stepped - 0.08)) < 0.021; }, 5000)) << "two frames back";
    spinEventLoop(200);

    // Selected with a click on its outline, the rectangle moves and the time stays.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(drawn.left() - 1, drawn.center().y()));
    ASSERT_TRUE(overlay->firstSelectedObject()) << "the rectangle selected";
    const double x = overlay->firstSelectedObject()->rect().x();
    const double time = now();
    key(Qt::Key_Right, 10);
    key(Qt::Key_Left, 4);
    const double point = 1 / overlay->videoRect().width();
    EXPECT_NEAR(overlay->firstSelectedObject()->rect().x(), x + 6 * point, point / 2);
    EXPECT_NEAR(now(), time, 1e-3);
    // Stored where it was moved to.
    const auto drawing = corner->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing && drawing->objects.size() == 1);
    EXPECT_NEAR(drawing->objects.front()->objects.back()->rect().x(), x + 6 * point, point / 2);
}
