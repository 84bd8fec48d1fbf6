#include "tests/timeline/ui/TimelinePaneFixture.h"

#include "services/Appearance.h"
#include "services/Preferences.h"
#include "timeline/ui/TimelineCache.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include <cmath>
#include <map>
#include <vector>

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
    const EventLocationList hits = view()->eventLocations();
    const auto entries = std::count_if(hits.begin(), hits.end(),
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
    // Wide bars, and narrow ones whose ends come close or share a column.
    for (const Case& c : { Case { 100, 12 }, Case { 100.37, 40.3 }, Case { 200.5, 13.9 }, Case { 300.94, 150.06 },
             Case { 100, 6 }, Case { 100.2, 6.3 }, Case { 100.9, 6.05 }, Case { 250.5, 6.9 }, Case { 250.1, 7.4 },
             Case { 400.8, 8.1 }, Case { 400.3, 10.6 } }) {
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

namespace {

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

} // namespace

// The play head's strips and a drag's band over bars of every width a zoom makes of them: thinner than a pixel,
// narrow, rounded and close-ended, rounded and wide; some selected, one row in list order other than by time.
TEST_F(TimelineViewPainting, PartialRepaintsPaintWhatAWholeRepaintPaintsAtEveryZoom)
{
    packedRow()->highlights()[60]->selected = true;
    const auto mixed = row(QStringLiteral("Mixed"), QColor(200, 40, 40));
    for (int i = 0; i < 90; ++i)
        highlight(mixed, i * 6.5, i * 6.5 + 0.3 + (i % 9) * 0.7)->selected = i % 17 == 0;
    const auto unordered = row(QStringLiteral("Unordered"), QColor(40, 40, 200));
    for (int i = 30; i > 0; --i)
        highlight(unordered, i * 19.0, i * 19.0 + 2 + (i % 5) * 3.1);

    for (const double zoom : { 1.0, 2.5, 7.3, 20.0 }) {
        document->setZoom(zoom);
        const QImage whole = render();
        QImage patched = whole.copy();
        const int step = static_cast<int>(37 * zoom);
        for (int x = 3; x < view()->width(); x += step)
            renderOver(patched, QRegion(x, 0, 5 + x % 3, view()->height()));
        renderOver(patched, QRegion(static_cast<int>(xOf(200)), 26, static_cast<int>(xOf(60)), 36));
        EXPECT_EQ(differingPixels(whole, patched), 0) << "zoom " << zoom;
    }
}

// Bars are found by time between paints: every kind of edit shows on the next one, announced or not.
TEST_F(TimelineViewPainting, BarsFollowTheEditsMadeSinceTheLastPaint)
{
    const auto bars = row(QStringLiteral("Bars"), barColor);
    for (int i = 0; i < 20; ++i)
        highlight(bars, i * 10.0, i * 10.0 + 5);
    ASSERT_EQ(at(render(), 52), barColor);

    // Announced edits: a highlight added and one removed.
    bars->addHighlight(std::make_shared<Highlight>(bars, 300, 310), { .quiet = true, .plain = true });
    EXPECT_EQ(at(render(), 305), barColor);
    const auto removed = bars->highlights()[5];
    bars->removeHighlight(removed, { .quiet = true });
    EXPECT_NE(at(render(), 52), barColor);

    // Times stored directly, as a drag stores them, and the list changed from outside, out of time order.
    const auto moved = bars->highlights()[2];
    moved->storeStart(400);
    moved->storeEnd(420);
    bars->highlightTimesChanged();
    QImage image = render();
    EXPECT_EQ(at(image, 410), barColor);
    EXPECT_NE(at(image, 22), barColor);
    highlight(bars, 500, 510);
    bars->mutableHighlights().insert(bars->mutableHighlights().begin(), std::make_shared<Highlight>(bars, 550, 560));
    bars->highlights().front()->setRow(bars);
    image = render();
    EXPECT_EQ(at(image, 505), barColor);
    EXPECT_EQ(at(image, 555), barColor);

    // Every visible bar still has its hit entry, and nothing else does.
    const EventLocationList hits = view()->eventLocations();
    const auto entries = std::count_if(hits.begin(), hits.end(),
        [](const EventLocation& location) { return location.eventContent.type == EventContentType::highlight; });
    EXPECT_EQ(entries, static_cast<long>(bars->highlights().size()));
}

// Numbers count the visible highlights of the row in list order, whichever bars a paint looks at.
TEST_F(TimelineViewPainting, ABarInViewIsNumberedByItsPlaceInTheRow)
{
    const auto bars = row(QStringLiteral("Bars"), barColor);
    for (int i = 0; i < 50; ++i)
        highlight(bars, i * 12.0, i * 12.0 + 10);
    bars->highlights()[3]->isVisible = false;
    document->setZoom(20);
    const QRect area(static_cast<int>(xOf(480)) - 2, 0, static_cast<int>(xOf(10)) + 4, 30);
    // Only the 41st bar's part of the canvas, painted again; hidden bars before it are not counted.
    QImage numbered = render();
    numbered.fill(Qt::transparent);
    renderOver(numbered, QRegion(area));

    Preferences::set(QStringLiteral("timelineShowHighlightIndex"), false);
    view()->reloadAppearance();
    QImage expected = render();
    {
        QPainter painter(&expected);
        painter.setPen(TimelineCache::textColor(bars->textColorCache()));
        painter.drawStaticText(QPointF(xOf(480) + 1, 2), TimelineCache::shared().numberText(40));
    }
    Preferences::remove(QStringLiteral("timelineShowHighlightIndex"));
    view()->reloadAppearance();
    EXPECT_EQ(differingPixels(expected.copy(area), numbered.copy(area)), 0);
}

namespace {

// A paint engine that only counts: the rectangles and shapes filled in each band of `bandHeight` pixels (by the
// top of what is filled, under the painter's transform).
class FillCounter : public QPaintEngine {
public:
    explicit FillCounter(int bandHeight)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_bandHeight(bandHeight)
    {
    }
    std::map<int, int> fillsByBand;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(QRectF(rects[i]));
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(rects[i]);
    }
    void drawPath(const QPainterPath& path) override { note(path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { note(target); }
    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        note(target);
    }
    void drawTextItem(const QPointF&, const QTextItem&) override { }

private:
    void note(const QRectF& rect) { ++fillsByBand[int(m_transform.mapRect(rect).top()) / m_bandHeight]; }
    QTransform m_transform;
    int m_bandHeight;
};

class CountingDevice : public QPaintDevice {
public:
    CountingDevice(QSize size, int bandHeight)
        : engine(bandHeight)
        , m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable FillCounter engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
};

} // namespace

// The whole match of two rows of 20,000 highlights each (some thirty to a pixel column): a paint's work is bounded by
// the pane, not by the highlights, yet a selected bar among them shows selected, the wide bar keeps its shape and a
// click finds the highlight under the pointer.
TEST_F(TimelineViewPainting, ACrowdedWholeMatchFillsAtMostOncePerColumnAndClicksFindTheBar)
{
    ASSERT_DOUBLE_EQ(xOf(1), 1.0);
    const auto crowded = row(QStringLiteral("Crowded"), barColor);
    const auto second = row(QStringLiteral("Second"), barColor);
    for (const auto& band : { crowded, second }) {
        for (int i = 0; i < 20000; ++i)
            highlight(band, i * 0.025, i * 0.025 + 0.015, { QStringLiteral("Pass") });
    }
    const auto lone = highlight(crowded, 550.2, 550.5);
    const auto wide = highlight(second, 560, 590);
    const auto chosen = crowded->highlights()[8000]; // 200 s, inside the crowd
    chosen->selected = true;

    const QImage image = render();
    EXPECT_EQ(at(image, 100), barColor);
    EXPECT_EQ(at(image, 200), QColor(Qt::lightGray)) << "the selected bar inside the crowd";
    EXPECT_EQ(at(image, 550.3), barColor);
    EXPECT_EQ(at(image, 575, 45), barColor) << "the wide bar";

    const int width = view()->width();
    CountingDevice device(view()->size(), 30);
    view()->render(&device);
    for (const int band : { 0, 1 }) {
        SCOPED_TRACE(band);
        ASSERT_TRUE(device.engine.fillsByBand.count(band));
        EXPECT_LE(device.engine.fillsByBand[band], width);
    }

    // A click at whole-match zoom selects the highlight under the pointer, alone or in the crowd.
    press(QPointF(xOf(550.35), 15));
    release(QPointF(xOf(550.35), 15));
    EXPECT_TRUE(lone->selected);
    EXPECT_FALSE(chosen->selected);
    press(QPointF(xOf(300.007), 15));
    release(QPointF(xOf(300.007), 15));
    EXPECT_FALSE(lone->selected);
    const auto selected = timeline->selectedHighlights();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NEAR(selected.front()->start(), 300, 1) << "a highlight under the pointer's pixel column";
    EXPECT_EQ(at(render(), 300), QColor(Qt::lightGray));
}

// A number shown again at the same zoom is laid from a kept picture of its text: pixel for pixel what drawing the
// text gives, at any fraction of a pixel, and never a picture of another number, colour or place once the row's
// colour, the zoom or the numbering changed.
TEST_F(TimelineViewPainting, NumbersLaidFromKeptPicturesAreTheirTextAfterEveryChange)
{
    TimelineCache& cache = TimelineCache::shared();
    const QFont font = view()->font();
    ASSERT_EQ(cache.numberPicture(4711, 0.3, Qt::black, font, 96), nullptr) << "drawn on the first request";
    ASSERT_NE(cache.numberPicture(4711, 0.3, Qt::black, font, 96), nullptr);
    EXPECT_EQ(cache.numberPicture(4711, 0.3, Qt::white, font, 96), nullptr) << "another colour is another picture";

    const std::vector<std::shared_ptr<Row>> rows { row(QStringLiteral("Light"), QColor(230, 230, 120)),
        row(QStringLiteral("Dark"), QColor(20, 40, 120)) };
    // 120 bars a row, wide enough for numbers of one to three digits, their left edges at many fractions of a pixel.
    for (const auto& band : rows) {
        for (int i = 0; i < 120; ++i)
            highlight(band, i * 4.7 + (i % 7) * 0.0137, i * 4.7 + (i % 7) * 0.0137 + 3);
    }
    // The canvas painted twice (the second time from pictures) against the bars without numbers and the numbers
    // drawn as text over them.
    const auto expectNumbersAsText = [&](const char* after) {
        SCOPED_TRACE(after);
        render();
        const QImage numbered = render();
        Preferences::set(QStringLiteral("timelineShowHighlightIndex"), false);
        view()->reloadAppearance();
        QImage expected = render();
        Preferences::remove(QStringLiteral("timelineShowHighlightIndex"));
        view()->reloadAppearance();
        QPainter painter(&expected);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            painter.setPen(TimelineCache::textColor(rows[r]->textColorCache()));
            int number = 0;
            for (const auto& bar : rows[r]->highlights()) {
                if (!bar->isVisible)
                    continue;
                painter.drawStaticText(
                    QPointF(xOf(bar->start()) + 1, 2 + 30.0 * double(r)), cache.numberText(++number));
            }
        }
        painter.end();
        EXPECT_EQ(differingPixels(expected, numbered), 0);
    };
    document->setZoom(20);
    expectNumbersAsText("first paints");
    rows[0]->setColor(QColor(30, 20, 60));
    expectNumbersAsText("a dark colour for the light row");
    document->setZoom(23.3);
    expectNumbersAsText("another zoom");
    rows[1]->highlights()[2]->isVisible = false;
    expectNumbersAsText("a bar hidden before the others");
}
