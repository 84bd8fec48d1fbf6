#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectStored.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolKind.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoExporter.h"
#include "media/FrameGrabber.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/Layer.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "tests/common/DrawingGestures.h"
#include "tests/common/DrawingOverlaySupport.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 360;
const QColor pitch(40, 140, 50);

// A horizontal arrow across the middle of the picture at `y` (canvas fractions, y up), opaque.
std::shared_ptr<DrawingObjectLine> arrowAt(double y, const QColor& color = Qt::red)
{
    return DrawingObjectLine::make(color, 1.0, 0.01, false, false, DrawingObjectLineArrowType::end, QPointF(0.2, y),
        QPointF(0.8, y), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
}

// Keyframes end to end: each from its start to the next one's start.
std::shared_ptr<AnimatedDrawingObject> keyed(
    std::vector<std::pair<double, std::shared_ptr<DrawingObject>>> keyframes, double end)
{
    std::vector<std::shared_ptr<DrawingObject>> objects;
    for (std::size_t index = 0; index < keyframes.size(); ++index) {
        auto& [start, object] = keyframes[index];
        object->start = start;
        object->end
            = index + 1 < keyframes.size() ? keyframes[index + 1].first - AnimatedDrawingObject::keyframeGap : end;
        objects.push_back(object);
    }
    return std::make_shared<AnimatedDrawingObject>(std::move(objects));
}

bool isReddish(const QColor& c)
{
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

// The rows (from the top) of column `x` that show the line's red, as their middle; -1 when none does.
double redRowAt(const QImage& picture, int x)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        if (isReddish(picture.pixelColor(x, y))) {
            sum += y;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// The row (from the top) a line at canvas height `y` (y up) lies on.
double rowOf(double y)
{
    return pictureHeight * (1 - y);
}

} // namespace

struct ExportDrawingsTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<Angle> camera;
    std::shared_ptr<AngleLayout> layout;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
        // A green pitch with a white player in the middle.
        const QString file = MediaFixtures::generated(QStringLiteral("pitch-player-640x360-4s.mp4"),
            { "-f", "lavfi", "-i",
                "color=c=0x288c32:s=640x360:r=24:d=4,drawbox=x=270:y=130:w=100:h=100:color=white:t=fill", "-c:v",
                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
        addVideoFile(file, QStringLiteral("pitch.mp4"));
        auto video = AngleVideo::open(QDir(videos).filePath(QStringLiteral("pitch.mp4")), 0, 0, 0, true);
        ASSERT_NE(video, nullptr);
        camera = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid(), { video });
        layout = std::make_shared<AngleLayout>(
            QStringLiteral("Main"), std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) });
        layout->videoSize = QSize(pictureWidth, pictureHeight);
    }
    void TearDown() override
    {
        waitUntil([] { return exportSerialGroup().count() == 0; });
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }

    void detectPitch()
    {
        auto fieldColor = std::make_shared<AngleVideoFieldColor>();
        fieldColor->items = { { 0.0, { pitch } } };
        camera->videos().front()->fieldColor = fieldColor;
        camera->detectFieldColorsAsync();
        ASSERT_TRUE(waitUntil([&] { return !camera->colorCubes().empty(); }));
    }

    // A 3-second highlight from 0.5 s of the video with the given animated objects.
    std::shared_ptr<Highlight> highlightWith(
        const std::vector<std::shared_ptr<AnimatedDrawingObject>>& objects, const std::shared_ptr<Row>& row = nullptr)
    {
        auto highlight = std::make_shared<Highlight>(row, 0.5, 3.5);
        if (row)
            row->mutableHighlights().push_back(highlight);
        highlight->setPinnedAngleLayout(layout);
        if (!objects.empty()) {
            auto drawing = std::make_shared<AnimatedDrawing>();
            drawing->objects = objects;
            highlight->setAnimatedDrawingInCurrentAngle(drawing);
        }
        return highlight;
    }

    struct Export {
        std::unique_ptr<AngleLayoutPlayerItem> source;
        std::shared_ptr<VideoExporter> exporter;
        std::shared_ptr<VideoCompositionCoreAnimationTool> tool;
    };

    Export exportOf(const std::shared_ptr<Highlight>& highlight, std::optional<bool> withDrawings = std::nullopt)
    {
        Export made;
        made.source
            = std::make_unique<AngleLayoutPlayerItem>(std::vector<std::shared_ptr<HighlightProtocol>> { highlight });
        auto playerItem = made.source->makeComposition(false);
        EXPECT_NE(playerItem, nullptr);
        if (!playerItem)
            return made;
        made.exporter = VideoExporter::initWithPlayerItem(playerItem, *made.source);
        made.exporter->exportWithOverlay = false;
        made.exporter->exportWithDrawings = withDrawings;
        made.exporter->exportWithAudio = false;
        made.exporter->setPreset(QString::fromLatin1(ExportSession::preset1280x720));
        VideoComposition probe;
        made.tool = made.exporter->createAnimationTool(probe);
        return made;
    }

    // Writes the export to `path` with the "HD 720" preset and waits for its end.
    static void write(Export& made, const QString& path)
    {
        std::optional<VideoExporter::ErrorPointer> end;
        made.exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
            if (error || progress == 1.0f)
                end = error;
        };
        made.exporter->exportTo(path, false, QStringLiteral("HD 720"));
        const bool ended = waitUntil([&] { return end.has_value(); }, 120000);
        // The handler's state ends here.
        made.exporter->progressHandler = nullptr;
        ASSERT_TRUE(ended);
        ASSERT_EQ(*end, nullptr) << (*end)->localizedDescription().toStdString();
    }

    // The picture the export writes at `time`: the tree drawn over the pitch with its player.
    static QImage frameAt(VideoCompositionCoreAnimationTool* tool, double time)
    {
        QImage picture(pictureWidth, pictureHeight, QImage::Format_RGB32);
        picture.fill(pitch);
        QPainter(&picture).fillRect(QRect(270, 130, 100, 100), Qt::white);
        if (tool)
            tool->render(picture, MediaTime::fromSeconds(time, 600000));
        return picture.convertToFormat(QImage::Format_RGB32);
    }
};

// An arrow keyed at 0 s (low) and at 1 s (high), shown to 2 s, exported and decoded: at the keyed heights, in
// between on the way, fading over its last 0.2 s and gone after.
TEST_F(ExportDrawingsTest, AnExportedArrowLiesAtItsKeyframesAndBetweenThenFadesOut)
{
    auto highlight = highlightWith({ keyed({ { 0.0, arrowAt(0.2) }, { 1.0, arrowAt(0.7) } }, 2.0) });
    const auto drawingBefore = highlight->animatedDrawingInCurrentAngle()->dictionaries();
    Export made = exportOf(highlight);
    ASSERT_NE(made.tool, nullptr);

    const QString path = root.filePath(QStringLiteral("arrow.mp4"));
    std::optional<VideoExporter::ErrorPointer> end;
    made.exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        if (error || progress == 1.0f)
            end = error;
    };
    made.exporter->exportTo(path, false, QStringLiteral("HD 720"));
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 120000));
    ASSERT_EQ(*end, nullptr) << (*end)->localizedDescription().toStdString();
    // The project's drawing is as it was.
    EXPECT_EQ(highlight->animatedDrawingInCurrentAngle()->dictionaries(), drawingBefore);

    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    const struct {
        int frame; // at 24 frames a second
        double y; // the arrow's height, or < 0 for none
        double opacity;
    } cases[] = {
        { 12, 0.2 + 0.5 * 0.5, 1 }, // halfway between the keyframes
        { 18, 0.2 + 0.5 * 0.75, 1 },
        { 30, 0.7, 1 }, // the second keyframe as it is
        { 45, 0.7, 1 - (45.0 / 24 - 1.8) / 0.2 }, // fading
        { 55, -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const double time = c.frame / 24.0;
        auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(time + 0.01, 600000));
        ASSERT_TRUE(bool(frame));
        const QImage picture = frame->image.convertToFormat(QImage::Format_RGB32).scaled(pictureWidth, pictureHeight);
        // Left of the player, where the pitch lies under the arrow.
        const double row = redRowAt(picture, 200);
        if (c.y < 0) {
            EXPECT_LT(row, 0);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_NEAR(row, rowOf(c.y), 3);
        // The arrow's red over the pitch's green by the opacity.
        const QColor shown = picture.pixelColor(200, int(std::lround(row)));
        EXPECT_NEAR(shown.red(), 255 * c.opacity + pitch.red() * (1 - c.opacity), 30);
    }
}

// The tree's picture at a few times, sampled where the arrow crosses the pitch and where it crosses the player.
TEST_F(ExportDrawingsTest, DrawingsUnderThePlayersAreKeyedOutWhereTheFieldMaskIsNoField)
{
    detectPitch();
    auto under = arrowAt(0.5); // a line's own z-position: under the players
    auto above = arrowAt(0.4, Qt::blue);
    above->setSortingOrderPrefered(DrawingObjectSortingOrder::preferAbove);
    auto highlight = highlightWith({ keyed({ { 0.0, under } }, 3.0), keyed({ { 0.0, above } }, 3.0) });
    for (const bool fieldOverlay : { true, false }) {
        SCOPED_TRACE(fieldOverlay);
        Preferences::set(PreferenceIdentifier::Playback::enableDrawingToolFieldOverlay, fieldOverlay);
        Export made = exportOf(highlight);
        ASSERT_NE(made.tool, nullptr);
        const QImage picture = frameAt(made.tool.get(), 1.0);
        const int underRow = int(rowOf(0.5));
        const int aboveRow = int(rowOf(0.4));
        EXPECT_TRUE(isReddish(picture.pixelColor(200, underRow)));
        EXPECT_EQ(isReddish(picture.pixelColor(320, underRow)), !fieldOverlay);
        if (fieldOverlay) {
            EXPECT_EQ(picture.pixelColor(320, underRow), QColor(Qt::white));
        }
        const QColor overPlayer = picture.pixelColor(320, aboveRow);
        EXPECT_GT(overPlayer.blue(), overPlayer.red() + 100);
        // Away from the drawings the picture is the video's.
        EXPECT_EQ(picture.pixelColor(20, 20), pitch);
        EXPECT_EQ(picture.pixelColor(300, 150), QColor(Qt::white));
    }
}

// Drawings off, or damaged drawings: the pictures equal those of the same highlight without drawings; the damaged
// ones are named in the log and the project's drawing is left as it was.
TEST_F(ExportDrawingsTest, WithoutTheDrawingsOptionOrWithDamagedDrawingsThePictureIsTheVideos)
{
    detectPitch();
    Preferences::set(PreferenceIdentifier::Export::exportWithDrawings, true);
    const auto plain = exportOf(highlightWith({}), true);
    auto broken = arrowAt(0.5);
    // A call-out stored without its values beside the arrow: read back as a call-out, it leaves the arrow shown
    // and nothing is left out.
    DrawingObjectCommonValues common;
    common.rect = QRectF(0.1, 0.1, 0.2, 0.2);
    auto zoom = DrawingObjectStored::make(DrawingObjectType::calloutPlayer,
        { { QStringLiteral("uniqueID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("type"), 12 },
            { QStringLiteral("rect"),
                QVariantMap { { "x", 0.1 }, { "y", 0.1 }, { "width", 0.2 }, { "height", 0.2 } } } },
        common);
    zoom->end = 3;

    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); });
    const auto row = Row::create(QStringLiteral("Counter"), Qt::red);
    auto damaged = highlightWith({ keyed({ { 0.0, broken } }, 3.0) }, row);
    broken->start = std::nan("");
    const auto damagedBefore = damaged->animatedDrawingInCurrentAngle()->objects;
    const auto off = exportOf(highlightWith({ keyed({ { 0.0, arrowAt(0.5) } }, 3.0) }), false);
    const auto fromDamaged = exportOf(damaged);
    const auto withZoom
        = exportOf(highlightWith({ keyed({ { 0.0, zoom } }, 3.0), keyed({ { 0.0, arrowAt(0.5) } }, 3.0) }));
    qInstallMessageHandler(previous);

    for (const double time : { 0.0, 1.0, 2.9 }) {
        SCOPED_TRACE(time);
        const QImage expected = frameAt(plain.tool.get(), time);
        EXPECT_EQ(frameAt(off.tool.get(), time), expected);
        EXPECT_EQ(frameAt(fromDamaged.tool.get(), time), expected);
    }
    EXPECT_TRUE(isReddish(frameAt(withZoom.tool.get(), 1.0).pixelColor(200, int(rowOf(0.5)))));
    EXPECT_EQ(logged.filter(QStringLiteral("Counter\" could not be read back")).size(), 1)
        << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.filter(QStringLiteral("cannot export are left out")).isEmpty());
    EXPECT_EQ(damaged->animatedDrawingInCurrentAngle()->objects, damagedBefore);
    EXPECT_TRUE(std::isnan(broken->start));
}

// The second of two entries (at 3 s of the composition, where its video begins) with a red line from 1 s to 2 s
// and a blue one above the players from before its start to after its end: each shows in its own entry's time,
// fades over its last 0.2 s (the blue one at the entry's end, to which its times are clamped) and is gone after.
TEST_F(ExportDrawingsTest, DrawingsShowInTheirEntrysTimeAndFadeAtTheirClampedEnd)
{
    auto red = arrowAt(0.5);
    auto blue = arrowAt(0.3, Qt::blue);
    blue->setSortingOrderPrefered(DrawingObjectSortingOrder::preferAbove);
    auto second = highlightWith({ keyed({ { 1.0, red } }, 2.0), keyed({ { -1.0, blue } }, 10.0) });
    Export made;
    made.source = std::make_unique<AngleLayoutPlayerItem>(
        std::vector<std::shared_ptr<HighlightProtocol>> { highlightWith({}), second });
    auto playerItem = made.source->makeComposition(false);
    ASSERT_NE(playerItem, nullptr);
    made.exporter = VideoExporter::initWithPlayerItem(playerItem, *made.source);
    made.exporter->exportWithOverlay = false;
    made.exporter->setPreset(QString::fromLatin1(ExportSession::preset1280x720));
    VideoComposition probe;
    made.tool = made.exporter->createAnimationTool(probe);
    ASSERT_NE(made.tool, nullptr);
    const double begin = made.exporter->highlights()[1]->start();
    ASSERT_NEAR(begin, 3.0, 1e-9);
    const auto& layers = made.tool->animationLayer()->sublayers();
    EXPECT_EQ(layers[1]->sublayers().size(), 1u); // the lower drawing layer
    EXPECT_EQ(layers[5]->sublayers().size(), 1u); // the upper one

    const struct {
        double time; // in the second entry
        double red, blue; // opacity shown
    } cases[] = {
        { -1.0, 0, 0 }, // the first entry plays
        { 0.5, 0, 1 },
        { 1.5, 1, 1 },
        { 1.9, 0.5, 1 },
        { 2.5, 0, 1 },
        { 2.9, 0, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const QImage picture = frameAt(made.tool.get(), begin + c.time);
        const QColor atRed = picture.pixelColor(200, int(rowOf(0.5)));
        const QColor atBlue = picture.pixelColor(200, int(rowOf(0.3)));
        EXPECT_NEAR(atRed.red(), 255 * c.red + pitch.red() * (1 - c.red), 8);
        EXPECT_NEAR(atBlue.blue(), 255 * c.blue + pitch.blue() * (1 - c.blue), 8);
    }
}

// Spotlights, a connector between them and a text export with the others: the connector runs between the
// spotlights as they are shown at each time (one of them moves), the text shows in its box, and no kind is left
// out.
TEST_F(ExportDrawingsTest, SpotlightsTheirConnectorAndTextsExport)
{
    const auto spotlight = [](const QRectF& rect) {
        DrawingObjectSpotlight::Values values;
        values.color = Qt::yellow;
        values.rect = rect;
        values.pillar = false;
        values.beam = false;
        return DrawingObjectSpotlight::make(values);
    };
    auto still = spotlight(QRectF(0.2, 0.78, 0.06, 0.046));
    auto moving = spotlight(QRectF(0.7, 0.78, 0.06, 0.046));
    auto moved = std::dynamic_pointer_cast<DrawingObjectSpotlight>(DrawingObject::make(moving->dictionary()));
    moved->setRect(QRectF(0.7, 0.6, 0.06, 0.046));
    auto connector = DrawingObjectSpotlightConnector::make(
        still->uniqueID, moving->uniqueID, DrawingObjectLineType::solid, Qt::blue, false, 0.01, 1);
    auto text = DrawingObjectText::make(QStringLiteral("Press"), QStringLiteral("Verdana"),
        DrawingObjectTextAlignment::left, Qt::white, QRectF(0.05, 0.05, 0.3, 0.12), 0.05, 1);
    auto highlight = highlightWith({ keyed({ { 0.0, still } }, 3.0), keyed({ { 0.0, moving }, { 1.0, moved } }, 3.0),
        keyed({ { 0.0, connector } }, 3.0), keyed({ { 0.0, text } }, 3.0) });

    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); });
    Export made = exportOf(highlight);
    qInstallMessageHandler(previous);
    ASSERT_NE(made.tool, nullptr);
    EXPECT_TRUE(logged.filter(QStringLiteral("left out")).isEmpty()) << logged.join('\n').toStdString();

    const auto blueRowAt = [](const QImage& picture, int x) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) {
                sum += y;
                ++count;
            }
        }
        return count ? sum / count : -1;
    };
    const struct {
        double time;
        double movingY; // the moving spotlight's centre, canvas fraction
    } cases[] = { { 0.5, 0.803 - 0.18 * 0.5 }, { 2.0, 0.623 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const QImage picture = frameAt(made.tool.get(), c.time);
        EXPECT_NEAR(blueRowAt(picture, int(0.48 * pictureWidth)), rowOf((0.803 + c.movingY) / 2), 4);
        int bright = 0;
        for (int x = int(0.05 * pictureWidth); x < int(0.35 * pictureWidth); ++x) {
            for (int y = int(rowOf(0.17)); y < int(rowOf(0.05)); ++y)
                bright += picture.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        }
        EXPECT_GT(bright, 50) << "the text's glyphs";
    }
}

// A magnifier over a checkerboard from 1 s to 3 s of a highlight, exported and decoded: inside its time the lens
// shows the squares twice as large and the picture around it is darkened; before it begins the frame is the video's.
TEST_F(ExportDrawingsTest, AZoomLensEnlargesTheCheckerboardAndDarkensAroundItInTheFile)
{
    const QString file = MediaFixtures::generated(QStringLiteral("checkerboard-640x360-4s.mp4"),
        { "-f", "lavfi", "-i",
            "nullsrc=s=640x360:r=24:d=4,geq=lum='if(mod(floor(X/40)+floor(Y/40)\\,2)\\,235\\,16)':cb=128:cr=128",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    addVideoFile(file, QStringLiteral("checkerboard.mp4"));
    auto video = AngleVideo::open(QDir(videos).filePath(QStringLiteral("checkerboard.mp4")), 0, 0, 0, true);
    ASSERT_NE(video, nullptr);
    camera = Angle::create(videos, QStringLiteral("Board"), QUuid::createUuid(), { video });
    layout = std::make_shared<AngleLayout>(
        QStringLiteral("Board"), std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) });
    layout->videoSize = QSize(pictureWidth, pictureHeight);

    auto lens = DrawingObjectZoom::make();
    lens->setRect(QRectF(0.25, 0.25, 0.5, 0.5));
    lens->setZoomLevel(2);
    lens->setBlur(0.1);
    lens->setDarken(0.5);
    lens->setLineWidthFraction(0.005);
    lens->finishInitialization();
    auto highlight = highlightWith({ keyed({ { 1.0, lens } }, 3.0) });
    Export made = exportOf(highlight);
    ASSERT_NE(made.tool, nullptr);

    const QString path = root.filePath(QStringLiteral("zoom.mp4"));
    ASSERT_NO_FATAL_FAILURE(write(made, path));
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    const auto pictureAt = [&](double time) {
        auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(time, 600000));
        return frame ? frame->image.convertToFormat(QImage::Format_RGB32).scaled(pictureWidth, pictureHeight)
                     : QImage();
    };
    // 40-pixel squares, white where the square counts are odd.
    const auto whiteAt = [](double x, double y) { return (int(x / 40) + int(y / 40)) % 2 == 1; };
    // Points of the lens (centre 320, 180; inner ellipse radii 156.8 × 86.8) whose source lies mid-square.
    const std::vector<QPoint> inside { { 300, 160 }, { 340, 160 }, { 260, 200 }, { 380, 120 }, { 220, 180 },
        { 420, 180 }, { 340, 240 } };
    // Before the lens: square middles, where the picture is the video's.
    const std::vector<QPoint> middles { { 300, 180 }, { 340, 180 }, { 260, 220 }, { 380, 140 }, { 220, 180 } };

    for (const double time : { 0.3, 2.0 }) {
        SCOPED_TRACE(time);
        const QImage picture = pictureAt(time);
        ASSERT_FALSE(picture.isNull());
        const bool lensShown = time > 1;
        for (const QPoint& point : lensShown ? inside : middles) {
            SCOPED_TRACE(point.x());
            const double sx = lensShown ? 320 + (point.x() - 320) / 2.0 : point.x();
            const double sy = lensShown ? 180 + (point.y() - 180) / 2.0 : point.y();
            EXPECT_EQ(qGray(picture.pixel(point)) > 128, whiteAt(sx, sy));
        }
        // A white square far from the lens: darkened by one stop while the lens shows, as it was before.
        const int outside = qGray(picture.pixel(60, 20));
        if (lensShown) {
            EXPECT_GT(outside, 140);
            EXPECT_LT(outside, 215);
        } else {
            EXPECT_GT(outside, 235);
        }
    }
}

// The review window's lens scene in the file: a lens from 1 s beside a rectangle, a line and an oval drawn from the
// start. Once the lens shows, the three drawings outside it lose their sharp red as the picture around them does.
TEST_F(ExportDrawingsTest, ALensBlursAndDarkensTheOtherDrawingsOutsideItInTheFile)
{
    const auto shape = [](std::shared_ptr<DrawingObject> object, const QRectF& rect) {
        object->setRect(rect);
        object->color = Qt::red;
        object->alpha = 1;
        object->finishInitialization();
        return object;
    };
    auto rect = shape(DrawingObjectRect::make(), QRectF(0.62, 0.7, 0.3, 0.2));
    auto oval = shape(DrawingObjectOval::make(), QRectF(0.05, 0.08, 0.25, 0.2));
    auto lens = DrawingObjectZoom::make();
    lens->setRect(QRectF(0.35, 0.35, 0.3, 0.3));
    lens->setZoomLevel(2);
    lens->setBlur(0.05);
    lens->setDarken(1);
    lens->finishInitialization();
    Export made = exportOf(highlightWith({ keyed({ { 0.0, rect } }, 3.0), keyed({ { 0.0, arrowAt(0.15) } }, 3.0),
        keyed({ { 0.0, oval } }, 3.0), keyed({ { 1.0, lens } }, 3.0) }));
    ASSERT_NE(made.tool, nullptr);
    const QString path = root.filePath(QStringLiteral("lens-and-drawings.mp4"));
    ASSERT_NO_FATAL_FAILURE(write(made, path));
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    // The red pixels away from the lens (its canvas rectangle, y up, widened by its frame).
    const QRect lensArea(int(0.33 * pictureWidth), int((1 - 0.67) * pictureHeight), int(0.34 * pictureWidth),
        int(0.34 * pictureHeight));
    const auto redOutside = [&](double time) {
        auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(time, 600000));
        if (!frame)
            return -1;
        const QImage picture
            = frame->image.convertToFormat(QImage::Format_RGB32).scaled(pictureWidth, pictureHeight);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (!lensArea.contains(x, y) && pixel.red() > 170 && pixel.green() < 80 && pixel.blue() < 80)
                    ++count;
            }
        return count;
    };
    const int sharp = redOutside(0.3);
    ASSERT_GT(sharp, 1000) << "the three drawings show before the lens";
    EXPECT_LT(redOutside(2.0), sharp / 4);
}

// A move-player arrow over the white player, its ghost on the move point: in the written file the player shows
// at the move point, scaled for the perspective, and the field covers the place they left.
TEST_F(ExportDrawingsTest, AMovedPlayerShowsAtTheMovePointInTheFile)
{
    Preferences::set(PreferenceIdentifier::Export::exportWithDrawings, true);
    // The player stands at 270-370 × 130-230 (rows down): the box around them in canvas fractions, y up.
    auto player = DrawingObjectMovePlayer::make(QColor(255, 128, 0), false, false, QRectF(0.39, 0.33, 0.22, 0.34),
        1.0, 0.004, DrawingObjectLineArrowType::end, DrawingObjectLineType::solid, QPointF(0.8, 0.625), 100, 0);
    ASSERT_DOUBLE_EQ(player->scale(), 0.8);
    auto highlight = highlightWith({ keyed({ { 0.0, player } }, 3.0) });
    Export made = exportOf(highlight);
    ASSERT_NE(made.tool, nullptr);
    // The ghost's centre, rows down; the player's white is 80 pixels wide there.
    const QPoint target(512, 135);
    const QImage tree = frameAt(made.tool.get(), 1.0);
    EXPECT_GT(qGray(tree.pixel(target)), 200);
    EXPECT_GT(qGray(tree.pixel(target + QPoint(35, 0))), 200);
    EXPECT_LT(qGray(tree.pixel(target + QPoint(48, 0))), 150);
    EXPECT_LT(qGray(tree.pixel(320, 180)), 150);

    const QString path = root.filePath(QStringLiteral("moved.mp4"));
    ASSERT_NO_FATAL_FAILURE(write(made, path));
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    const auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(1.5, 600000));
    ASSERT_TRUE(frame);
    const QImage picture = frame->image.convertToFormat(QImage::Format_RGB32).scaled(pictureWidth, pictureHeight);
    EXPECT_GT(qGray(picture.pixel(target)), 200);
    EXPECT_LT(qGray(picture.pixel(target + QPoint(50, 0))), 150);
    // Where the player stood the field shows.
    const QColor left = picture.pixelColor(320, 180);
    EXPECT_GT(left.green(), left.red() + 50);
}

namespace {

// How a tool draws in the overlay: a drag for most; corner clicks for an area (the last on the first corner closes
// it); two clicks for the connector tool, each making a spotlight, the second joined to the first.
void drawWithTool(DrawingView& view, DrawingObjectType kind)
{
    const auto at = [&](double x, double y) { return overlayPoint(view, QPointF(x, y)); };
    if (kind == DrawingObjectType::area) {
        for (const QPointF& corner : { QPointF(0.2, 0.3), QPointF(0.45, 0.25), QPointF(0.5, 0.55), QPointF(0.2, 0.3) })
            QTest::mouseClick(&view, Qt::LeftButton, {}, at(corner.x(), corner.y()));
    } else if (kind == DrawingObjectType::spotlightConnector) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, at(0.2, 0.3));
        QTest::mouseClick(&view, Qt::LeftButton, {}, at(0.7, 0.4));
    } else {
        dragOn(&view, at(0.25, 0.3), at(0.55, 0.6));
    }
}

// Pixels where two pictures of a size differ clearly.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QColor p = first.pixelColor(x, y);
            const QColor q = second.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++count;
        }
    }
    return count;
}

} // namespace

// Every registered kind, drawn with its own tool in the overlay, shows there, reads back from its stored form as
// itself and shows in the exported picture; a kind without a tool or a reader, or a tool without a kind, fails here.
TEST_F(ExportDrawingsTest, EveryRegisteredKindIsDrawnStoredReadBackAndExported)
{
    QImage frame(pictureWidth, pictureHeight, QImage::Format_RGB32);
    frame.fill(pitch);
    QPainter(&frame).fillRect(QRect(270, 130, 100, 100), Qt::white);
    Export plainExport = exportOf(highlightWith({}), true);
    const QImage plain = frameAt(plainExport.tool.get(), 1.0);

    // A tool whose kind the stored side does not list would draw what reads back as nothing.
    for (const DrawingToolKind& tool : DrawingToolKind::all()) {
        if (tool.type != DrawingObjectType::none) {
            EXPECT_NE(DrawingKind::find(tool.type), nullptr) << tool.toolTip << ": a tool without a registered kind";
        }
    }
    for (const DrawingKind& kind : DrawingKind::all()) {
        SCOPED_TRACE(kind.name);
        const DrawingToolKind& toolKind = DrawingToolKind::of(kind.type);
        ASSERT_EQ(toolKind.type, kind.type) << "a kind without a tool";
        ASSERT_TRUE(kind.read && toolKind.create);

        QWidget window;
        window.resize(pictureWidth, pictureHeight + 60);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* toolbar = new DrawingToolMainToolbar(&window);
        layout->addWidget(toolbar);
        auto* stage = new QWidget(&window);
        stage->setFixedSize(pictureWidth, pictureHeight);
        layout->addWidget(stage);
        auto* player = new QWidget(stage);
        player->setGeometry(stage->rect());
        auto* view = new DrawingView(stage);
        view->setGeometry(stage->rect());
        auto host = std::make_shared<WindowHost>();
        host->player = player;
        host->frame = frame;
        view->setSubVideoView(host);
        toolbar->setDrawingView(view);
        window.show();
        view->drawingTool()->setCurrentHighlight(std::make_shared<OverlayHighlight>());
        view->setVideoSize(QSizeF(pictureWidth, pictureHeight));
        view->setAngleSize(QSizeF(pictureWidth, pictureHeight));
        view->updateVideoRect();
        // The window's picture: the frame as the drawings' filters change it, the overlay over it.
        const auto shown = [&] {
            QImage picture = view->drawingTool()->updateBackgroundFilters(frame).convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            QPainter(&picture).drawImage(0, 0, view->grab().toImage());
            return picture;
        };
        const QImage empty = shown();

        QTest::mouseClick(toolbar->buttonForType(kind.type), Qt::LeftButton);
        ASSERT_EQ(toolbar->selectedType(), kind.type);
        drawWithTool(*view, kind.type);
        const auto drawn = view->drawingTool()->objects();
        ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const auto& o) { return o->type() == kind.type; }));
        view->drawingTool()->deselectAll();
        view->update();
        // Entry animations run on the media clock: the drawing shows once they have begun.
        EXPECT_TRUE(waitUntil([&] { return differingPixels(shown(), empty) > 20; }, 5000)) << "shown in the window";

        std::vector<std::shared_ptr<AnimatedDrawingObject>> stored;
        for (const auto& object : drawn) {
            const QVariantMap dictionary = object->dictionary();
            const auto read = DrawingObject::make(dictionary);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->type(), object->type());
            EXPECT_FALSE(dynamic_cast<const DrawingObjectStored*>(read.get()));
            EXPECT_EQ(read->dictionary(), dictionary);
            stored.push_back(keyed({ { 0.0, read } }, 3.0));
        }
        Export made = exportOf(highlightWith(stored), true);
        ASSERT_NE(made.tool, nullptr);
        EXPECT_GT(differingPixels(frameAt(made.tool.get(), 1.0), plain), 20) << "shown in the export";
    }
}
