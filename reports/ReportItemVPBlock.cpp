#include "reports/ReportItemVPBlock.h"

#include "services/ColorExtensions.h"

#include <QColor>
#include <QJsonArray>

#include <cmath>

namespace {

// The walk of allOutputs follows links; a graph read from a file may hold a cycle, so the walk stops this deep.
constexpr int maximumOutputWalkDepth = 256;

QJsonValue finiteNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(0);
}

QVariant withHexColors(const QVariant& value)
{
    if (value.typeId() == QMetaType::QColor) {
        const QColor color = value.value<QColor>().toRgb();
        return color.isValid() ? hexString(color).toUpper() : QStringLiteral("000000");
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = withHexColors(it.value());
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& entry : list)
            entry = withHexColors(entry);
        return list;
    }
    return value;
}

QJsonArray uuidList(const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks)
{
    QJsonArray list;
    for (const auto& block : blocks)
        list.append(block->uuidString());
    return list;
}

void collectOutputs(const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks, int depth,
    std::vector<std::shared_ptr<ReportItemVPBlock>>& into)
{
    if (depth > maximumOutputWalkDepth)
        return;
    for (const auto& block : blocks) {
        collectOutputs(block->outputs(), depth + 1, into);
        into.insert(into.end(), block->outputs().begin(), block->outputs().end());
    }
}

} // namespace

ReportItemVPBlock::ReportItemVPBlock(
    const std::shared_ptr<ReportItem>& item, VPType type, std::optional<VPEndPointType> endPointType)
    : m_item(item)
    , m_uuid(QUuid::createUuid())
    , m_type(type)
    , m_endPointType(endPointType)
{
}

QString ReportItemVPBlock::uuidString() const
{
    return m_uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::shared_ptr<ReportItemVPBlock> ReportItemVPBlock::fromDictionary(
    const QJsonObject& dictionary, const std::shared_ptr<ReportItem>& item)
{
    for (const char* key : { "x", "y", "width", "height" }) {
        if (!dictionary.value(QLatin1String(key)).isDouble())
            return nullptr;
    }
    const QJsonValue uuidValue = dictionary.value(QLatin1String("uuid"));
    const QUuid uuid = uuidValue.isString() ? QUuid::fromString(uuidValue.toString()) : QUuid();
    if (uuid.isNull())
        return nullptr;
    const QJsonValue typeValue = dictionary.value(QLatin1String("type"));
    const std::optional<VPType> type = typeValue.isString() ? vpType(typeValue.toString()) : std::nullopt;
    if (!type)
        return nullptr;
    std::optional<VPEndPointType> endPointType;
    if (*type == VPType::EndPoint)
        endPointType = dictionary.value(QLatin1String("endPointType")).toString() == QLatin1String("Background")
            ? VPEndPointType::Background
            : VPEndPointType::Default;
    auto block = std::make_shared<ReportItemVPBlock>(item, *type, endPointType);
    block->m_uuid = uuid;
    block->m_position
        = QPointF(dictionary.value(QLatin1String("x")).toDouble(), dictionary.value(QLatin1String("y")).toDouble());
    const QJsonValue params = dictionary.value(QLatin1String("params"));
    if (params.isObject()) {
        QVariantMap map = params.toObject().toVariantMap();
        const auto color = map.find(QStringLiteral("color"));
        if (color != map.end() && color->typeId() == QMetaType::QString) {
            if (const std::optional<QColor> parsed = fromHex(color->toString()))
                *color = *parsed;
        }
        block->m_params = std::move(map);
    }
    return block;
}

QJsonObject ReportItemVPBlock::dictionary() const
{
    QJsonObject dictionary {
        { QStringLiteral("x"), finiteNumber(m_position.x()) },
        { QStringLiteral("y"), finiteNumber(m_position.y()) },
        { QStringLiteral("width"), width },
        { QStringLiteral("height"), height },
        { QStringLiteral("uuid"), uuidString() },
        { QStringLiteral("type"), storedName(m_type) },
        { QStringLiteral("inputs"), uuidList(m_inputs) },
        { QStringLiteral("outputs"), uuidList(m_outputs) },
        { QStringLiteral("params"), QJsonObject::fromVariantMap(withHexColors(m_params).toMap()) },
    };
    if (m_endPointType)
        dictionary.insert(QStringLiteral("endPointType"), storedName(*m_endPointType));
    return dictionary;
}

std::optional<int> ReportItemVPBlock::maxInputs() const
{
    switch (m_type) {
    case VPType::Highlights:
    case VPType::ContainsEvent:
    case VPType::ContainsTimedEvent:
    case VPType::Color:
    case VPType::Opacity:
    case VPType::Label:
    case VPType::Conditional:
        return 1;
    case VPType::Percentage:
        return 2;
    case VPType::Timeline:
    case VPType::Number:
        return 0;
    case VPType::EndPoint:
    case VPType::Combine:
    case VPType::Limit:
    case VPType::Range:
    case VPType::Overlap:
    case VPType::Exclusive:
        break;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<ReportItemVPBlock>> ReportItemVPBlock::allOutputs(
    const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks)
{
    std::vector<std::shared_ptr<ReportItemVPBlock>> result;
    collectOutputs(blocks, 0, result);
    return result;
}
