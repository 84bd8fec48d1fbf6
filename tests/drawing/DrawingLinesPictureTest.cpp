/*
 * Renders a grid of lines, four styles down and four arrow types across, into one image and probes
 * single pixels of it. The scene is a layer tree: pitch stripes at the bottom, then the tool's
 * layer for the drawings, then the captions. Lines are placed in canvas fractions with y upwards,
 * whereas image rows run downwards, so a probe scales its point to pixels and then flips it. The
 * finished image is also saved as a PNG.
 */
#include "tests/common/DrawingTestSupport.h"
#include "tests/common/TestSupport.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr int pictureWidth = 1280;
constexpr int pictureHeight = 720;

std::shared_ptr<TextLayer> caption(const QString& text, const QRectF& frame, Qt::Alignment alignment)
{
    auto layer = TextLayer::make();
    layer->string = text;
    layer->fontSize = 20;
    layer->foregroundColor = Qt::white;
    layer->alignment = alignment;
    layer->setFrame(frame);
    layer->setBounds(QRectF(QPointF(0, 0), frame.size()));
    return layer;
}

} // namespace

// Lines of every arrow type, flat and in 3D, solid, dashed and curved, over a pitch: the picture in the
// documentation, checked where its heads and shadows must be.
TEST(DrawingLinesPicture, linesOfEveryArrowTypeFlatAndIn3D)
{
    auto scene = Layer::make();
    scene->setFrame(QRectF(0, 0, pictureWidth, pictureHeight));
    scene->setBounds(QRectF(0, 0, pictureWidth, pictureHeight));
    scene->backgroundColor = QColor(38, 110, 52);
    // Steps of two leave gaps: bands 160 wide start at x 0, 320, 640 and 960, and the background
    // between them forms the other stripes.
    for (int stripe = 0; stripe < 8; stripe += 2) {
        auto band = ShapeLayer::make();
        band->path.addRect(QRectF(stripe * pictureWidth / 8.0, 0, pictureWidth / 8.0, pictureHeight));
        band->fillColor = QColor(44, 122, 58);
        scene->addSublayer(band);
    }
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, pictureWidth, pictureHeight));
    scene->addSublayer(tool->layer());

    struct Style {
        const char* name;
        bool threeD;
        DrawingObjectLineType type;
        bool curved;
        bool animate;
        QColor color;
    };
    const Style styles[] = {
        { "flat", false, DrawingObjectLineType::solid, false, false, QColor(255, 128, 0) },
        { "dashed, curved", false, DrawingObjectLineType::dashed, true, false, QColor(255, 235, 59) },
        { "3D", true, DrawingObjectLineType::solid, false, true, QColor(229, 57, 53) },
        { "3D dashed", true, DrawingObjectLineType::dashed, false, true, QColor(66, 165, 245) },
    };
    const std::pair<DrawingObjectLineArrowType, const char*> arrows[] = {
        { DrawingObjectLineArrowType::none, "none" },
        { DrawingObjectLineArrowType::start, "start" },
        { DrawingObjectLineArrowType::end, "end" },
        { DrawingObjectLineArrowType::both, "both" },
    };
    // Filled row by row, so a line's index is row * 4 + column. The probes below rely on it: 0 is
    // flat without heads, 3 flat with both, 8 the solid 3D line without heads. A new row or column
    // moves these indices.
    std::vector<std::shared_ptr<DrawingObjectLine>> lines;
    for (int row = 0; row < 4; ++row) {
        const Style& style = styles[row];
        // Rows from the top of the picture; the canvas counts y upwards.
        const double y = 1 - (row + 0.6) / 4.4;
        scene->addSublayer(
            caption(QString::fromLatin1(style.name), QRectF(10, y * pictureHeight - 12, 170, 30), Qt::AlignLeft));
        for (int column = 0; column < 4; ++column) {
            // Columns start at 0.17, 0.38, 0.59 and 0.80. A line is 0.16 wide, so the last one
            // ends at 0.96, still inside the picture.
            const double x = 0.17 + column * 0.21;
            std::optional<QPointF> control;
            if (style.curved)
                control = QPointF(x + 0.08, y + 0.09);
            auto line
                = DrawingObjectLine::make(style.color, 0.9, 0.004, style.animate, style.threeD, arrows[column].first,
                    QPointF(x, y - 0.03), QPointF(x + 0.16, y + 0.03), control, style.type, std::nullopt);
            showOnTool(*tool, line);
            lines.push_back(line);
        }
    }
    for (int column = 0; column < 4; ++column) {
        scene->addSublayer(caption(QString::fromLatin1(arrows[column].second),
            QRectF((0.17 + column * 0.21) * pictureWidth, pictureHeight - 40, 0.16 * pictureWidth, 30),
            Qt::AlignHCenter));
    }

    const QImage picture
        = LayerRenderer::renderImage(*scene, QSize(pictureWidth, pictureHeight), currentMediaTime() + 0.7, Qt::black);
    // Takes a point in canvas pixels. Canvas y 0 is the bottom row, which is row 719 of the image.
    const auto pixel = [&](const QPointF& canvasPoint) {
        return picture.pixelColor(qRound(canvasPoint.x()), pictureHeight - 1 - qRound(canvasPoint.y()));
    };
    // The end head of the flat line with both heads is orange; the one without heads shows the pitch there.
    const auto& both = lines[3];
    const QPointF tip(both->endPoint.x() * pictureWidth, both->endPoint.y() * pictureHeight);
    // Stepping back from the very tip avoids its blended edge. The line climbs 43.2 over 204.8,
    // about 1 in 5, so 4 left and 1 down stays near its axis.
    const QPointF inHead = tip - QPointF(4, 1);
    EXPECT_GT(pixel(inHead).red(), 200);
    const auto& none = lines[0];
    const QPointF noneTip(none->endPoint.x() * pictureWidth, none->endPoint.y() * pictureHeight);
    // The pitch's red is 38 or 44, far below the limit of 100.
    EXPECT_LT(pixel(noneTip + QPointF(6, 0)).red(), 100);
    // A 3D line's arc rises over its darker shadow chord.
    const auto& arc = lines[8];
    const QPointF middle = (arc->startPoint + arc->endPoint) / 2;
    const QColor chord = pixel(QPointF(middle.x() * pictureWidth, middle.y() * pictureHeight));
    // The stripes have green 110 and 122, so a value under 110 means something darker lies over
    // the pitch.
    EXPECT_LT(chord.green(), 110);
    // A cubic curve whose two inner points are both raised by h stands 0.75 h above its chord in
    // the middle (3/8 + 3/8). The line is solid, so no dash gap can fall on the probe.
    const QPointF top(middle.x() * pictureWidth, (middle.y() + arc->controlHeight * 0.75) * pictureHeight);
    EXPECT_GT(pixel(top).red(), 150);

    const QString folder = fixtureCacheDir();
    // QImage::save does not create missing folders.
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/drawing-lines.png")));
}
