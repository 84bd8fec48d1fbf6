#pragma once

#include "reports/ReportItemChart.h"

#include <QChartView>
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
    // options and data. The views of its other types leave their parent.
    static ReportChartView* update(ReportItemChart& item, QWidget* parent);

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

    ReportItemChartType m_type;
    bool m_highlightsOnTap = false;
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
