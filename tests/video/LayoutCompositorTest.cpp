/*
 * Checks how camera angles are composed into one frame, from the geometry of a single instruction
 * up to a player seeking in a two-angle layout. Generated videos carry their frame index as
 * stripes and their angle as a coloured band, so the pixels tell which frame of which angle was
 * drawn where. A compositor test wraps a layout in an instruction, hands render the source frames
 * keyed by track ID and reads the outcome; useContext has to come first for a frame to be drawn.
 * The last two tests build a layout on a worker thread and play one through Player.
 */
#include "media/CompositionRequest.h"
#include "media/FrameGrabber.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/RenderContext.h"
#include "media/VideoComposition.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayoutVideoCompositor.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cmath>
#include <future>
#include <numbers>
#include <random>
#include <thread>

namespace {

// 24 fps angles whose frames carry their index as stripes (MediaFixtures) over the upper three quarters and a
// colour of their own in the lower quarter. Made small and scaled up without smoothing, so stripes stay sharp.
QString colouredAngle(const QString& name, QSize size, int cb, int cr, int seconds = 1)
{
    // Luma is 110 in the band; above it, stripe floor(X*8/W) is light (235) when that bit of the
    // frame number N is set and dark (16) otherwise. Frame 5 is binary 101, so stripes 0 and 2
    // from the left are light. The backslashes keep ffmpeg from taking the commas as the end of
    // the filter.
    const QString y
        = QStringLiteral("if(gt(Y\\,H*3/4)\\,110\\,if(mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16))");
    const QString geq
        = QStringLiteral("geq=lum='%1':cb='if(gt(Y\\,H*3/4)\\,%2\\,128)':cr='if(gt(Y\\,H*3/4)\\,%3\\,128)'")
              .arg(y)
              .arg(cb)
              .arg(cr);
    // The file name holds the name, size and length but not cb and cr, so each colour needs a name
    // of its own.
    return MediaFixtures::generated(
        QStringLiteral("%1-%2x%3-%4s.mp4").arg(name).arg(size.width()).arg(size.height()).arg(seconds),
        { "-f", "lavfi", "-i", QStringLiteral("nullsrc=s=320x180:r=24:d=%1").arg(seconds), "-vf",
            geq
                + QStringLiteral(",scale=%1:%2:flags=neighbor,setsar=1,format=yuv420p")
                      .arg(size.width())
                      .arg(size.height()),
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "12" });
}

enum class Tint { Red, Blue, Black, Other };

Tint tintAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    // Black allows up to 29 in each channel, because decoding and colour conversion seldom give
    // exact values. The gap of 60 between red and blue keeps grey and white out of both tints, so
    // a light stripe ends up as Other.
    if (c.red() < 30 && c.green() < 30 && c.blue() < 30)
        return Tint::Black;
    if (c.red() > c.blue() + 60)
        return Tint::Red;
    if (c.blue() > c.red() + 60)
        return Tint::Blue;
    return Tint::Other;
}

// The frame index of the part of `image` in `rect` (its stripes are read across the middle of the rect's upper part).
int indexIn(const QImage& image, const QRect& rect)
{
    // Dropping the lower half keeps the coloured band out of the reading: of 1080 rows the upper
    // 540 stay, and the band begins at 810.
    return MediaFixtures::frameIndex(image.copy(rect.adjusted(0, 0, 0, -rect.height() / 2)));
}

CompositionRequest::SourceFrame sourceFrame(const QString& path, int index)
{
    auto grabber = FrameGrabber::open(path);
    // EXPECT is used because ASSERT cannot leave a function that returns a value; a failure gives
    // an empty source and still fails the test.
    EXPECT_TRUE(grabber);
    if (!grabber)
        return {};
    auto frame = (*grabber)->frameAt(MediaTime(index, 24));
    EXPECT_TRUE(frame);
    return frame ? CompositionRequest::SourceFrame { frame->image, frame->colorDescription }
                 : CompositionRequest::SourceFrame {};
}

// Blocks until the request has an outcome, so tests can go on step by step. Cancelled and failed
// requests come back as outcomes too, which the caller has to tell apart.
CompositionRequest::Outcome render(AngleLayoutVideoCompositor& compositor,
    std::shared_ptr<const VideoCompositionInstruction> instruction,
    std::map<std::int32_t, CompositionRequest::SourceFrame> sources, MediaTime time = MediaTime::zero())
{
    auto request = std::make_shared<CompositionRequest>(time, std::move(instruction), std::move(sources));
    compositor.startRequest(request);
    return request->waitForOutcome();
}

QImage renderedImage(const CompositionRequest::Outcome& outcome)
{
    const auto* rendered = std::get_if<CompositionRequest::Rendered>(&outcome);
    EXPECT_NE(rendered, nullptr);
    return rendered ? rendered->image : QImage();
}

std::shared_ptr<AngleLayoutCompositionInstruction> instructionFor(
    const std::shared_ptr<AngleLayout>& layout, QSizeF master, StillFrameList stills = {}, int highlightIndex = 0)
{
    return std::make_shared<AngleLayoutCompositionInstruction>(TimeRange(MediaTime::zero(), MediaTime(10, 1)), layout,
        true, std::move(stills), highlightIndex, master, QSizeF(layout ? layout->renderSize() : master.toSize()),
        QSizeF(layout ? layout->width : 0, layout ? layout->height : 0));
}

TEST(LayoutInstructionGeometry, FitsTheLayoutIntoTheOutputFrame)
{
    struct Case {
        QSizeF master, layout;
        QRectF layoutRect;
        double scale;
    } cases[] = {
        { { 1920, 1080 }, { 3840, 1080 }, { 0, 270, 1920, 540 }, 0.5 },
        { { 1920, 1080 }, { 1920, 2160 }, { 480, 0, 960, 1080 }, 0.5 },
        { { 3840, 1080 }, { 3840, 1080 }, { 0, 0, 3840, 1080 }, 1 },
        { { 1280, 720 }, { 1920, 1080 }, { 0, 0, 1280, 720 }, 2.0 / 3 },
    };
    for (const Case& c : cases) {
        auto layout = std::make_shared<AngleLayout>();
        layout->width = c.layout.width() / 1920;
        layout->height = c.layout.height() / 1080;
        AngleLayoutCompositionInstruction instruction(TimeRange(MediaTime::zero(), MediaTime(1, 1)), layout, true, {},
            0, c.master, c.layout, QSizeF(layout->width, layout->height));
        // The layout is scaled by the smaller of the two ratios and centred: 3840 by 1080 in 1920
        // by 1080 gives 0.5, a height of 540 and (1080 - 540) / 2 = 270 rows above it.
        EXPECT_EQ(instruction.layoutRect, c.layoutRect) << c.layout.width() << "x" << c.layout.height();
        EXPECT_DOUBLE_EQ(instruction.masterScale, c.scale);
        EXPECT_EQ(instruction.singleVideoSize, QSizeF(1920, 1080));
        // Qt applies the left factor first, so the offset is in output pixels: in the first case
        // the corner (3840, 1080) goes to (1920, 540) and then to (1920, 810).
        EXPECT_EQ(instruction.masterTransform,
            QTransform::fromScale(c.scale, c.scale) * QTransform::fromTranslate(c.layoutRect.x(), c.layoutRect.y()));
        if (c.master == c.layout) {
            EXPECT_TRUE(instruction.masterTransform.isIdentity());
        }
    }
    // Without a layout a cell is the whole output; highlight tracks count from 6000.
    AngleLayoutCompositionInstruction still(
        TimeRange(MediaTime::zero(), MediaTime(1, 1)), nullptr, false, {}, 2, { 1280, 720 }, { 640, 480 }, { 0, 0 });
    EXPECT_EQ(still.singleVideoSize, QSizeF(1280, 720));
    EXPECT_EQ(still.sourceTrackID(3), 6003);
    EXPECT_EQ(AngleLayoutVideoCompositor::maximumRenderRect(), QRectF(0, 0, 3840, 2160));
}

// Two 1080p angles, red A and blue B, in a project of their own.
struct LayoutCompositor : PackageFixture {
    QString red, blue;
    std::shared_ptr<Angles> angles;
    std::shared_ptr<Angle> cameraA, cameraB;
    // GoogleTest makes a new fixture object for each test, so the last frame drawn by this
    // compositor does not carry over from one test to another.
    std::shared_ptr<AngleLayoutVideoCompositor> compositor = AngleLayoutVideoCompositor::create();

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        red = colouredAngle(QStringLiteral("red"), { 1920, 1080 }, 90, 200);
        blue = colouredAngle(QStringLiteral("blue"), { 1920, 1080 }, 200, 110);
        ASSERT_FALSE(red.isEmpty());
        ASSERT_FALSE(blue.isEmpty());
        addVideoFile(red, QStringLiteral("red.mp4"));
        addVideoFile(blue, QStringLiteral("blue.mp4"));
        angles = Angles::create(false);
        cameraA = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
        ASSERT_TRUE(cameraA->appendVideoFile(QStringLiteral("red.mp4")));
        cameraB = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid());
        ASSERT_TRUE(cameraB->appendVideoFile(QStringLiteral("blue.mp4")));
        angles->append(cameraA);
        angles->append(cameraB);
    }

    void useContext(QSize size) { compositor->renderContextChanged(std::make_shared<RenderContext>(size)); }

    // A one-cell 1080p layout of the given positions.
    static std::shared_ptr<AngleLayout> cellLayout(std::vector<AnglePosition> positions)
    {
        auto layout = std::make_shared<AngleLayout>(QStringLiteral("test"), std::move(positions));
        layout->videoSize = QSize(1920, 1080);
        return layout;
    }
    // x and y are fractions of the cell: 0.5 places the picture's left edge at pixel 960 of 1920.
    // The new track IDs are the keys under which a request supplies this position's source.
    AnglePosition at(const std::shared_ptr<Angle>& angle, double x, double y, double scale = 1)
    {
        return AnglePosition::withNewTrackIDs(angle, x, y, false, scale);
    }
};

TEST_F(LayoutCompositor, TwoAnglesHorizontalSideBySideInStep)
{
    const auto& side = angles->layouts()->items[2];
    ASSERT_EQ(side->title, QStringLiteral("2 angles horizontal"));
    auto composition = side->videoComposition();
    ASSERT_NE(composition, nullptr);
    EXPECT_EQ(composition->renderSize, QSize(3840, 1080));
    EXPECT_EQ(composition->frameDuration, MediaTime(100, 2400)); // 24p renders at its own rate
    ASSERT_EQ(composition->instructions.size(), 1u);
    useContext(composition->renderSize);
    QImage out = renderedImage(render(*compositor, composition->instructions[0],
        { { side->positions[0].videoTrackID, sourceFrame(red, 5) },
            { side->positions[1].videoTrackID, sourceFrame(blue, 5) } }));
    ASSERT_EQ(out.size(), QSize(3840, 1080));
    // Row 1000 is below 810 and so in the coloured band, which makes the seam visible: column 1919
    // still belongs to the left angle. The two indices then show that each source fills its own
    // half, with stripes 240 pixels wide.
    EXPECT_EQ(tintAt(out, 1919, 1000), Tint::Red);
    EXPECT_EQ(tintAt(out, 1920, 1000), Tint::Blue); // angle 2 begins at x 1920
    EXPECT_EQ(indexIn(out, QRect(0, 0, 1920, 1080)), 5);
    EXPECT_EQ(indexIn(out, QRect(1920, 0, 1920, 1080)), 5);
}

TEST_F(LayoutCompositor, PositionsScaledPlacedTurnedAndStacked)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::shared_ptr<Angle>, std::array<double, 3>>> positions;
        double rotation;
        std::vector<std::tuple<int, int, Tint>> expected;
    };
    // The numbers after an angle are x, y and scale. The inset covers columns 960 to 1919 and rows
    // 0 to 539 with its band from row 405, so (1440, 500) is blue and (1440, 1000) lies below it
    // on red. After the half turn (1800, 1000) shows source pixel (119, 79) in stripe 0, light in
    // frame 3, while (100, 1000) shows stripe 7, which is dark.
    const std::vector<Case> cases = {
        // Picture in picture: half size in the top right quarter, over the full angle.
        { "picture in picture", { { cameraB, { 0.5, 0, 0.5 } }, { cameraA, { 0, 0, 1 } } }, 0,
            { { 1440, 500, Tint::Blue }, { 900, 1000, Tint::Red }, { 1440, 1000, Tint::Red } } },
        // The earlier position covers the later one.
        { "stacked", { { cameraB, { 0, 0, 1 } }, { cameraA, { 0, 0, 1 } } }, 0,
            { { 100, 1000, Tint::Blue }, { 1800, 1000, Tint::Blue } } },
        // Half a turn: the colour band shows at the top.
        { "upside down", { { cameraA, { 0, 0, 1 } } }, std::numbers::pi,
            { { 960, 100, Tint::Red }, { 1800, 1000, Tint::Other }, { 100, 1000, Tint::Black } } },
    };
    useContext({ 1920, 1080 });
    for (const Case& c : cases) {
        cameraA->rotateAngle = c.rotation;
        std::vector<AnglePosition> positions;
        for (const auto& [angle, p] : c.positions)
            positions.push_back(at(angle, p[0], p[1], p[2]));
        auto layout = cellLayout(positions);
        std::map<std::int32_t, CompositionRequest::SourceFrame> sources;
        for (const auto& position : layout->positions)
            sources[position.videoTrackID] = sourceFrame(position.angle.lock() == cameraA ? red : blue, 3);
        QImage out = renderedImage(render(*compositor, instructionFor(layout, { 1920, 1080 }), sources));
        for (const auto& [x, y, tint] : c.expected)
            EXPECT_EQ(tintAt(out, x, y), tint) << c.name << " at " << x << "," << y;
        // Mirroring along both axes is a half turn back, which puts the stripes into the upper
        // rows again in the order frameIndex reads them.
        if (c.rotation != 0) {
            // Turned in place: the stripes read from the right, bit 0 at the right edge.
            EXPECT_EQ(MediaFixtures::frameIndex(out.mirrored(true, true).copy(0, 0, 1920, 540)), 3);
        }
    }
    cameraA->rotateAngle = 0;
}

TEST_F(LayoutCompositor, SmallSourceFillsItsCellAndStillsAreFittedWithBars)
{
    // A 720p picture of an angle whose composition is 1080p is drawn 1.5 times larger, filling the cell.
    const QString small = colouredAngle(QStringLiteral("red"), { 1280, 720 }, 90, 200);
    ASSERT_FALSE(small.isEmpty());
    useContext({ 1920, 1080 });
    auto layout = cellLayout({ at(cameraA, 0, 0) });
    QImage out = renderedImage(render(*compositor, instructionFor(layout, { 1920, 1080 }),
        { { layout->positions[0].videoTrackID, sourceFrame(small, 7) } }));
    EXPECT_EQ(tintAt(out, 1910, 1075), Tint::Red);
    EXPECT_EQ(tintAt(out, 10, 10), Tint::Other); // bit 0 of frame 7: a light stripe up to the top left
    EXPECT_EQ(indexIn(out, QRect(0, 0, 1920, 1080)), 7);

    // A 4:3 still in a 16:9 output: the layout's height, centred, black at the sides.
    QImage picture(640, 480, QImage::Format_RGB32);
    // PNG keeps the colour exactly, which lets the checks below compare for equality instead of by
    // tint.
    picture.fill(QColor(0, 200, 0));
    const QString file = root.filePath(QStringLiteral("still.png"));
    ASSERT_TRUE(picture.save(file));
    auto still = std::make_shared<StillFrameTimeRange>(MediaTime(1, 1), MediaTime(2, 1), std::nullopt, QString());
    still->url = QUrl::fromLocalFile(file);
    out = renderedImage(render(*compositor, instructionFor(layout, { 1920, 1080 }, { still }),
        { { layout->positions[0].videoTrackID, sourceFrame(red, 1) } }, MediaTime(2, 1)));
    // 480 rows grow to 1080 by 2.25, so 640 columns become 1440 and leave (1920 - 1440) / 2 = 240
    // at each side. Column 200 is where frame 1 of the red angle has its light stripe 0, so black
    // there also shows that the angle is not visible behind the still.
    EXPECT_EQ(tintAt(out, 200, 540), Tint::Black);
    EXPECT_EQ(tintAt(out, 1720, 540), Tint::Black);
    EXPECT_EQ(out.pixelColor(245, 5), QColor(0, 200, 0));
    EXPECT_EQ(out.pixelColor(1675, 1075), QColor(0, 200, 0));
}

TEST_F(LayoutCompositor, NoRenderRangesCancellationAndFrozenFrames)
{
    useContext({ 1920, 1080 });
    auto layout = cellLayout({ at(cameraA, 0, 0) });
    const std::int32_t track = layout->positions[0].videoTrackID;

    // During playback a range without video gives no frame; in an export it is black.
    auto hidden = instructionFor(layout, { 1920, 1080 });
    hidden->doNotRender = true;
    // A source is supplied here, so the cancellation comes from doNotRender and not from a missing
    // frame.
    EXPECT_TRUE(std::holds_alternative<CompositionRequest::Cancelled>(
        render(*compositor, hidden, { { track, sourceFrame(red, 1) } })));
    auto exported = instructionFor(layout, { 1920, 1080 });
    exported->doNotRender = true;
    exported->renderForExport = true;
    QImage black = renderedImage(render(*compositor, exported, { { track, sourceFrame(red, 1) } }));
    EXPECT_EQ(tintAt(black, 960, 1000), Tint::Black);

    // A request without its source repeats the last frame drawn; in another highlight it does not.
    auto plain = instructionFor(layout, { 1920, 1080 });
    // This has to run before the request without sources, which repeats the frame drawn here.
    EXPECT_EQ(
        indexIn(renderedImage(render(*compositor, plain, { { track, sourceFrame(red, 9) } })), QRect(0, 0, 1920, 1080)),
        9);
    EXPECT_EQ(indexIn(renderedImage(render(*compositor, plain, {})), QRect(0, 0, 1920, 1080)), 9);
    EXPECT_TRUE(std::holds_alternative<CompositionRequest::Cancelled>(
        render(*compositor, instructionFor(layout, { 1920, 1080 }, {}, 1), {})));

    // Ten requests queued behind a busy one are cancelled together; the next renders.
    std::promise<void> release;
    // A shared_future can be copied into the completion, which then holds the compositor's queue
    // until `release` is set.
    std::shared_future<void> released = release.get_future().share();
    auto busy = std::make_shared<CompositionRequest>(MediaTime::zero(), plain,
        std::map<std::int32_t, CompositionRequest::SourceFrame> { { track, sourceFrame(red, 2) } });
    busy->setCompletion([released](const CompositionRequest::Outcome&) { released.wait(); }); // holds the queue
    compositor->startRequest(busy);
    std::vector<std::shared_ptr<CompositionRequest>> queued;
    for (int i = 0; i < 10; ++i) {
        queued.push_back(std::make_shared<CompositionRequest>(MediaTime::zero(), plain,
            std::map<std::int32_t, CompositionRequest::SourceFrame> { { track, sourceFrame(red, 2) } }));
        compositor->startRequest(queued.back());
    }
    // Cancelling has to come before the release: with the queue free earlier, some of the ten
    // could already be rendered.
    compositor->cancelAllPendingRequests();
    release.set_value();
    for (const auto& request : queued)
        EXPECT_TRUE(std::holds_alternative<CompositionRequest::Cancelled>(request->waitForOutcome()));
    // Frame 4 differs from the 9 and 2 used before, so a repeated old frame would not pass.
    EXPECT_EQ(
        indexIn(renderedImage(render(*compositor, plain, { { track, sourceFrame(red, 4) } })), QRect(0, 0, 1920, 1080)),
        4);

    // Without a render context and with a foreign instruction the request fails with the compositor's text.
    auto bare = AngleLayoutVideoCompositor::create();
    // The same instruction rendered above, so the error here comes from the missing render context
    // alone.
    auto outcome = render(*bare, plain, { { track, sourceFrame(red, 1) } });
    ASSERT_TRUE(std::holds_alternative<Error>(outcome));
    EXPECT_EQ(std::get<Error>(outcome).localizedDescription(), QStringLiteral("No render context available"));
}

TEST_F(LayoutCompositor, ZeroRenderSizeBuiltOnAWorkerFallsBackAtOnce)
{
    const auto& side = angles->layouts()->items[2];
    auto broken = std::make_shared<AngleLayout>(*side);
    broken->videoSize = QSize(0, 0);
    auto composition = side->composition();
    // The main thread does not turn its event loop meanwhile: a build that waited for it would never return.
    auto built = std::async(std::launch::async, [&] { return broken->videoComposition(composition); });
    ASSERT_EQ(built.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto result = built.get();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->renderSize, QSize(1920, 1080));
    // The analyst hears of it later, on the main thread.
    QStringList alerts;
    // The responder can be installed after the build, because the alert waits for the event loop
    // that waitUntil turns. The zero timer presses the button only after this callback has
    // returned, and with the alert as its context it is dropped if the alert is gone first.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // The responder refers to the local `alerts`, so it is removed before the test ends. The wait
    // above uses EXPECT, so this line is reached even when no alert came.
    SkinnedAlert::setTestResponder({});
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith(QStringLiteral("The video has an incorrect render size of 0px by 0px.")))
        << alerts.front().toStdString();
}

TEST_F(LayoutCompositor, BothAnglesShowTheSameFrameAtRandomExactSeeks)
{
    // Two seconds of each, so seeks cross a key frame.
    const QString red2 = colouredAngle(QStringLiteral("red"), { 640, 360 }, 90, 200, 2);
    const QString blue2 = colouredAngle(QStringLiteral("blue"), { 640, 360 }, 200, 110, 2);
    addVideoFile(red2, QStringLiteral("red2.mp4"));
    addVideoFile(blue2, QStringLiteral("blue2.mp4"));
    auto two = Angles::create(false);
    auto a = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    ASSERT_TRUE(a->appendVideoFile(QStringLiteral("red2.mp4")));
    auto b = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid());
    ASSERT_TRUE(b->appendVideoFile(QStringLiteral("blue2.mp4")));
    two->append(a);
    two->append(b);
    const auto& side = two->layouts()->items[2];
    auto composition = side->composition();
    auto item = PlayerItem::create(*composition, side->videoComposition(composition));
    ASSERT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(item->naturalSize(), QSize(1280, 360));
    EXPECT_EQ(item->frameDuration(), MediaTime(100, 2400));
    Player player(item);
    // 1280 by 360 fitted into 960 by 540 is scaled by 0.75, to 960 by 270 with 480 columns for
    // each angle.
    player.setMaximumFrameSize(QSize(960, 540)); // composed smaller than the render size

    // The fixed seed makes a failing seek repeatable. Two seconds at 24 fps are 48 frames, so 47
    // is the last index.
    std::mt19937 random(30);
    std::uniform_int_distribution<int> frames(0, 47);
    for (int i = 0; i < 20; ++i) {
        const int index = frames(random);
        std::optional<bool> done;
        QImage shown;
        // Set anew in each pass because it captures that pass's `shown`. The frame has to arrive
        // no later than the completion, as its size is checked right after the wait.
        player.setFrameHandler([&](const VideoFrame& frame) { shown = frame.image; });
        // Aims at the middle of a frame: index 5 gives 550/2400, between 500 and 600, so a small
        // rounding difference cannot slip to a neighbouring frame.
        player.seek(MediaTime(index * 100 + 50, 2400), [&](bool finished) { done = finished; });
        ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
        ASSERT_EQ(shown.size(), QSize(960, 270));
        EXPECT_EQ(indexIn(shown, QRect(0, 0, 480, 270)), index) << "seek " << i;
        EXPECT_EQ(indexIn(shown, QRect(480, 0, 480, 270)), index) << "seek " << i;
        EXPECT_EQ(tintAt(shown, 240, 260), Tint::Red);
        EXPECT_EQ(tintAt(shown, 720, 260), Tint::Blue);
    }
    // The last handler refers to a `shown` that ended with its loop pass, so it is removed before
    // the player can deliver another frame.
    player.setFrameHandler({});
}

} // namespace
