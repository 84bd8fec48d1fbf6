/*
 * Builds pie and bar charts from a report item's results, with one view per chart type kept on the
 * item. update() finds or creates the view, compares the current inputs with those of the last
 * build, and rebuilds series, axes, texts and highlights only when they differ. Each rebuild
 * raises m_buildCount, by which picture() knows that its kept image is out of date. A click on a
 * slice or bar looks up m_highlights by series, set and index and leaves as valueSelected. Value
 * texts drawn by the view itself are placed again whenever the plot area changes.
 */
#include "reports/ui/ReportChartView.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ui/ReportWidgetFrame.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLegendMarker>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pie fills this share of the plot area; the hole and the ring are fractions of it.
constexpr double pieSize = 0.8;
// The ring around the hole: white at about 40 %.
const QColor ringColor(255, 255, 255, 105);

// Sizes read from a file may be anything; the text layout gets 1 to 500 points.
QFont systemFont(double points)
{
    QFont font;
    // Clamping cannot bring NaN into range, so a size that is not finite becomes 12.
    font.setPointSizeF(std::isfinite(points) ? std::clamp(points, 1.0, 500.0) : 12.0);
    return font;
}

// Limits a share to 0 to 1: 1.7 counts as 1, and NaN or an infinity as 0.
double fraction(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QString valueText(double value, const std::optional<ReportValueFormatter>& formatter)
{
    // Without a formatter the value gets one decimal in the user's notation.
    return formatter ? formatter->string(value) : QLocale().toString(value, 'f', 1);
}

// Bar categories must differ: a repeated title gets invisible characters appended.
QStringList distinctTitles(const QStringList& titles)
{
    QStringList distinct;
    for (QString title : titles) {
        // Three titles "A" become "A", "A" with one zero-width space and "A" with two. The
        // category axis drops repeated names, which would leave fewer categories than bars and
        // shift the later titles.
        while (distinct.contains(title))
            title += QChar(0x200B);
        distinct.push_back(title);
    }
    return distinct;
}

bool hasDocument(const ReportItemChart& item)
{
    const auto report = item.report();
    return report && report->document();
}

} // namespace

ReportChartView::ReportChartView(ReportItemChartType type, QWidget* parent)
    : QChartView(parent)
    , m_type(type)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setBackgroundRoundness(0);
    chart()->setAnimationOptions(QChart::NoAnimation);
    // As a child of the chart, the text is drawn in its coordinates and deleted with it.
    m_noData = new QGraphicsSimpleTextItem(localized("No data available", "No data available for chart"), chart());
    m_noData->hide();
    connect(chart(), &QChart::plotAreaChanged, this, [this] { placeValueTexts(); });
}

ReportChartView* ReportChartView::of(QObject* object)
{
    return qobject_cast<ReportChartView*>(object);
}

QMetaObject::Connection ReportChartView::onValueSelected(
    QObject* context, std::function<void(const std::optional<Highlights>&)> handler)
{
    // The connection ends by itself when the context object is destroyed.
    return connect(this, &ReportChartView::valueSelected, context, std::move(handler));
}

ReportChartView* ReportChartView::update(ReportItemChart& item, QWidget* parent)
{
    const ReportItemChartType type = item.chartType();
    for (ReportItemChartType other :
        { ReportItemChartType::Pie, ReportItemChartType::Bar, ReportItemChartType::HorizontalBar }) {
        auto* view = qobject_cast<QWidget*>(item.view(other));
        // Views of the other types are detached, not deleted: the item keeps them, and one whose
        // inputs still match needs no rebuild when its type returns.
        if (other != type && view && view->parentWidget())
            view->setParent(nullptr);
    }
    auto* view = qobject_cast<ReportChartView*>(item.view(type));
    if (!view) {
        view = new ReportChartView(type, parent);
        item.setView(type, view);
    } else if (view->parentWidget() != parent) {
        // Done only on a real change of parent, because setParent() hides the widget.
        view->setParent(parent);
    }
    // The size must be set before a build, since the "no data" text is centred by the view's width
    // and height.
    view->setGeometry(reportWidgetFrame(item.frame()));
    const Inputs inputs = inputsOf(item);
    // Returning here also keeps slices the user has pulled out, which a rebuild would put back.
    if (view->m_builtFrom && *view->m_builtFrom == inputs)
        return view;
    view->m_highlightsOnTap = inputs.highlightsOnTap;
    view->clear();
    if (type == ReportItemChartType::Pie)
        view->updatePie(item);
    else
        view->updateBars(item);
    view->m_builtFrom = inputs;
    ++view->m_buildCount;
    return view;
}

ReportChartView::Inputs ReportChartView::inputsOf(const ReportItemChart& item)
{
    Inputs inputs;
    inputs.result = item.resultVersion();
    if (const auto report = item.report()) {
        // The address serves only to tell one report from another; changes within the same report
        // show in the serial.
        inputs.report = report.get();
        inputs.reportChanges = report->changeSerial();
    }
    inputs.type = item.chartType();
    inputs.order = item.resultOrder();
    inputs.options = item.options();
    inputs.formatter = item.valueFormatter();
    inputs.size = reportWidgetFrame(item.frame()).size();
    // Without a document, a click on a slice also pulls it out or pushes it back.
    inputs.highlightsOnTap = !hasDocument(item);
    return inputs;
}

void ReportChartView::layOutNow()
{
    // A view that was never shown has not had its resize event: the chart takes the view's size here, and lays
    // out at once, so that what is rendered shows the series as they are now.
    if (chart()->size() != QSizeF(size())) {
        chart()->resize(QSizeF(size()));
        setSceneRect(chart()->geometry());
    }
    if (QGraphicsLayout* layout = chart()->layout())
        layout->activate();
}

const QImage& ReportChartView::picture(qreal devicePixelRatio)
{
    // A ratio that is zero, negative or not finite counts as 1.
    const qreal ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QSizeF pixels = QSizeF(size()) * ratio;
    // The limit applies to device pixels: a view of 400 by 300 at ratio 2 counts as 800 * 600 =
    // 480000.
    const bool fits = !pixels.isEmpty() && pixels.width() * pixels.height() <= maximumPicturePixels;
    const QSize wanted = fits ? pixels.toSize() : QSize();
    // Both checks are needed: the build count tells of new contents, the size of a resized view or
    // a screen with another ratio.
    if (m_pictureBuild == m_buildCount && m_picture.size() == wanted)
        return m_picture;
    m_pictureBuild = m_buildCount;
    if (!fits) {
        m_picture = QImage();
        return m_picture;
    }
    layOutNow();
    m_picture = QImage(wanted, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that it draws in view coordinates and the scene fills the
    // image at any ratio.
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(palette().color(QPalette::Base));
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene()->render(&painter, QRectF(QPointF(), QSizeF(size())), chart()->geometry());
    return m_picture;
}

void ReportChartView::drawPicture(QPainter& painter, const QRectF& target)
{
    const QImage& kept = picture(painter.device() ? painter.device()->devicePixelRatioF() : 1);
    if (!kept.isNull()) {
        painter.drawImage(target, kept);
        return;
    }
    // A null picture means either an empty view, with nothing to draw, or one over the pixel
    // limit.
    if (size().isEmpty())
        return;
    // Too large to keep: rendered into the painter, which draws only what its clip shows.
    layOutNow();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting keeps the clip the caller has set, and restore() brings it back afterwards.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.fillRect(target, palette().color(QPalette::Base));
    scene()->render(&painter, target, chart()->geometry());
    painter.restore();
}

void ReportChartView::paintThroughCanvas()
{
    // On the viewport, the child that paints and is opaque: under an effect it is neither, so that the canvas
    // paints beneath it (an opaque grandchild would keep the canvas from painting there, the effect showing
    // nothing in its place).
    if (qobject_cast<QGraphicsOpacityEffect*>(viewport()->graphicsEffect()))
        return;
    auto* clear = new QGraphicsOpacityEffect(viewport());
    clear->setOpacity(0);
    viewport()->setGraphicsEffect(clear);
}

void ReportChartView::pictureOutdated()
{
    // Moving a slice changes the scene without a new build, so the build count would still match
    // and the old image has to be dropped by hand.
    m_pictureBuild = 0;
    m_picture = QImage();
    // The parent is asked to repaint the area of this view, since it is the parent that shows the
    // picture.
    if (QWidget* host = parentWidget())
        host->update(geometry());
}

std::optional<ReportChartView::Highlights> ReportChartView::highlightsAt(
    const QAbstractSeries* series, int set, int index) const
{
    // A lookup with find() adds no entry for a position that has no highlights, and the answer is
    // then nullopt.
    const auto found = m_highlights.find({ series, set, index });
    return found == m_highlights.end() ? std::nullopt : found->second;
}

QString ReportChartView::noDataText() const
{
    return m_noData->text();
}

bool ReportChartView::showsNoData() const
{
    return m_noData->isVisible();
}

void ReportChartView::clear()
{
    m_highlights.clear();
    // These texts are children of the chart, not of the series, so removing the series would leave
    // them behind.
    for (const ValueText& text : m_valueTexts)
        delete text.item;
    m_valueTexts.clear();
    // Reset before the series are deleted: a layout change during removal may call
    // placeValueTexts(), which must not use a deleted series.
    m_valueSeries = nullptr;
    chart()->removeAllSeries();
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        // removeAxis() gives the axis back to the caller, so it is deleted here.
        delete axis;
    }
}

void ReportChartView::showNoData(bool shown)
{
    m_noData->setVisible(shown);
    if (shown) {
        const QRectF box = m_noData->boundingRect();
        // A text 120 wide in a view 400 wide starts at (400 - 120) / 2 = 140.
        m_noData->setPos((width() - box.width()) / 2, (height() - box.height()) / 2);
    }
}

void ReportChartView::applyLegend(const ReportItemChart::Options& options)
{
    chart()->legend()->setVisible(options.showLegend);
    if (options.showLegend)
        chart()->legend()->setFont(systemFont(options.legendFontSize));
}

void ReportChartView::updatePie(ReportItemChart& item)
{
    const ReportItemChart::Options& options = item.options();
    QChart* pie = chart();
    applyLegend(options);
    const auto data = item.pieData();
    // Set on both outcomes, so that a text left from an earlier build disappears once there is
    // data.
    showNoData(!data);
    if (!data)
        return;

    // The stored start angle counts from three o'clock, the library's from twelve.
    const double start = std::isfinite(options.pieStartAngle) ? std::fmod(options.pieStartAngle - 270, 360) : 0;
    // A span of 180 gives half a pie; one that is not finite gives the full circle.
    const double span = std::isfinite(options.pieMaxAngle) ? std::clamp(options.pieMaxAngle, 0.0, 360.0) : 360;
    auto* series = new QPieSeries();
    series->setPieSize(pieSize);
    // The library measures the hole against the plot area, not the pie, so a fraction of 0.5
    // becomes 0.8 * 0.5 = 0.4.
    series->setHoleSize(pieSize * fraction(item.pieHoleFraction()));
    // A stored 270 becomes 0, twelve o'clock; a stored 0 becomes -270, the same direction as 90,
    // three o'clock.
    series->setPieStartAngle(start);
    series->setPieEndAngle(start + span);
    int index = 0;
    for (const ReportItemChart::Slice& entry : data->slices) {
        // A value that is not finite still gets a slice, of size zero, so that slice numbers stay
        // in step with the data.
        auto* slice
            = series->append(valueText(entry.value, data->formatter), std::isfinite(entry.value) ? entry.value : 0);
        slice->setColor(entry.color);
        slice->setBorderColor(Qt::white);
        slice->setLabelColor(entry.valueTextColor);
        slice->setLabelFont(systemFont(options.valueFontSize));
        slice->setLabelVisible(options.showValueLabels);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        // A pie has a single set, so its keys use 0 there, and the click handler below looks up
        // the same key.
        m_highlights[{ series, 0, index }] = entry.highlights;
        connect(slice, &QPieSlice::clicked, this, [this, series, slice, index] {
            if (m_highlightsOnTap) {
                slice->setExploded(!slice->isExploded());
                pictureOutdated();
            }
            emit valueSelected(highlightsAt(series, 0, index));
        });
        ++index;
    }
    pie->addSeries(series);
    // Markers exist only once the series is in the chart. They start with the slice labels, which
    // hold the value texts here, so the names are put in their place.
    const auto markers = pie->legend()->markers(series);
    for (qsizetype marker = 0; marker < markers.size() && marker < qsizetype(data->slices.size()); ++marker)
        markers[marker]->setLabel(data->slices[size_t(marker)].label);

    const double ring = fraction(item.pieTransparentCircleFraction());
    if (ring > 0 && !data->slices.empty()) {
        // The ring is a second pie with one slice over the same angles, added later so that it
        // lies on top. It starts at the same hole and ends at its own share: a fraction of 0.6
        // reaches 0.8 * 0.6 = 0.48.
        auto* overlay = new QPieSeries();
        overlay->setPieSize(pieSize * ring);
        overlay->setHoleSize(series->holeSize());
        overlay->setPieStartAngle(start);
        overlay->setPieEndAngle(start + span);
        auto* band = overlay->append(QString(), 1);
        band->setColor(ringColor);
        band->setBorderColor(Qt::transparent);
        pie->addSeries(overlay);
        // The ring stands for no result, so its legend entry is hidden.
        for (QLegendMarker* marker : pie->legend()->markers(overlay))
            marker->setVisible(false);
    }
}

void ReportChartView::updateBars(ReportItemChart& item)
{
    const ReportItemChart::Options& options = item.options();
    QChart* bars = chart();
    applyLegend(options);
    const auto data = item.barChartData();
    showNoData(!data);
    if (!data)
        return;

    const bool horizontal = m_type == ReportItemChartType::HorizontalBar;
    // Stacked series, so that each result's set, non-zero only at its own position, takes the whole bar width.
    QAbstractBarSeries* series
        = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries()) : new QStackedBarSeries();
    const auto positions = static_cast<int>(data->sets.size());
    // One set with a formatter switches the whole chart to texts drawn by this view; sets without
    // one then get the plain number text.
    const bool formatted = std::any_of(
        data->sets.begin(), data->sets.end(), [](const ReportItemChart::BarSet& set) { return set.formatter; });
    int setIndex = 0;
    for (const ReportItemChart::BarSet& entry : data->sets) {
        if (formatted && options.showValueLabels) {
            // Sum of the values below the current one. Stacked values 10 and 30 get their texts at
            // 5 and at 10 + 15 = 25, the middle of each segment.
            double base = 0;
            for (double value : entry.values) {
                const double shown = std::isfinite(value) ? value : 0;
                // A stacked segment of zero has no height to hold a text.
                if (options.barStacked && shown == 0)
                    continue;
                auto* text = new QGraphicsSimpleTextItem(valueText(shown, entry.formatter), chart());
                text->setFont(systemFont(options.valueFontSize));
                text->setBrush(options.barStacked ? QColor(Qt::white) : QColor(Qt::black));
                text->setZValue(10);
                const double along = options.barStacked ? base + shown / 2 : shown;
                // The point is kept in chart values, not pixels, so that it can be mapped again
                // after each layout.
                m_valueTexts.push_back({ text, QPointF(entry.x, along), options.barStacked });
                base += shown;
            }
        }
        // Each value gets a bar set of its own: three results with two values each make six sets,
        // each with three positions.
        for (size_t segment = 0; segment < entry.values.size(); ++segment) {
            const QString name = options.barStacked ? entry.stackLabels.value(qsizetype(segment)) : entry.label;
            auto* set = new QBarSet(name);
            for (int position = 0; position < positions; ++position) {
                const double value = entry.values[segment];
                set->append(position == entry.x && std::isfinite(value) ? value : 0);
            }
            // When there are fewer colours than segments, the last colour serves for the rest; the
            // list must hold at least one.
            set->setColor(entry.colors[std::min(segment, entry.colors.size() - 1)]);
            set->setBorderColor(Qt::transparent);
            set->setLabelFont(systemFont(options.valueFontSize));
            set->setLabelColor(options.barStacked ? Qt::white : Qt::black);
            // The values sit at position entry.x, so only that position has highlights; there must
            // be one entry for each value.
            m_highlights[{ series, setIndex, entry.x }] = entry.highlights[segment];
            // Copied because setIndex moves on, while the handler needs the number of its own set.
            const int thisSet = setIndex;
            connect(set, &QBarSet::clicked, this,
                [this, series, thisSet](int position) { emit valueSelected(highlightsAt(series, thisSet, position)); });
            series->append(set);
            ++setIndex;
        }
    }
    series->setBarWidth(0.8);
    // Our formatter's texts replace the library's.
    series->setLabelsVisible(options.showValueLabels && !formatted);
    // The same places that placeValueTexts() uses for the view's own texts.
    series->setLabelsPosition(
        options.barStacked ? QAbstractBarSeries::LabelsCenter : QAbstractBarSeries::LabelsOutsideEnd);
    bars->addSeries(series);

    auto* index = new QBarCategoryAxis();
    // One title per position, in order, since the bars are matched to categories by index.
    index->append(distinctTitles(data->titles));
    index->setGridLineVisible(false);
    index->setLabelsFont(systemFont(options.titlesFontSize));
    index->setVisible(options.barShowTitles);
    auto* value = new QValueAxis();
    value->setReverse(options.barInverted);
    value->setLabelsVisible(options.barShowAxis);
    value->setGridLineVisible(options.barShowGrid);
    value->setVisible(options.barShowAxis || options.barShowGrid);
    // Reversing the value axis moves zero to the opposite end, and the titles move along to stay
    // at the foot of the bars.
    const Qt::Alignment indexSide = horizontal ? (options.barInverted ? Qt::AlignRight : Qt::AlignLeft)
                                               : (options.barInverted ? Qt::AlignTop : Qt::AlignBottom);
    const Qt::Alignment valueSide = horizontal ? Qt::AlignBottom : Qt::AlignLeft;
    bars->addAxis(index, indexSide);
    bars->addAxis(value, valueSide);
    // The series and both axes must belong to the chart before they can be attached.
    series->attachAxis(index);
    series->attachAxis(value);
    // Read after attaching, when the axis has its range from the data. A largest value of 40 gives
    // 0 to 40; one of 0.4, or only zeros, gives 0 to 1, so the range is never empty.
    if (options.barAlwaysStartAt0 || options.barStacked)
        value->setRange(0, std::max(value->max(), 1.0));
    // Set only now, because the texts can be mapped once the series has its axes and final range;
    // until then placeValueTexts() returns at once.
    m_valueSeries = series;
    placeValueTexts();
}

void ReportChartView::placeValueTexts()
{
    if (!m_valueSeries)
        return;
    const bool horizontal = m_type == ReportItemChartType::HorizontalBar;
    for (const ValueText& text : m_valueTexts) {
        // Horizontal bars run along x, so position and value change places: (2, 15) becomes (15,
        // 2).
        const QPointF at = horizontal ? QPointF(text.at.y(), text.at.x()) : text.at;
        const QPointF point = chart()->mapToPosition(at, m_valueSeries);
        const QRectF box = text.item->boundingRect();
        // Stacked texts are centred on their point. Others start 4 to the right of a horizontal
        // bar's end, or stand 2 above a vertical bar, centred across it.
        if (text.centred)
            text.item->setPos(point - QPointF(box.width() / 2, box.height() / 2));
        else if (horizontal)
            text.item->setPos(point + QPointF(4, -box.height() / 2));
        else
            text.item->setPos(point - QPointF(box.width() / 2, box.height() + 2));
    }
}
