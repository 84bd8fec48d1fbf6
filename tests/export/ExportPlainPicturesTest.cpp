// A highlight of one angle exported with nothing drawn over it goes from the decoder to the encoder in YUV, scaled
// once; with a drawing in it and the drawings option on, every picture goes through the 32-bit picture drawings are
// laid over. The pictures before the drawing shows, both ways, are held against the source scaled by the same
// (bilinear) filter: the plain path must be at least as close.

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoExporter.h"
#include "media/ExportSession.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr qsizetype frameBytes = qsizetype(width) * height * 3 / 2;

QByteArray rawPictures(const QStringList& input, const QString& filter)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { "-v", "error" } + input
            + QStringList { "-an", "-vf", filter, "-pix_fmt", "yuv420p", "-f", "rawvideo", "-" });
    if (!process.waitForFinished(scaledMs(120000)))
        return {};
    return process.readAllStandardOutput();
}

// Peak signal to noise of each plane (Y, Cb, Cr) of the first `frames` of `pictures` against `reference`.
std::array<double, 3> planePsnr(const QByteArray& pictures, const QByteArray& reference, qsizetype frames)
{
    frames = std::min({ frames, pictures.size() / frameBytes, reference.size() / frameBytes });
    const qsizetype planeStart[] = { 0, qsizetype(width) * height, qsizetype(width) * height * 5 / 4 };
    const qsizetype planeBytes[] = { qsizetype(width) * height, qsizetype(width) * height / 4, qsizetype(width) * height / 4 };
    std::array<double, 3> psnr {};
    for (int plane = 0; plane < 3; ++plane) {
        double squares = 0;
        for (qsizetype frame = 0; frame < frames; ++frame) {
            const qsizetype start = frame * frameBytes + planeStart[plane];
            for (qsizetype i = 0; i < planeBytes[plane]; ++i) {
                const double difference = double(static_cast<unsigned char>(pictures[start + i]))
                    - double(static_cast<unsigned char>(reference[start + i]));
                squares += difference * difference;
            }
        }
        const double mean = squares / std::max<double>(1, double(frames * planeBytes[plane]));
        psnr[plane] = 10 * std::log10(255.0 * 255.0 / std::max(mean, 1e-9));
    }
    return psnr;
}

struct Source {
    const char* name;
    const char* range; // as ffmpeg names it
};

} // namespace

struct ExportPlainPictures : PackageFixture { };

TEST_F(ExportPlainPictures, aSoleAngleStaysInYuvAndIsAtLeastAsCloseToTheSource)
{
    SKIP_WITHOUT_FFMPEG();
    for (const Source& source : { Source { "limited", "tv" }, Source { "full", "pc" } }) {
        SCOPED_TRACE(source.name);
        const QString file = MediaFixtures::generated(QStringLiteral("testsrc-1080p-709-%1.mp4").arg(source.name),
            { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=2", "-vf",
                QStringLiteral("scale=out_range=%1:out_color_matrix=bt709").arg(source.range), "-c:v", "libx264",
                "-preset", "ultrafast", "-qp", "4", "-pix_fmt", QString(source.range) == "pc" ? "yuvj420p" : "yuv420p",
                "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range",
                source.range });
        ASSERT_FALSE(file.isEmpty());
        const QString name = QStringLiteral("%1.mp4").arg(source.name);
        auto video = AngleVideo::open(addVideoFile(file, name), 0, 0, 0, true);
        ASSERT_NE(video, nullptr);
        auto camera = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid(), { video });
        auto layout = std::make_shared<AngleLayout>(
            QStringLiteral("Main"), std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) });
        layout->videoSize = QSize(1920, 1080);
        auto highlight = std::make_shared<Highlight>(nullptr, 0.52, 1.52);
        highlight->setPinnedAngleLayout(layout);
        // An arrow over the highlight's last 0.1 s: the 20 pictures before 0.8 s show the video alone.
        auto arrow = DrawingObjectLine::make(Qt::red, 1.0, 0.01, false, false, DrawingObjectLineArrowType::end,
            QPointF(0.2, 0.5), QPointF(0.8, 0.5), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
        arrow->start = 0.9;
        arrow->end = 1.0;
        auto drawing = std::make_shared<AnimatedDrawing>();
        drawing->objects = { std::make_shared<AnimatedDrawingObject>(
            std::vector<std::shared_ptr<DrawingObject>> { arrow }) };
        highlight->setAnimatedDrawingInCurrentAngle(drawing);
        constexpr qsizetype comparedFrames = 20;

        // The reference: the source's frames from the highlight's start, scaled bilinearly to limited-range 4:2:0.
        const QByteArray reference = rawPictures({ "-ss", "0.52", "-t", "1", "-i", file },
            QStringLiteral("scale=%1:%2:flags=bilinear:out_range=tv:out_color_matrix=bt709").arg(width).arg(height));
        ASSERT_GE(reference.size(), frameBytes * 20);

        std::array<std::array<double, 3>, 2> psnr {};
        for (const bool withDrawings : { false, true }) {
            AngleLayoutPlayerItem item(std::vector<std::shared_ptr<HighlightProtocol>> { highlight });
            auto composition = item.makeComposition(false);
            ASSERT_NE(composition, nullptr);
            auto exporter = VideoExporter::initWithPlayerItem(composition, item);
            exporter->exportWithOverlay = false;
            exporter->exportWithDrawings = withDrawings;
            exporter->exportWithAudio = false;
            std::optional<VideoExporter::ErrorPointer> end;
            exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
                if (error || progress == 1.0f)
                    end = error;
            };
            const QString path = root.filePath(QStringLiteral("%1-%2.mp4").arg(source.name).arg(withDrawings));
            exporter->exportTo(path, false, QStringLiteral("HD 720"));
            ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 120000));
            exporter->progressHandler = nullptr;
            ASSERT_EQ(*end, nullptr) << (*end)->localizedDescription().toStdString();
            const QByteArray pictures = rawPictures({ "-i", path }, QStringLiteral("null"));
            EXPECT_EQ(pictures.size(), reference.size());
            psnr[withDrawings] = planePsnr(pictures, reference, comparedFrames);
        }
        for (int plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(plane);
            // Swapped planes, a range left full or a picture out of place fall far below this.
            EXPECT_GT(psnr[false][plane], 32);
            EXPECT_GT(psnr[true][plane], 32);
            // The encoder's threads follow the machine's cores, and its choices move a plane's difference between
            // the two exports by up to about 0.6 dB (seen from one core to twelve).
            EXPECT_GT(psnr[false][plane], psnr[true][plane] - 1.0)
                << "plain " << psnr[false][plane] << " dB, through 32 bits " << psnr[true][plane] << " dB";
        }
    }
}
