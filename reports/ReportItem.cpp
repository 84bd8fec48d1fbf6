/*
 * Keeps what report items have in common: type, frame, selection, value formatter and the graph of
 * blocks behind the item's result. Storing goes through dictionary(); reading goes through
 * storedFrame, which checks the required keys, then readBaseKeys, which takes them over and has
 * loadBlocks rebuild the graph. Links are recorded at both ends, so loading accepts one only if
 * both blocks agree, and then removes those that close a loop. An item must be owned by a shared
 * pointer before blocks are added or loaded, because the blocks are given a pointer to it.
 */
#include "reports/ReportItem.h"

#include "reports/ReportItemVPBlock.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// More blocks than this in one stored item are not read: a designer graph has a few dozen.
constexpr qsizetype maximumStoredBlocks = 10000;

// JSON has no infinity or NaN, and Qt writes them as null. storedFrame refuses an item whose
// coordinate is not a number, so 0 keeps the item readable.
QJsonValue finiteOrZero(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(0);
}

// The uuid texts of a stored "inputs" or "outputs" list; nothing when it is not a list of texts.
std::optional<QStringList> storedUuidList(const QJsonValue& value)
{
    // A single entry that is not text voids the whole list. The block then takes no links in that
    // direction, and its neighbours' records of them find no confirmation either.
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

// A graph read from a file may loop: the links that close a loop go, found by a walk along the outputs in list
// order, so that running the graph and walking it always end.
void dropLoopingLinks(const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks)
{
    // onPath marks the blocks between the root and the current one, so a link to such a block
    // closes a loop. A done block has had all its outputs walked, and a link to it is harmless:
    // two branches may meet again.
    enum class State { unseen, onPath, done };
    std::unordered_map<const ReportItemVPBlock*, State> states;
    for (const auto& block : blocks)
        states.emplace(block.get(), State::unseen);
    // One level of the walk, with its own copy of the block's outputs and the index of the next to
    // follow. The explicit stack replaces recursion, so a long chain of blocks doesn't deepen the
    // call stack.
    struct Step {
        std::shared_ptr<ReportItemVPBlock> block;
        ReportItemVPBlock::BlockList outputs;
        std::size_t next = 0;
    };
    for (const auto& root : blocks) {
        if (states[root.get()] != State::unseen)
            continue;
        std::vector<Step> path { { root, root->outputs(), 0 } };
        states[root.get()] = State::onPath;
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next >= step.outputs.size()) {
                states[step.block.get()] = State::done;
                path.pop_back();
                continue;
            }
            // This must be a copy: the erase below removes the list element it came from, and
            // `target` is still needed afterwards.
            const auto target = step.outputs[step.next];
            const auto state = states.find(target.get());
            if (state != states.end() && state->second == State::onPath) {
                // The link is removed at both ends. In A to B to C to A, walked from A, C loses
                // its output A and A loses its input C. `next` stays as it is, because the erase
                // has moved the following output into its place.
                step.outputs.erase(step.outputs.begin() + static_cast<std::ptrdiff_t>(step.next));
                step.block->setOutputs(step.outputs);
                auto inputs = target->inputs();
                std::erase(inputs, step.block);
                target->setInputs(inputs);
                continue;
            }
            // Advance before the push below: push_back may move the vector's elements, after which
            // `step` no longer refers to a valid one.
            ++step.next;
            if (state != states.end() && state->second == State::unseen) {
                state->second = State::onPath;
                path.push_back({ target, target->outputs(), 0 });
            }
        }
    }
}

} // namespace

// Accepts only whole numbers: 3.0 gives 3, while 3.5 and the text "3" give nothing. Up to 9.0e15,
// just under 2 to the power of 53, a double holds every whole number exactly, so the cast neither
// rounds nor overflows.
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

// Blocks refer to each other from both ends, so both lists are emptied before the blocks are let
// go. The pending result is cancelled first, while the graph is still whole.
void ReportItem::cutBlockLinks()
{
    cancelPendingResult();
    for (const auto& block : m_vpBlocks) {
        block->stopObserving();
        block->setInputs({});
        block->setOutputs({});
    }
    m_vpBlocks.clear();
}

// There is no check for an unchanged value: selecting an item that is already selected observes
// its blocks and computes its result again.
void ReportItem::setSelected(bool selected)
{
    m_selected = selected;
    for (const auto& block : vpBlocks()) {
        if (selected)
            block->observe();
        else
            block->stopObserving();
    }
    if (selected && !vpBlocks().empty())
        generateResult();
}

// A chart gets two blocks, a variable selector none and other kinds three. The blocks are appended
// without a look at those already there, so a second call would add them twice. It can't be called
// from a constructor, where shared_from_this() has no owner to share.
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

// Checks the type and the four numbers without touching an item, so a caller can refuse a bad
// entry before changing anything. One missing or non-numeric key refuses the whole frame.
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
    // Unlike the frame, the formatter is optional: a missing, fractional or unknown value becomes
    // Number.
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
    // One entry that is no object rejects the whole list, before the item is changed. An object
    // that fromDictionary refuses is merely skipped further down.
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
    // When blocks share a uuid, the first one counts in all three tables, so a link to that uuid
    // leads to the block whose lists are consulted.
    QHash<QString, std::optional<QStringList>> inputsByUuid, outputsByUuid;
    QHash<QUuid, std::shared_ptr<ReportItemVPBlock>> byUuid;
    const auto self = shared_from_this();
    // Starts from the blocks the item already has and appends the stored ones. Only the stored
    // ones enter the tables, so links are restored among them alone.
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
    // The blocks go in before any link is made; a kind that keeps none is noticed by its list
    // still being empty.
    setVpBlocks(blocks);
    if (vpBlocks().empty())
        return; // a kind without blocks

    // Finds the block at the other end of a recorded link, or null when the text is no uuid, the
    // block is unknown or is this very block, or the other end doesn't record the link. If A lists
    // B as an output but B doesn't list A as an input, the link is dropped.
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
    // A link is taken once, however often both ends list it.
    const auto append = [](ReportItemVPBlock::BlockList& list, const std::shared_ptr<ReportItemVPBlock>& end) {
        if (std::find(list.begin(), list.end(), end) == list.end())
            list.push_back(end);
    };
    for (const Read& one : read) {
        ReportItemVPBlock& block = *one.block;
        // Source kinds take no inputs and end points have no outputs. Each direction checks this
        // for the block itself and for the block at the other end.
        if (!isSourceKind(block.type()) && one.inputs) {
            auto inputs = block.inputs();
            for (const QString& text : *one.inputs) {
                auto end = linked(text, outputsByUuid, block);
                if (end && end->type() != VPType::EndPoint)
                    append(inputs, end);
            }
            block.setInputs(std::move(inputs));
        }
        if (block.type() != VPType::EndPoint && one.outputs) {
            auto outputs = block.outputs();
            for (const QString& text : *one.outputs) {
                auto end = linked(text, inputsByUuid, block);
                if (end && !isSourceKind(end->type()))
                    append(outputs, end);
            }
            block.setOutputs(std::move(outputs));
        }
    }
    // This has to come last: the walk follows the outputs and corrects the inputs, so both must
    // already be set.
    dropLoopingLinks(vpBlocks());
}
