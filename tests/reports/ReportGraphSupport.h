#pragma once

#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QRectF>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A label item without blocks, for graphs built by hand.
inline std::shared_ptr<ReportItemLabel> emptyLabel()
{
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    label->setVpBlocks({});
    return label;
}

inline std::shared_ptr<ReportItemVPBlock> addBlock(const std::shared_ptr<ReportItem>& item, VPType type,
    QVariantMap params = {}, std::optional<VPEndPointType> endPointType = std::nullopt)
{
    if (type == VPType::EndPoint && !endPointType)
        endPointType = VPEndPointType::Default;
    auto block = std::make_shared<ReportItemVPBlock>(item, type, endPointType);
    block->setParams(std::move(params));
    auto blocks = item->vpBlocks();
    blocks.push_back(block);
    item->setVpBlocks(std::move(blocks));
    return block;
}

// Both ends of the link from `from` to `to`, appended.
inline void link(const std::shared_ptr<ReportItemVPBlock>& from, const std::shared_ptr<ReportItemVPBlock>& to)
{
    auto outputs = from->outputs();
    outputs.push_back(to);
    from->setOutputs(std::move(outputs));
    auto inputs = to->inputs();
    inputs.push_back(from);
    to->setInputs(std::move(inputs));
}

inline QVariantMap named(const QString& name)
{
    return { { QStringLiteral("name"), name } };
}

inline QVariantMap measuring(const char* filter)
{
    return { { QStringLiteral("filter"), QString::fromLatin1(filter) } };
}

// A chart of one slice or bar per row, each counting the row's highlights and labelled with its name.
inline std::shared_ptr<ReportItemChart> rowChart(
    ReportItemChartType type, bool stacked, const QStringList& rows, const QRectF& frame)
{
    auto chart = ReportItemChart::create(type);
    auto options = chart->options();
    options.barStacked = stacked;
    chart->setOptions(options);
    chart->setVpBlocks({});
    const auto start = addBlock(chart, VPType::Timeline);
    for (const QString& row : rows) {
        const auto filter = addBlock(chart, VPType::Highlights, named(row));
        link(start, filter);
        link(filter, addBlock(chart, VPType::EndPoint, { { QStringLiteral("label"), row } }));
    }
    chart->setPosition(frame.topLeft());
    chart->setSize(frame.size());
    return chart;
}

// Appends a row of highlights with the given (start, end) times, in order.
inline std::shared_ptr<Row> addRow(Timeline& timeline, const QString& name,
    const std::vector<std::pair<double, double>>& times, QColor color = QColor(Qt::red))
{
    auto row = Row::create(name, color);
    row->setTimeline(timeline.weak_from_this());
    Row::HighlightList highlights;
    for (const auto& [start, end] : times)
        highlights.push_back(std::make_shared<Highlight>(row, start, end));
    row->setHighlights(std::move(highlights));
    auto rows = timeline.storedRows();
    rows.push_back(row);
    timeline.setRows(std::move(rows));
    return row;
}

// `count` highlights of one second, one every two seconds from `from`.
inline std::vector<std::pair<double, double>> spaced(int count, double from = 100)
{
    std::vector<std::pair<double, double>> times;
    for (int index = 0; index < count; ++index)
        times.emplace_back(from + 2 * index, from + 2 * index + 1);
    return times;
}

struct EventSpec {
    const char* name;
    std::optional<double> time;
};

// Replaces the highlight's events: untimed ones without a time. Unlike adding, the same name may come twice.
inline void setEvents(const std::shared_ptr<Highlight>& highlight, const std::vector<EventSpec>& events)
{
    Highlight::EventList list;
    for (const EventSpec& event : events) {
        if (event.time)
            list.push_back(std::make_shared<Event>(event.name, *event.time, highlight));
        else
            list.push_back(std::make_shared<Event>(event.name, highlight));
    }
    highlight->setEvents(std::move(list));
}
