// A highlight of one angle exported with nothing drawn over it goes from the decoder to the encoder in YUV, scaled
// once; with a drawing in it and the drawings option on, every picture goes through the 32-bit picture drawings are
// laid over. The pictures before the drawing shows, both ways, are held against the source scaled by the same
// (bilinear) filter: the plain path must be at least as close. A one-angle layout made in the angle-layout editor,
// at its first size or scaled down, takes the plain path as the built-in one does.

#include "app/ui/AngleLayoutEditorWindowController.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoExporter.h"
#include "media/ExportSession.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/DefaultAngleLayouts.h"
#include "video/ui/AngleLayoutEditorView.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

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

QString limitedRangeSource(const char* name, const char* range)
{
    return MediaFixtures::generated(QStringLiteral("testsrc-1080p-709-%1.mp4").arg(name),
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=2", "-vf",
            QStringLiteral("scale=out_range=%1:out_color_matrix=bt709").arg(range), "-c:v", "libx264", "-preset",
            "ultrafast", "-qp", "4", "-pix_fmt", QString(range) == "pc" ? "yuvj420p" : "yuv420p", "-colorspace",
            "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", range });
}

// An arrow over a highlight's last 0.1 s: the 20 pictures before 0.8 s show the video alone.
std::shared_ptr<AnimatedDrawing> lateArrow()
{
    auto arrow = DrawingObjectLine::make(Qt::red, 1.0, 0.01, false, false, DrawingObjectLineArrowType::end,
        QPointF(0.2, 0.5), QPointF(0.8, 0.5), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
    arrow->start = 0.9;
    arrow->end = 1.0;
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->objects
        = { std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { arrow }) };
    return drawing;
}

} // namespace

struct ExportPlainPictures : PackageFixture {
    // The highlight's pictures exported at HD 720 without overlay or sound (with its drawings when asked), decoded
    // to raw 4:2:0; empty with a failure when the export fails.
    QByteArray exported(const std::shared_ptr<Highlight>& highlight, bool withDrawings, const QString& name)
    {
        AngleLayoutPlayerItem item(std::vector<std::shared_ptr<HighlightProtocol>> { highlight });
        auto composition = item.makeComposition(false);
        if (!composition) {
            ADD_FAILURE() << "no composition";
            return {};
        }
        auto exporter = VideoExporter::initWithPlayerItem(composition, item);
        exporter->exportWithOverlay = false;
        exporter->exportWithDrawings = withDrawings;
        exporter->exportWithAudio = false;
        std::optional<VideoExporter::ErrorPointer> end;
        exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
            if (error || progress == 1.0f)
                end = error;
        };
        const QString path = root.filePath(name + QStringLiteral(".mp4"));
        exporter->exportTo(path, false, QStringLiteral("HD 720"));
        const bool ended = waitUntil([&] { return end.has_value(); }, 120000);
        exporter->progressHandler = nullptr;
        if (!ended || *end) {
            ADD_FAILURE() << (ended ? (*end)->localizedDescription().toStdString() : "the export did not end");
            return {};
        }
        return rawPictures({ "-i", path }, QStringLiteral("null"));
    }
};

TEST_F(ExportPlainPictures, aSoleAngleStaysInYuvAndIsAtLeastAsCloseToTheSource)
{
    SKIP_WITHOUT_FFMPEG();
    for (const Source& source : { Source { "limited", "tv" }, Source { "full", "pc" } }) {
        SCOPED_TRACE(source.name);
        const QString file = limitedRangeSource(source.name, source.range);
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
        highlight->setAnimatedDrawingInCurrentAngle(lateArrow());
        constexpr qsizetype comparedFrames = 20;

        // The reference: the source's frames from the highlight's start, scaled bilinearly to limited-range 4:2:0.
        const QByteArray reference = rawPictures({ "-ss", "0.52", "-t", "1", "-i", file },
            QStringLiteral("scale=%1:%2:flags=bilinear:out_range=tv:out_color_matrix=bt709").arg(width).arg(height));
        ASSERT_GE(reference.size(), frameBytes * 20);

        std::array<std::array<double, 3>, 2> psnr {};
        for (const bool withDrawings : { false, true }) {
            const QByteArray pictures
                = exported(highlight, withDrawings, QStringLiteral("%1-%2").arg(source.name).arg(withDrawings));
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

// A layout of one angle made in the angle-layout editor (Add Angle in a new layout, as it comes and at 50 %) takes
// the plain path as the built-in layout of that angle does: as it comes, it exports the built-in layout's pictures;
// at 50 %, which exports at its own smaller size, its pictures differ from those through the 32-bit picture (an
// arrow late in the highlight sends every picture there).
TEST_F(ExportPlainPictures, aOneAngleLayoutMadeInTheEditorTakesThePlainPathToo)
{
    SKIP_WITHOUT_FFMPEG();
    const QString file = limitedRangeSource("limited", "tv");
    ASSERT_FALSE(file.isEmpty());
    auto video = AngleVideo::open(addVideoFile(file, QStringLiteral("limited.mp4")), 0, 0, 0, true);
    ASSERT_NE(video, nullptr);
    auto camera = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid(), { video });
    const auto exportedWith = [&](std::shared_ptr<AngleLayout> layout, const QString& name, bool throughDrawings) {
        layout->videoSize = QSize(1920, 1080);
        auto highlight = std::make_shared<Highlight>(nullptr, 0.52, 1.52);
        highlight->setPinnedAngleLayout(std::move(layout));
        if (throughDrawings)
            highlight->setAnimatedDrawingInCurrentAngle(lateArrow());
        return exported(highlight, throughDrawings, name);
    };
    const QByteArray builtIn = exportedWith(std::make_shared<AngleLayout>(QStringLiteral("Main"),
                                                std::vector<AnglePosition> { AnglePosition::withNewTrackIDs(camera, 0, 0, false) }),
        QStringLiteral("built-in"), false);
    ASSERT_GE(builtIn.size(), frameBytes * 20);

    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        if (auto* field = qobject_cast<QLineEdit*>(alert.accessoryView()))
            field->setText(QStringLiteral("By hand"));
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    AngleLayoutEditorWindowController editor;
    editor.showWindow();
    auto* addAngle = editor.window()->findChild<QToolButton*>(QStringLiteral("addAngle"));
    ASSERT_NE(addAngle, nullptr);
    addAngle->click();
    ASSERT_TRUE(waitUntil([&] { return editor.canvas()->currentLayout() != nullptr; }));
    // The layout as the project makes it from the stored preset.
    const auto stored = [&]() -> std::shared_ptr<AngleLayout> {
        spinEventLoop(50);
        const auto presets = CoreDataController::shared()->fetch<AngleLayoutPreset>();
        if (!presets || presets->size() != 1u || (*presets)[0].positions.size() != 1u)
            return nullptr;
        return DefaultAngleLayouts::fromPreset((*presets)[0], 1, [&](int, double x, double y, bool audio, double scale) {
            return AnglePosition::withNewTrackIDs(camera, x, y, audio, scale);
        });
    };
    for (const QString scale : { "as added", "Scale 50%" }) {
        SCOPED_TRACE(scale.toStdString());
        if (scale != "as added") {
            const QPointF middle = editor.canvas()->currentLayout()->positions[0].rectValue().center();
            std::unique_ptr<QMenu> menu(editor.canvas()->menuForPoint(middle));
            ASSERT_TRUE(menu);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == scale)
                    chosen = action;
            ASSERT_NE(chosen, nullptr);
            chosen->trigger();
        }
        auto layout = stored();
        ASSERT_NE(layout, nullptr);
        const QString name = QStringLiteral("by-hand-%1").arg(scale.right(3));
        const QByteArray plain = exportedWith(layout, name, false);
        const QByteArray through = exportedWith(stored(), name + QStringLiteral("-drawn"), true);
        ASSERT_EQ(plain.size(), through.size());
        const qsizetype frame = plain.size() / 25;
        ASSERT_GE(plain.size(), frame * 20);
        EXPECT_NE(plain.first(frame * 20), through.first(frame * 20)) << "the pictures before the arrow";
        if (scale == "as added") {
            EXPECT_TRUE(plain == builtIn) << "Y against the built-in layout's: " << planePsnr(plain, builtIn, 25)[0]
                                          << " dB";
        }
    }
    SkinnedAlert::setTestResponder({});
    editor.closeWindow();
}
