#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "services/Appearance.h"
#include "services/Preferences.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace {

const QColor barColor(0, 160, 0);

} // namespace

// What the canvas paints, read back from an offscreen rendering: at zoom 1 one second is one pixel.
class TimelineViewPainting : public TimelinePaneFixture {
protected:
    // The whole canvas, painted afresh.
    QImage render()
    {
        paintAll();
        QImage image(view()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view()->render(&image);
        return image;
    }
    // Only the region painted again, over an earlier rendering.
    void renderOver(QImage& image, const QRegion& region) const
    {
        view()->render(&image, region.boundingRect().topLeft(), region);
    }

    // The pixel column of a time, in the middle of the first row's bars.
    QColor at(const QImage& image, double seconds, int y = 15) const
    {
        return image.pixelColor(static_cast<int>(std::floor(xOf(seconds))), y);
    }

    // A row packed with bars thinner than a pixel, 0.4 s long every 0.5 s from 200 s to 300 s, and one on its own.
    std::shared_ptr<Row> packedRow()
    {
        const auto packed = row(QStringLiteral("Packed"), barColor);
        highlight(packed, 100.3, 100.5);
        for (int i = 0; i < 200; ++i)
            highlight(packed, 200 + i * 0.5, 200 + i * 0.5 + 0.4);
        highlight(packed, 400, 440);
        return packed;
    }
};

TEST_F(TimelineViewPainting, BarsThinnerThanAPixelStayVisibleAndSelectedOnesStandOut)
{
    ASSERT_DOUBLE_EQ(xOf(1), 1.0);
    const auto packed = packedRow();
    const auto& bars = packed->highlights();
    const auto chosen = bars[101]; // 250 s, inside the packed run
    chosen->selected = true;
    const QImage image = render();

    // The lone bar a fifth of a pixel wide still fills its pixel column with its colour.
    EXPECT_EQ(at(image, 100.3), barColor);
    // Inside the packed run the bars show in their colour, not as a comb of outlines.
    for (const double seconds : { 210.0, 230.0, 270.0, 290.0 })
        EXPECT_EQ(at(image, seconds), barColor) << seconds;
    // The selected one keeps its light grey over the run, with the halo around it.
    EXPECT_EQ(at(image, 250), QColor(Qt::lightGray));
    EXPECT_NE(at(image, 250, 1), at(image, 350, 1)) << "no halo above the selected bar";
    // Every bar has its hit entry, however thin.
    const auto entries = std::count_if(view()->eventLocations().begin(), view()->eventLocations().end(),
        [](const EventLocation& location) { return location.eventContent.type == EventContentType::highlight; });
    EXPECT_EQ(entries, static_cast<long>(bars.size()));
    const auto* hit
        = findEventLocation(view()->eventLocations(), QPointF(xOf(250.2), 15), { EventContentType::highlight });
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->eventContent.objectAs<Highlight>(), chosen);
}

// The play head and a drag repaint narrow strips and one band; what they paint must be what a whole repaint paints,
// or every pass of the play head would leave a trail through packed bars and halos.
TEST_F(TimelineViewPainting, PartialRepaintsPaintWhatAWholeRepaintPaints)
{
    const auto packed = packedRow();
    packed->highlights()[60]->selected = true; // 230 s
    packed->highlights().back()->selected = true; // the wide bar at 400 s
    const auto other = row(QStringLiteral("Other"), QColor(200, 40, 40));
    for (int i = 0; i < 60; ++i)
        highlight(other, i * 10.0, i * 10.0 + 3.5 + (i % 4));
    const QImage whole = render();
    const auto entriesBefore = view()->eventLocations().size();

    // One region of a few rectangles, drawn one by one, then many narrow strips one at a time.
    QImage patched = whole.copy();
    const QRegion region
        = QRegion(150, 0, 5, view()->height()) + QRegion(450, 0, 5, view()->height()) + QRegion(195, 26, 120, 36);
    ASSERT_GT(region.rectCount(), 1);
    renderOver(patched, region);
    EXPECT_EQ(view()->eventLocations().size(), entriesBefore) << "a bar recorded twice or lost";
    for (int x = 3; x < view()->width(); x += 37)
        renderOver(patched, QRegion(x, 0, 5 + x % 3, view()->height()));

    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            differing += whole.pixel(x, y) != patched.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    // Each bar is recorded once, however many rectangles it was drawn in.
    EXPECT_EQ(view()->eventLocations().size(), entriesBefore);
}

// Rounded bars are copied from cached ends and a middle column, placed to a sixteenth of a pixel: each must look like
// the bar drawn on its own.
TEST_F(TimelineViewPainting, CopiedRoundedBarsMatchTheBarDrawnDirectly)
{
    Preferences::set(QStringLiteral("timelineShowHighlightIndex"), false);
    view()->reloadAppearance();
    const auto bars = row(QStringLiteral("Wide"), barColor);
    const QImage empty = render();
    struct Case {
        double start, length;
    };
    for (const Case& c : { Case { 100, 12 }, Case { 100.37, 40.3 }, Case { 200.5, 13.9 }, Case { 300.94, 150.06 } }) {
        bars->mutableHighlights().clear();
        highlight(bars, c.start, c.start + c.length);
        const QImage copied = render();
        QImage drawn = empty.copy();
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Appearance::shared().color(QStringLiteral("rowBorder")), 0.5));
            painter.setBrush(barColor);
            painter.drawRoundedRect(QRectF(xOf(c.start), 2, xOf(c.length), 26), 3, 3);
        }
        int worst = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < copied.width(); ++x) {
                const QRgb a = copied.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
            }
        }
        // Smoothing of an edge placed a thirty-second of a pixel off, at most.
        EXPECT_LE(worst, 12) << c.start << " + " << c.length;
    }
    Preferences::remove(QStringLiteral("timelineShowHighlightIndex"));
}
