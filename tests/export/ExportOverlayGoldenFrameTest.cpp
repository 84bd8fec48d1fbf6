#include "export/AngleLayoutPlayerItem.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/FrameGrabber.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/Layer.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "services/StillFrameTimeRange.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>

#include <cmath>

namespace {

using OverlayKeys = PreferenceIdentifier::Overlay;

// What a pixel of the picture shows: one of the three box tints over the grey video, grey, or other.
char tintAt(const QImage& picture, int x, int y)
{
    const QColor colour = picture.pixelColor(x, y);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    const int low = std::min({ r, g, b });
    if (r - low > 40 && std::abs(g - b) < 25)
        return 'r';
    if (g - low > 40 && std::abs(r - b) < 25)
        return 'g';
    if (b - low > 40 && std::abs(r - g) < 25)
        return 'b';
    if (std::max({ r, g, b }) - low < 12 && std::abs(r - 128) < 20)
        return '-';
    return '?';
}

struct TintRun {
    char tint;
    int top; // rows from the top, the first and one past the last
    int bottom;
};

// The tinted runs of one column, from the bottom up.
std::vector<TintRun> tintRunsOfColumn(const QImage& picture, int x)
{
    std::vector<TintRun> runs;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const char tint = tintAt(picture, x, y);
        if (tint != 'r' && tint != 'g' && tint != 'b')
            continue;
        if (!runs.empty() && runs.back().tint == tint && runs.back().top == y + 1)
            runs.back().top = y;
        else
            runs.push_back({ tint, y, y + 1 });
    }
    return runs;
}

int brightPixelsIn(const QImage& picture, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(picture.pixel(x, y)) > 200)
                ++count;
    return count;
}

std::shared_ptr<StillFrameTimeRange> overlayStillAt(double start, double duration)
{
    return std::make_shared<StillFrameTimeRange>(
        MediaTime::fromSeconds(start, 600000), MediaTime::fromSeconds(duration, 600000), std::nullopt, QString());
}

// A 1080p angle (made at 320 x 180 and enlarged without smoothing): its frame index as stripes over the upper
// three quarters, a colour of its own in the lower quarter.
QString scalingAngleVideo(const QString& name, int cb, int cr)
{
    const QString y
        = QStringLiteral("if(gt(Y\\,H*3/4)\\,110\\,if(mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16))");
    const QString geq
        = QStringLiteral("geq=lum='%1':cb='if(gt(Y\\,H*3/4)\\,%2\\,128)':cr='if(gt(Y\\,H*3/4)\\,%3\\,128)'")
              .arg(y)
              .arg(cb)
              .arg(cr);
    return MediaFixtures::generated(QStringLiteral("scaling-%1-1920x1080-2s.mp4").arg(name),
        { "-f", "lavfi", "-i", QStringLiteral("nullsrc=s=320x180:r=24:d=2"), "-vf",
            geq + QStringLiteral(",scale=1920:1080:flags=neighbor,setsar=1,format=yuv420p"), "-c:v", "libx264",
            "-preset", "ultrafast", "-g", "12" });
}

enum class Shade { Red, Blue, Light, Dark, Other };

Shade shadeAt(const QImage& picture, int x, int y)
{
    const QColor c = picture.pixelColor(x, y);
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > b + 60 && r > g + 20)
        return Shade::Red;
    if (b > r + 60)
        return Shade::Blue;
    const int grey = qGray(c.rgb());
    if (std::max({ r, g, b }) - std::min({ r, g, b }) < 40)
        return grey > 170 ? Shade::Light : grey < 70 ? Shade::Dark : Shade::Other;
    return Shade::Other;
}

// The stripe a frame index gives bit `bit` of: light for 1.
Shade stripe(int index, int bit)
{
    return (index >> bit) & 1 ? Shade::Light : Shade::Dark;
}

} // namespace

struct ExportOverlayGoldenFrameTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
    }
    void TearDown() override
    {
        waitUntil([] { return exportSerialGroup().count() == 0; });
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }
};

// Two highlights of a grey 1080p layout: the first with a comment, three events, its title and a still-frame hold
// of 1 s; the second with one event and its title. Exported, decoded, and the boxes found from their tints.
TEST_F(ExportOverlayGoldenFrameTest, BoxesLieWhereTheTreeSaysWhileTheirHighlightPlays)
{
    Preferences::set(OverlayKeys::Comment::overlayCommentBackgroundColor, QColor(Qt::red));
    Preferences::set(OverlayKeys::Event::overlayEventBackgroundColor, QColor(Qt::green));
    Preferences::set(OverlayKeys::Highlight::overlayHighlightBackgroundColor, QColor(Qt::blue));
    const QString grey = MediaFixtures::generated(QStringLiteral("grey-640x360-4s.mp4"),
        { "-f", "lavfi", "-i", "color=c=0x808080:s=640x360:r=24:d=4", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p" });
    addVideoFile(grey, QStringLiteral("grey.mp4"));
    auto video = AngleVideo::open(QDir(videos).filePath(QStringLiteral("grey.mp4")), 0, 0, 0, true);
    ASSERT_NE(video, nullptr);
    auto camera = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid(), { video });
    auto angles = Angles::create(false);
    angles->append(camera);
    auto layout = std::make_shared<AngleLayout>(
        QStringLiteral("Main"), std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) });
    layout->videoSize = QSize(1920, 1080);
    layout->width = 1;
    layout->height = 1;

    auto row = Row::create(QStringLiteral("Attack"), Qt::red);
    auto first = std::make_shared<Highlight>(row, 0.5, 1.5);
    first->storeComment(QStringLiteral("Counter attack"));
    for (const char* name : { "Pass", "Goal", "Shot" })
        first->mutableEvents().push_back(std::make_shared<Event>(QString::fromLatin1(name), first));
    auto second = std::make_shared<Highlight>(row, 2.0, 2.75);
    second->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Corner"), second));
    for (const auto& clip : { first, second }) {
        clip->setPinnedAngleLayout(layout);
        row->mutableHighlights().push_back(clip);
    }
    first->setStillFramesInAngle({ { layout->uuid, { overlayStillAt(0.5, 1.0) } } });

    AngleLayoutPlayerItem source({ first, second });
    auto playerItem = source.makeComposition(false);
    ASSERT_NE(playerItem, nullptr);
    auto exporter = VideoExporter::initWithPlayerItem(playerItem, source);
    ASSERT_EQ(exporter->renderSize(), QSize(1920, 1080));
    ASSERT_NEAR(exporter->highlights()[0]->playbackDuration(), 2.0, 1e-3);

    // The tree the export draws, and the instructions it post-processes (the player item's stay as they were).
    exporter->setPreset(QString::fromLatin1(ExportSession::preset1920x1080));
    VideoComposition probe;
    auto tool = exporter->createAnimationTool(probe);
    ASSERT_NE(tool, nullptr);
    const auto& layers = tool->animationLayer()->sublayers();
    ASSERT_EQ(layers.size(), 6u + 5u);
    const auto made = exporter->makeVideoComposition(std::nullopt);
    ASSERT_FALSE(made->instructions.empty());
    for (size_t index = 0; index < made->instructions.size(); ++index) {
        EXPECT_TRUE(made->instructions[index]->enablePostProcessing()) << index;
        EXPECT_FALSE(playerItem->videoComposition()->instructions[index]->enablePostProcessing()) << index;
    }
    EXPECT_TRUE(bool(made->animationTool));
    EXPECT_DOUBLE_EQ(exporter->fontSize(), 38.4);

    const QString path = root.filePath(QStringLiteral("overlay.mp4"));
    std::optional<std::pair<VideoExporter::ErrorPointer, float>> end;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        if (error || progress == 1.0f)
            end = std::make_pair(error, progress);
    };
    exporter->exportTo(path, false, QStringLiteral("HD 1080"));
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 120000));
    ASSERT_EQ(end->first, nullptr) << end->first->localizedDescription().toStdString();

    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(bool(grabber));
    const struct {
        double time;
        std::vector<size_t> boxes; // indices into the tree's boxes, from the bottom up
        QString tints;
    } cases[] = { { 0, { 0, 1, 2 }, "rgb" }, { 0.25, { 0, 1, 2 }, "rgb" }, { 1.25, { 0, 1, 2 }, "rgb" },
        { 2.5, { 3, 4 }, "gb" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(c.time, 600000));
        ASSERT_TRUE(bool(frame));
        const QImage picture = frame->image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(1920, 1080));
        if (c.time == 0.25 && qEnvironmentVariableIsSet("QUORLANE_SCREENSHOT_DIR"))
            picture.save(QDir(qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR")).filePath("export-overlay.png"));
        const auto runs = tintRunsOfColumn(picture, 1850);
        QString tints;
        for (const auto& run : runs)
            tints += QLatin1Char(run.tint);
        ASSERT_EQ(tints, c.tints);
        for (size_t index = 0; index < runs.size(); ++index) {
            SCOPED_TRACE(index);
            const QRectF box = layers[6 + c.boxes[index]]->frame();
            // The tree is y up: a box's bottom lies box.y() above the picture's bottom.
            EXPECT_NEAR(runs[index].bottom, 1080 - box.y(), 2);
            EXPECT_NEAR(runs[index].top, 1080 - box.y() - box.height(), 2);
            const int middle = (runs[index].top + runs[index].bottom) / 2;
            int left = 0, right = 1919;
            while (left < 1920 && tintAt(picture, left, middle) != runs[index].tint)
                ++left;
            while (right > 0 && tintAt(picture, right, middle) != runs[index].tint)
                --right;
            EXPECT_NEAR(left, 19.2, 2);
            EXPECT_NEAR(right + 1, 1900.8, 2);
            // White text inset by u from the box's left edge.
            EXPECT_GT(
                brightPixelsIn(picture, QRect(29, runs[index].top, 600, runs[index].bottom - runs[index].top)), 50);
            EXPECT_EQ(brightPixelsIn(picture, QRect(0, runs[index].top, 25, runs[index].bottom - runs[index].top)), 0);
        }
        // Above the boxes, the video alone.
        EXPECT_EQ(brightPixelsIn(picture, QRect(0, 0, 1920, runs.back().top - 8)), 0);
    }
    EXPECT_NEAR(layers[6]->frame().y(), 19.2, 1e-9);
    EXPECT_NEAR(layers[9]->frame().y(), 19.2, 1e-9);
}

// Two 1080p angles side by side (a 3840 x 1080 layout): every preset fits the whole picture into its size, the
// boxes with it.
TEST_F(ExportOverlayGoldenFrameTest, EveryPresetShowsTheWholeLayoutScaledWithItsBoxesInside)
{
    Preferences::set(PreferenceIdentifier::Overlay::Comment::overlayCommentBackgroundColor, QColor(Qt::green));
    const QString red = scalingAngleVideo(QStringLiteral("red"), 90, 200);
    const QString blue = scalingAngleVideo(QStringLiteral("blue"), 200, 110);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    addVideoFile(red, QStringLiteral("red.mp4"));
    addVideoFile(blue, QStringLiteral("blue.mp4"));
    auto angles = Angles::create(false);
    auto left = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid());
    ASSERT_TRUE(left->appendVideoFile(QStringLiteral("red.mp4")));
    auto right = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid());
    ASSERT_TRUE(right->appendVideoFile(QStringLiteral("blue.mp4")));
    angles->append(left);
    angles->append(right);
    const auto& side = angles->layouts()->items[2];
    ASSERT_EQ(side->title, QStringLiteral("2 angles horizontal"));

    // Short clips starting at frames 5 and 30, each with a comment, whose box is the lowest.
    auto first = std::make_shared<Highlight>(nullptr, 5.0 / 24, 11.0 / 24);
    first->storeComment(QStringLiteral("Press"));
    auto second = std::make_shared<Highlight>(nullptr, 30.0 / 24, 36.0 / 24);
    second->storeComment(QStringLiteral("Corner"));
    for (const auto& clip : { first, second })
        clip->setPinnedAngleLayout(side);

    const struct {
        const char* preset;
        QSize size;
    } cases[] = {
        { "HD 1080", { 1920, 540 } },
        { "HD 720", { 1280, 360 } },
        { "Medium", { 568, 158 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        AngleLayoutPlayerItem source({ first, second });
        auto playerItem = source.makeComposition(false);
        ASSERT_NE(playerItem, nullptr);
        ASSERT_EQ(playerItem->videoComposition()->renderSize, QSize(3840, 1080));
        auto exporter = VideoExporter::initWithPlayerItem(playerItem, source);
        exporter->exportWithOverlay = true;
        exporter->exportWithAudio = false;
        const QString path = root.filePath(QStringLiteral("%1.mov").arg(QString::fromLatin1(c.preset)));
        std::optional<VideoExporter::ErrorPointer> end;
        exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
            if (error || progress == 1.0f)
                end = error;
        };
        exporter->exportTo(path, false, QString::fromLatin1(c.preset));
        ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 180000));
        ASSERT_EQ(*end, nullptr) << (*end)->localizedDescription().toStdString();

        auto grabber = FrameGrabber::open(path);
        ASSERT_TRUE(bool(grabber));
        // Early in each clip: the second starts at 0.251 s (entries lie 1 ms apart), its frame 8 shows frame 31.
        for (const auto& [time, expected] : { std::pair { 0.01, 5 }, std::pair { 0.34, 31 } }) {
            SCOPED_TRACE(expected);
            auto frame = (*grabber)->frameAt(MediaTime::fromSeconds(time, 600000));
            ASSERT_TRUE(bool(frame));
            const QImage picture = frame->image.convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(picture.size(), c.size);
            const int w = picture.width(), h = picture.height();
            const int inset = 2;
            // The whole index in each half, then the corners: angle A's first stripe and colour at the left, angle
            // B's last stripe and colour at the right.
            const int index = MediaFixtures::frameIndex(picture.copy(0, 0, w / 2, h / 2));
            EXPECT_NEAR(index, expected, 1);
            EXPECT_EQ(MediaFixtures::frameIndex(picture.copy(w / 2, 0, w / 2, h / 2)), index);
            EXPECT_EQ(shadeAt(picture, inset, inset), stripe(index, 0));
            EXPECT_EQ(shadeAt(picture, w - 1 - inset, inset), stripe(index, 7));
            EXPECT_EQ(shadeAt(picture, inset, h - 1 - inset), Shade::Red);
            EXPECT_EQ(shadeAt(picture, w - 1 - inset, h - 1 - inset), Shade::Blue);
            // Either side of the centre, the last stripe of A and the first of B.
            EXPECT_EQ(shadeAt(picture, w / 2 - w / 32, h / 3), stripe(index, 7));
            EXPECT_EQ(shadeAt(picture, w / 2 + w / 32, h / 3), stripe(index, 0));
            // The comment box (tinted over the video) lies inside the frame: pure video in a margin left and right
            // of it, the tint just inside, on a line through the box's lower part.
            const int boxY = h - 1 - w / 50;
            const QColor leftVideo = picture.pixelColor(inset, boxY);
            const QColor rightVideo = picture.pixelColor(w - 1 - inset, boxY);
            EXPECT_EQ(shadeAt(picture, inset, boxY), Shade::Red);
            EXPECT_EQ(shadeAt(picture, w - 1 - inset, boxY), Shade::Blue);
            const QColor leftBox = picture.pixelColor(w / 25, boxY);
            const QColor rightBox = picture.pixelColor(w - 1 - w / 25, boxY);
            EXPECT_GT(leftBox.green() - leftVideo.green(), 40);
            EXPECT_GT(rightBox.green() - rightVideo.green(), 40);
        }
    }
}
