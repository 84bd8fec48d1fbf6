#pragma once

#include "reports/ReportItemChart.h"

#include <QChartView>
#include <QImage>

#include <functional>
#include <map>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class QAbstractSeries;
class QGraphicsSimpleTextItem;

// The live view of a chart item: a pie, or bars standing or lying, each set at the index position of its result.
// Each slice and bar keeps the highlights behind it, looked up by series, set and index.
class ReportChartView : public QChartView {
    Q_OBJECT
public:
    using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;

    // The item's view of its current type, made on the first call and reused after: re-framed, with the item's
    // options and data. The views of its other types leave their parent. The series are built again only when
    // what they are built from changed: the item's result (its resultVersion), its type, order, options, value
    // form and size, its report or a change told by that report (changeSerial).
    static ReportChartView* update(ReportItemChart& item, QWidget* parent);
    // The chart view `object` is, else null. Code outside the charts module asks this, and connects through
    // onValueSelected, rather than reading the class's meta-object, which lives in the module opened at the first
    // chart.
    static ReportChartView* of(QObject* object);
    // Calls `handler` with each valueSelected, for as long as `context` lives.
    QMetaObject::Connection onValueSelected(
        QObject* context, std::function<void(const std::optional<Highlights>&)> handler);

    // What the view shows, as a picture of its size at the pixel ratio, rendered again only after the series
    // were built again or the size changed; null when it would hold more than maximumPicturePixels (a frame read
    // from a file may be huge).
    const QImage& picture(qreal devicePixelRatio);
    static constexpr double maximumPicturePixels = 4096.0 * 2048.0;
    // What a canvas draws in place of the live view, which takes the clicks: the picture at the painter's pixel
    // ratio, or for a view too large to keep one, the view rendered into the painter.
    void drawPicture(QPainter& painter, const QRectF& target);
    // How often the series were built (for the tests: an unchanged item reuses them).
    quint64 buildCount() const { return m_buildCount; }
    // The view takes its clicks without painting itself (its viewport under an opacity effect of 0): the canvas
    // draws its picture.
    void paintThroughCanvas();

    ReportItemChartType chartType() const { return m_type; }
    // Set: pie slices are picked out by a click (a canvas without a document).
    bool highlightsOnTap() const { return m_highlightsOnTap; }
    // The highlights of the value at `index` of set `set` of the series (for a pie the slice index, set 0).
    std::optional<Highlights> highlightsAt(const QAbstractSeries* series, int set, int index) const;
    // Shown without data.
    QString noDataText() const;
    bool showsNoData() const;

signals:
    // A slice or bar was clicked; its highlights (none when it carries none).
    void valueSelected(const std::optional<Highlights>& highlights);

private:
    ReportChartView(ReportItemChartType type, QWidget* parent);
    void clear();
    void applyLegend(const ReportItemChart::Options& options);
    void updatePie(ReportItemChart& item);
    void updateBars(ReportItemChart& item);
    void showNoData(bool shown);
    // Value texts of our formatter, which the library cannot draw per bar: placed over the plot as it lays out.
    void placeValueTexts();

    // What the series were last built from.
    struct Inputs {
        quint64 result = 0;
        const void* report = nullptr;
        quint64 reportChanges = 0;
        ReportItemChartType type = ReportItemChartType::Pie;
        ReportItemResultOrder order = ReportItemResultOrder::Default;
        ReportItemChart::Options options;
        ReportValueFormatterType formatter = ReportValueFormatterType::Number;
        QSize size;
        bool highlightsOnTap = false;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const ReportItemChart& item);
    void layOutNow();
    // What is shown changed without the series being built again (a slice pulled out by a tap): the picture is
    // rendered again, and the host draws it.
    void pictureOutdated();

    ReportItemChartType m_type;
    bool m_highlightsOnTap = false;
    std::optional<Inputs> m_builtFrom;
    quint64 m_buildCount = 0;
    QImage m_picture;
    quint64 m_pictureBuild = 0;
    QGraphicsSimpleTextItem* m_noData = nullptr;
    std::map<std::tuple<const QAbstractSeries*, int, int>, std::optional<Highlights>> m_highlights;
    struct ValueText {
        QGraphicsSimpleTextItem* item;
        // In the series' values: index and value of the bar end, or of the segment's middle.
        QPointF at;
        bool centred;
    };
    std::vector<ValueText> m_valueTexts;
    QAbstractSeries* m_valueSeries = nullptr;
};
