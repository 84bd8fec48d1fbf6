#include "reports/ReportItem.h"

#include "reports/ReportItemVPBlock.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

// More blocks than this in one stored item are not read: a designer graph has a few dozen.
constexpr qsizetype maximumStoredBlocks = 10000;

QJsonValue finiteOrZero(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(0);
}

// The uuid texts of a stored "inputs" or "outputs" list; nothing when it is not a list of texts.
std::optional<QStringList> storedUuidList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        list.append(entry.toString());
    }
    return list;
}

} // namespace

std::optional<qint64> ReportItem::storedInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

ReportItem::ReportItem(Construction, ReportItemType type)
    : m_type(type)
{
}

ReportItem::~ReportItem()
{
    cutBlockLinks();
}

void ReportItem::cutBlockLinks()
{
    for (const auto& block : m_vpBlocks) {
        block->setInputs({});
        block->setOutputs({});
    }
    m_vpBlocks.clear();
}

void ReportItem::addDefaultBlocks()
{
    if (m_type == ReportItemType::variableSelector)
        return;
    const auto self = shared_from_this();
    auto timeline = std::make_shared<ReportItemVPBlock>(self, VPType::Timeline, std::nullopt);
    timeline->setPosition(QPointF(10, 10));
    m_vpBlocks.push_back(timeline);
    auto text = std::make_shared<ReportItemVPBlock>(self, VPType::EndPoint, VPEndPointType::Default);
    text->setPosition(QPointF(750, 10));
    m_vpBlocks.push_back(text);
    if (m_type != ReportItemType::chart) {
        auto background = std::make_shared<ReportItemVPBlock>(self, VPType::EndPoint, VPEndPointType::Background);
        background->setPosition(QPointF(750, 140));
        m_vpBlocks.push_back(background);
    }
}

QJsonObject ReportItem::dictionary() const
{
    QJsonArray blocks;
    for (const auto& block : vpBlocks())
        blocks.append(block->dictionary());
    return QJsonObject {
        { QStringLiteral("type"), static_cast<int>(m_type) },
        { QStringLiteral("x"), finiteOrZero(m_position.x()) },
        { QStringLiteral("y"), finiteOrZero(m_position.y()) },
        { QStringLiteral("width"), finiteOrZero(std::fabs(m_size.width())) },
        { QStringLiteral("height"), finiteOrZero(std::fabs(m_size.height())) },
        { QStringLiteral("valueFormatter"), static_cast<int>(m_valueFormatter) },
        { QStringLiteral("vpBlocks"), blocks },
    };
}

std::optional<ReportItem::StoredFrame> ReportItem::storedFrame(const QJsonObject& dictionary)
{
    const std::optional<qint64> rawType = storedInteger(dictionary.value(QLatin1String("type")));
    const std::optional<ReportItemType> type = rawType ? reportItemType(*rawType) : std::nullopt;
    if (!type)
        return std::nullopt;
    double values[4];
    const char* keys[4] = { "x", "y", "width", "height" };
    for (int index = 0; index < 4; ++index) {
        const QJsonValue value = dictionary.value(QLatin1String(keys[index]));
        if (!value.isDouble())
            return std::nullopt;
        values[index] = value.toDouble();
    }
    return StoredFrame { *type, QPointF(values[0], values[1]), QSizeF(values[2], values[3]) };
}

void ReportItem::readBaseKeys(const StoredFrame& frame, const QJsonObject& dictionary)
{
    m_type = frame.type;
    m_position = frame.position;
    m_size = frame.size;
    const std::optional<qint64> formatter = storedInteger(dictionary.value(QLatin1String("valueFormatter")));
    m_valueFormatter
        = (formatter ? reportValueFormatterType(*formatter) : std::nullopt).value_or(ReportValueFormatterType::Number);
    loadBlocks(dictionary);
}

void ReportItem::loadBlocks(const QJsonObject& dictionary)
{
    const QJsonValue stored = dictionary.value(QLatin1String("vpBlocks"));
    if (!stored.isArray())
        return;
    const QJsonArray list = stored.toArray();
    for (const QJsonValue& entry : list) {
        if (!entry.isObject())
            return;
    }
    if (list.size() > maximumStoredBlocks)
        return;

    // First the blocks, each with the links it records; a link comes back only when both of its ends record it.
    struct Read {
        std::shared_ptr<ReportItemVPBlock> block;
        std::optional<QStringList> inputs;
        std::optional<QStringList> outputs;
    };
    std::vector<Read> read;
    QHash<QString, std::optional<QStringList>> inputsByUuid, outputsByUuid;
    QHash<QUuid, std::shared_ptr<ReportItemVPBlock>> byUuid;
    const auto self = shared_from_this();
    std::vector<std::shared_ptr<ReportItemVPBlock>> blocks = vpBlocks();
    for (const QJsonValue& entry : list) {
        const QJsonObject stored = entry.toObject();
        auto block = ReportItemVPBlock::fromDictionary(stored, self);
        if (!block)
            continue;
        Read one { block, storedUuidList(stored.value(QLatin1String("inputs"))),
            storedUuidList(stored.value(QLatin1String("outputs"))) };
        const QString key = block->uuidString();
        if (!inputsByUuid.contains(key))
            inputsByUuid.insert(key, one.inputs);
        if (!outputsByUuid.contains(key))
            outputsByUuid.insert(key, one.outputs);
        if (!byUuid.contains(block->uuid()))
            byUuid.insert(block->uuid(), block);
        blocks.push_back(block);
        read.push_back(std::move(one));
    }
    setVpBlocks(blocks);
    if (vpBlocks().empty())
        return; // a kind without blocks

    const auto linked = [&](const QString& text, const QHash<QString, std::optional<QStringList>>& other,
                            const ReportItemVPBlock& block) -> std::shared_ptr<ReportItemVPBlock> {
        const QUuid uuid = QUuid::fromString(text);
        if (uuid.isNull())
            return nullptr;
        auto end = byUuid.value(uuid);
        if (!end || end.get() == &block)
            return nullptr;
        const auto recorded = other.value(text);
        if (!recorded || !recorded->contains(block.uuidString()))
            return nullptr;
        return end;
    };
    for (const Read& one : read) {
        ReportItemVPBlock& block = *one.block;
        if (block.type() != VPType::Timeline && block.type() != VPType::Number && one.inputs) {
            auto inputs = block.inputs();
            for (const QString& text : *one.inputs) {
                auto end = linked(text, outputsByUuid, block);
                if (end && end->type() != VPType::EndPoint)
                    inputs.push_back(end);
            }
            block.setInputs(std::move(inputs));
        }
        if (block.type() != VPType::EndPoint && one.outputs) {
            auto outputs = block.outputs();
            for (const QString& text : *one.outputs) {
                auto end = linked(text, inputsByUuid, block);
                if (end && end->type() != VPType::Timeline && end->type() != VPType::Number)
                    outputs.push_back(end);
            }
            block.setOutputs(std::move(outputs));
        }
    }
}
