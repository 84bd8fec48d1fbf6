/*
 * Keeps a chart item's type, options and result order, reads them from and writes them to the
 * stored dictionary, and owns the views made for it. Two tables pair stored keys with option
 * fields, and fromDictionary and dictionary both walk them, so reading and writing agree on the
 * keys. Views sit in guarded pointers, one slot for each chart type, and are deleted with the
 * chart or when replaced.
 */
#include "reports/ReportItemChart.h"

#include <QMetaObject>

#include <cmath>

namespace {

// A row is the whole link between a key and its field: a flag without one is neither stored nor
// read.
struct ChartFlag {
    const char* key;
    bool ReportItemChart::Options::*field;
};
constexpr ChartFlag chartFlags[] = {
    { "showLegend", &ReportItemChart::Options::showLegend },
    { "showValueLabels", &ReportItemChart::Options::showValueLabels },
    { "barAlwaysStartAt0", &ReportItemChart::Options::barAlwaysStartAt0 },
    { "barShowGrid", &ReportItemChart::Options::barShowGrid },
    { "barShowAxis", &ReportItemChart::Options::barShowAxis },
    { "barStacked", &ReportItemChart::Options::barStacked },
    { "barShowTitles", &ReportItemChart::Options::barShowTitles },
    { "barInverted", &ReportItemChart::Options::barInverted },
};

struct ChartNumber {
    const char* key;
    double ReportItemChart::Options::*field;
};
constexpr ChartNumber chartNumbers[] = {
    { "pieHoleRadius", &ReportItemChart::Options::pieHoleRadius },
    { "pieMaxAngle", &ReportItemChart::Options::pieMaxAngle },
    { "pieStartAngle", &ReportItemChart::Options::pieStartAngle },
    { "legendFontSize", &ReportItemChart::Options::legendFontSize },
    { "valueFontSize", &ReportItemChart::Options::valueFontSize },
    { "titlesFontSize", &ReportItemChart::Options::titlesFontSize },
};

} // namespace

ReportItemChart::ReportItemChart(Construction construction, ReportItemChartType chartType)
    : ReportItem(construction, ReportItemType::chart)
    , m_chartType(chartType)
{
}

ReportItemChart::~ReportItemChart()
{
    // A view already deleted elsewhere has cleared its QPointer, and deleting null does nothing.
    for (const auto& view : m_views)
        delete view.data();
}

void ReportItemChart::setView(ReportItemChartType type, QObject* view)
{
    QPointer<QObject>& slot = m_views[static_cast<size_t>(type)];
    // Setting the view already in the slot must not delete it, or the slot would receive a dead
    // object. Passing null deletes the old view and empties the slot.
    if (slot != view)
        delete slot.data();
    slot = view;
}

void ReportItemChart::hideViews()
{
    // The views are widgets made by the canvases, which this layer knows only as objects: hide is their slot.
    for (const auto& view : m_views) {
        if (view)
            QMetaObject::invokeMethod(view.data(), "hide", Qt::DirectConnection);
    }
}

std::shared_ptr<ReportItemChart> ReportItemChart::create(ReportItemChartType chartType)
{
    auto chart = std::make_shared<ReportItemChart>(Construction(), chartType);
    chart->addDefaultBlocks();
    return chart;
}

// Only the frame, the item type and a known chart type are required; the options and the result
// order have fallbacks.
std::shared_ptr<ReportItemChart> ReportItemChart::fromDictionary(const QJsonObject& dictionary)
{
    const auto frame = storedFrame(dictionary);
    if (!frame || frame->type != ReportItemType::chart)
        return nullptr;
    const QJsonValue type = dictionary.value(QLatin1String("chartType"));
    const auto chartType = type.isString() ? reportItemChartType(type.toString()) : std::nullopt;
    if (!chartType)
        return nullptr;
    auto chart = std::make_shared<ReportItemChart>(Construction(), *chartType);
    chart->readBaseKeys(*frame, dictionary);
    Options options;
    for (const ChartFlag& flag : chartFlags) {
        const QJsonValue value = dictionary.value(QLatin1String(flag.key));
        // A missing or non-boolean flag becomes false, whatever Options starts with, whereas a
        // missing number below keeps the value from Options.
        options.*flag.field = value.isBool() && value.toBool();
    }
    for (const ChartNumber& number : chartNumbers) {
        const QJsonValue value = dictionary.value(QLatin1String(number.key));
        if (value.isDouble())
            options.*number.field = value.toDouble();
    }
    chart->m_options = options;
    // A missing, fractional or unknown order, such as 1.5, falls back to Default.
    const auto order = storedInteger(dictionary.value(QLatin1String("resultOrder")));
    chart->m_resultOrder
        = (order ? reportItemResultOrder(*order) : std::nullopt).value_or(ReportItemResultOrder::Default);
    return chart;
}

QJsonObject ReportItemChart::dictionary() const
{
    QJsonObject dictionary = ReportItem::dictionary();
    dictionary.insert(QStringLiteral("chartType"), storedName(m_chartType));
    // Stored as the enum's number, so renumbering the enum would change the meaning of stored
    // reports.
    dictionary.insert(QStringLiteral("resultOrder"), static_cast<int>(m_resultOrder));
    for (const ChartFlag& flag : chartFlags)
        dictionary.insert(QLatin1String(flag.key), m_options.*flag.field);
    for (const ChartNumber& number : chartNumbers) {
        // JSON has no NaN or infinity, so such a value is stored as 0 and reads back as 0, not as
        // the default.
        const double value = m_options.*number.field;
        dictionary.insert(QLatin1String(number.key), std::isfinite(value) ? QJsonValue(value) : QJsonValue(0));
    }
    return dictionary;
}
