/*
 * Implements the blocks of a report item's query graph: reading and writing them, linking and
 * unlinking them, and laying out their connectors on the canvas. A block is read without links and
 * stores them as uuids, so its uuid has to survive a round trip. Changes to parameters or links
 * end in paramsChanged or linksChanged, which ask the item for a new result only while the block
 * is observed. canConnect keeps the graph free of loops and duplicate links by walking it from
 * both ends, while removal goes through the item so that it can be undone.
 */
#include "reports/ReportItemVPBlock.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "remote/RemoteHighlightOld.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "scheme/HighlightVariable.h"
#include "services/Appearance.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// JSON has no NaN or infinity. Writing 0 instead keeps the coordinate a number, which
// fromDictionary demands before it accepts the block.
QJsonValue finiteNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(0);
}

QJsonArray uuidList(const ReportItemVPBlock::BlockList& blocks)
{
    QJsonArray list;
    for (const auto& block : blocks)
        list.append(block->uuidString());
    return list;
}

// Each block reached from `blocks` once, following outputs or inputs.
ReportItemVPBlock::BlockList reachable(const ReportItemVPBlock::BlockList& blocks, bool downstream)
{
    // Depth-first walk with an explicit stack. Siblings are added last to first, so a block with
    // outputs B and C yields C, B, and then whatever B leads to, because B is on top of the stack.
    ReportItemVPBlock::BlockList found;
    // Holds the blocks already found, which ends the walk on a loop. The starting blocks are not
    // entered, so one of them appears in the result only if a link leads back to it.
    std::unordered_set<const ReportItemVPBlock*> seen;
    ReportItemVPBlock::BlockList pending(blocks.rbegin(), blocks.rend());
    while (!pending.empty()) {
        // Moved out into a local before the pop, because the pushes below may reallocate the stack
        // while this block's links are being read.
        const auto block = std::move(pending.back());
        pending.pop_back();
        const auto& next = downstream ? block->outputs() : block->inputs();
        for (auto it = next.rbegin(); it != next.rend(); ++it) {
            if (seen.insert(it->get()).second) {
                found.push_back(*it);
                pending.push_back(*it);
            }
        }
    }
    return found;
}

// Compares by address: another block object with the same uuid does not count.
bool holds(const ReportItemVPBlock::BlockList& blocks, const ReportItemVPBlock& block)
{
    return std::any_of(blocks.begin(), blocks.end(), [&block](const auto& entry) { return entry.get() == &block; });
}

QString blockTitle(const char* text)
{
    return localized(text, "name of a VP Block");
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
    // isDouble is false for a missing key as well as for a wrong type. Width and height only have
    // to be numbers; their values are not used, so a stored width of 300 still gives a block 150
    // wide.
    for (const char* key : { "x", "y", "width", "height" }) {
        if (!dictionary.value(QLatin1String(key)).isDouble())
            return nullptr;
    }
    const QJsonValue uuidValue = dictionary.value(QLatin1String("uuid"));
    // A value that is no string and a text that does not parse both end as the null uuid, so the
    // one check below covers both.
    const QUuid uuid = uuidValue.isString() ? QUuid::fromString(uuidValue.toString()) : QUuid();
    if (uuid.isNull())
        return nullptr;
    const QJsonValue typeValue = dictionary.value(QLatin1String("type"));
    const std::optional<VPType> type = typeValue.isString() ? vpType(typeValue.toString()) : std::nullopt;
    if (!type)
        return nullptr;
    // Stays empty for other kinds. For an end point, a missing or unknown text counts as Default
    // and does not reject the block.
    std::optional<VPEndPointType> endPointType;
    if (*type == VPType::EndPoint)
        endPointType = dictionary.value(QLatin1String("endPointType")).toString() == QLatin1String("Background")
            ? VPEndPointType::Background
            : VPEndPointType::Default;
    auto block = std::make_shared<ReportItemVPBlock>(item, *type, endPointType);
    // Replaces the fresh uuid from the constructor, since the stored links of other blocks refer
    // to this one by its stored uuid.
    block->m_uuid = uuid;
    block->m_position
        = QPointF(dictionary.value(QLatin1String("x")).toDouble(), dictionary.value(QLatin1String("y")).toDouble());
    const QJsonValue params = dictionary.value(QLatin1String("params"));
    // Assigned directly, not through setParams; without an object here the parameters stay empty.
    if (params.isObject())
        block->m_params = RemoteHighlightOld::dictionaryWithColor(params.toObject().toVariantMap());
    return block;
}

QJsonObject ReportItemVPBlock::dictionary() const
{
    // Links to blocks that no longer exist are left out, as inputs() and outputs() return only
    // those still alive.
    QJsonObject dictionary {
        { QStringLiteral("x"), finiteNumber(m_position.x()) },
        { QStringLiteral("y"), finiteNumber(m_position.y()) },
        { QStringLiteral("width"), width },
        { QStringLiteral("height"), height },
        { QStringLiteral("uuid"), uuidString() },
        { QStringLiteral("type"), storedName(m_type) },
        { QStringLiteral("inputs"), uuidList(inputs()) },
        { QStringLiteral("outputs"), uuidList(outputs()) },
        { QStringLiteral("params"), QJsonObject::fromVariantMap(RemoteHighlightOld::dictionaryWithHexColor(m_params)) },
    };
    if (m_endPointType)
        dictionary.insert(QStringLiteral("endPointType"), storedName(*m_endPointType));
    return dictionary;
}

void ReportItemVPBlock::setParams(QVariantMap params)
{
    // There is no comparison with the old parameters: setting equal ones on an observed block
    // still asks for a result and counts as an edit.
    m_params = std::move(params);
    paramsChanged();
}

// Expired links are skipped without leaving a gap, so the remaining blocks keep their order but
// may move to a lower position.
ReportItemVPBlock::BlockList ReportItemVPBlock::locked(const WeakList& links)
{
    BlockList blocks;
    blocks.reserve(links.size());
    for (const auto& link : links) {
        if (auto block = link.lock())
            blocks.push_back(std::move(block));
    }
    return blocks;
}

ReportItemVPBlock::WeakList ReportItemVPBlock::weakened(const BlockList& blocks)
{
    return WeakList(blocks.begin(), blocks.end());
}

// Sets this end of the links only; the outputs of the blocks in the list are not touched here.
void ReportItemVPBlock::setInputs(const BlockList& inputs)
{
    m_inputs = weakened(inputs);
    linksChanged();
}

void ReportItemVPBlock::setOutputs(const BlockList& outputs)
{
    m_outputs = weakened(outputs);
    linksChanged();
}

// End points leave the switch because their name depends on the item and the end-point type. The
// other kinds return directly, so a new kind without a case here would be named like an end point.
QString ReportItemVPBlock::displayName() const
{
    switch (m_type) {
    case VPType::Highlights:
        return blockTitle("Highlight name");
    case VPType::ContainsEvent:
        return blockTitle("Event name");
    case VPType::ContainsTimedEvent:
        return blockTitle("Timed event name");
    case VPType::Color:
        return blockTitle("Colour");
    case VPType::Opacity:
        return blockTitle("Opacity");
    case VPType::Timeline:
        return blockTitle("Timeline");
    case VPType::EndPoint:
        break;
    case VPType::Label:
        return blockTitle("Label");
    case VPType::Combine:
        return blockTitle("Calculate");
    case VPType::Conditional:
        return blockTitle("Conditional");
    case VPType::Percentage:
        return blockTitle("Percentage");
    case VPType::Limit:
        return blockTitle("Limit");
    case VPType::Range:
        return blockTitle("Range (in seconds)");
    case VPType::Overlap:
        return blockTitle("Overlap with highlight");
    case VPType::Exclusive:
        return blockTitle("Exclusive");
    case VPType::Number:
        return blockTitle("Number");
    }
    // The chart test comes first: in a chart, the end point's name does not depend on its type. If
    // the item is gone, the type decides.
    const auto item = this->item();
    if (item && item->type() == ReportItemType::chart)
        return blockTitle("End point");
    if (!m_endPointType)
        return blockTitle("Unknown");
    return *m_endPointType == VPEndPointType::Background ? blockTitle("Background end point")
                                                         : blockTitle("Text end point");
}

// Follows the same path as displayName, so a new kind needs a case in both.
QString ReportItemVPBlock::iconName() const
{
    switch (m_type) {
    case VPType::Highlights:
        return QStringLiteral("bolt.fill");
    case VPType::ContainsEvent:
        return QStringLiteral("tag");
    case VPType::ContainsTimedEvent:
        return QStringLiteral("clock");
    case VPType::Color:
        return QStringLiteral("paintpalette");
    case VPType::Opacity:
        return QStringLiteral("eye.slash");
    case VPType::Timeline:
        return QStringLiteral("smallcircle.fill.circle");
    case VPType::EndPoint:
        break;
    case VPType::Label:
        return QStringLiteral("textformat.abc");
    case VPType::Combine:
        return QStringLiteral("plus.forwardslash.minus");
    case VPType::Conditional:
        return QStringLiteral("switch.2");
    case VPType::Percentage:
        return QStringLiteral("percent");
    case VPType::Limit:
        return QStringLiteral("rectangle.compress.vertical");
    case VPType::Range:
        return QStringLiteral("arrowtriangle.right.and.line.vertical.and.arrowtriangle.left");
    case VPType::Overlap:
        return QStringLiteral("dock.arrow.down.rectangle");
    case VPType::Exclusive:
        return QStringLiteral("camera.filters");
    case VPType::Number:
        return QStringLiteral("number");
    }
    const auto item = this->item();
    if (item && item->type() == ReportItemType::chart)
        return QStringLiteral("chart.pie");
    if (!m_endPointType)
        return QStringLiteral("camera.metering.unknown");
    return *m_endPointType == VPEndPointType::Background ? QStringLiteral("photo.on.rectangle.angled")
                                                         : QStringLiteral("textformat.abc");
}

QColor ReportItemVPBlock::color() const
{
    switch (m_type) {
    case VPType::Timeline:
        return Appearance::shared().color(QStringLiteral("darkGreen"));
    case VPType::EndPoint:
        return Appearance::shared().color(QStringLiteral("darkOrange"));
    case VPType::Number:
        return Appearance::shared().color(QStringLiteral("lightBlue"));
    default:
        // The desktop's system grey.
        return QColor(142, 142, 147);
    }
}

// canConnect enforces this limit. Combine, Limit, Range, Overlap, Exclusive and end points take
// any number of inputs.
std::optional<int> ReportItemVPBlock::inputLimit() const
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

QPointF ReportItemVPBlock::outputConnector() const
{
    // A block at (10, 20) has its connector at (160, 70).
    return QPointF(m_position.x() + width, m_position.y() + height / 2);
}

std::optional<QRectF> ReportItemVPBlock::inputConnectorRect() const
{
    if (isSourceKind(m_type))
        return std::nullopt;
    // Half the square lies outside the block: at position (0, 0) it runs from (-6, 44) to (6, 56).
    // Its centre (0, 50) is where connector lines end.
    return QRectF(m_position.x() - 6, m_position.y() + height / 2 - 6, 12, 12);
}

QVariantMap ReportItemVPBlock::resolvedParams() const
{
    // Works on a copy, so the stored parameters keep their placeholders and can be resolved again
    // when a variable's value changes.
    QVariantMap resolved = m_params;
    const auto item = this->item();
    const auto report = item ? item->report() : nullptr;
    if (!report)
        return resolved;
    for (const char* key : { "name", "label" }) {
        const auto entry = resolved.find(QLatin1String(key));
        // An absent entry is not created, and one that is not a string stays as it is.
        if (entry == resolved.end() || entry->typeId() != QMetaType::QString)
            continue;
        QString text = entry->toString();
        for (const auto& variable : report->variables()) {
            const auto& replacement = variable->replacementName();
            // A project without a value keeps the placeholder, so that each project's own value can fill it.
            if (!replacement || (replacement->isEmpty() && report->isMultiProjectReport()))
                continue;
            // With the variable "city" set to "Oslo", "Visits in [city]" becomes "Visits in Oslo".
            // In a report that is not multi-project, an empty replacement removes the placeholder.
            text.replace(QLatin1Char('[') + variable->name() + QLatin1Char(']'), *replacement);
        }
        *entry = text;
    }
    return resolved;
}

ReportItemVPBlock::BlockList ReportItemVPBlock::allOutputs(const BlockList& blocks)
{
    return reachable(blocks, true);
}

ReportItemVPBlock::BlockList ReportItemVPBlock::allInputBlocks(const BlockList& blocks)
{
    return reachable(blocks, false);
}

bool ReportItemVPBlock::canConnect(const ReportItemVPBlock& from, const ReportItemVPBlock& to, bool replacing)
{
    // An end point gives no output, a source kind takes no input, and a block cannot feed itself.
    if (from.m_type == VPType::EndPoint || isSourceKind(to.m_type) || &from == &to)
        return false;
    if (from.m_type == VPType::Number && to.m_type != VPType::Combine)
        return false;
    if (const auto limit = to.inputLimit()) {
        // Signed, because 0 inputs minus the replaced one would wrap around as an unsigned size.
        // For a Percentage with two inputs the count is 2 and a third link is refused; when
        // replacing, it is 1 and the link is allowed.
        const auto count = static_cast<long long>(to.inputs().size()) - (replacing ? 1 : 0);
        if (count >= *limit)
            return false;
    }
    const BlockList fromInputs = from.inputs(), toOutputs = to.outputs();
    // Either end already holding the link is enough to refuse it as a duplicate.
    if (holds(from.outputs(), to) || holds(to.inputs(), from))
        return false;
    // Refuses a link that would close a loop: with A to B to C, linking C to A fails because A is
    // upstream of C. The direct inputs are tested separately, since allInputBlocks returns its
    // starting blocks only when they are reached again.
    if (holds(fromInputs, to) || holds(allInputBlocks(fromInputs), to))
        return false;
    // The same loop test from the other end, walking outputs, so a path recorded only in the
    // outputs is found too.
    return !holds(toOutputs, from) && !holds(allOutputs(toOutputs), from);
}

void ReportItemVPBlock::removeWithUndo()
{
    const auto item = this->item();
    if (!item)
        return;
    // Keeps the block alive to the end of this method, even once the item's list has let go of it.
    const auto self = shared_from_this();
    UndoManager* undo = item->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // A copy, so the loop does not depend on the item's own list while the item is being edited.
    const BlockList blocks = item->vpBlocks();
    // The links are cut while the block is still in the list. The block itself is among those
    // visited, which does nothing unless it is linked to itself.
    for (const auto& other : blocks)
        disconnect(other);
    item->removeBlock(self, "Remove VP Block");
    if (undo) {
        undo->endUndoGrouping();
        undo->setActionName(localized("remove VP block", "Remove VP block"));
    }
}

void ReportItemVPBlock::disconnect(const std::shared_ptr<ReportItemVPBlock>& other)
{
    const auto item = this->item();
    if (!item || !other)
        return;
    // Takes the list by value and strips every occurrence of this block, leaving the caller's list
    // intact as the previous state.
    const auto without = [this](BlockList list) {
        std::erase_if(list, [this](const auto& entry) { return entry.get() == this; });
        return list;
    };
    const BlockList previousInputs = other->inputs(), previousOutputs = other->outputs();
    BlockList inputs = without(previousInputs);
    // A changed size means this block was in the list. Unlinked blocks are passed over, so they
    // add no edit to the undo group.
    if (inputs.size() != previousInputs.size())
        item->setBlockInputs(other, previousInputs, std::move(inputs), false);
    BlockList outputs = without(previousOutputs);
    if (outputs.size() != previousOutputs.size())
        item->setBlockOutputs(other, previousOutputs, std::move(outputs), false);
}

void ReportItemVPBlock::removeFromItem()
{
    const auto item = this->item();
    if (!item)
        return;
    // Edits a copy and hands the whole list back through setVpBlocks.
    BlockList blocks = item->vpBlocks();
    std::erase_if(blocks, [this](const auto& entry) { return entry.get() == this; });
    item->setVpBlocks(std::move(blocks));
}

void ReportItemVPBlock::startObserving()
{
    // Asked for on every call, even if the block is already observed or observe() then declines.
    if (const auto item = this->item())
        item->generateResult();
    observe();
}

void ReportItemVPBlock::observe()
{
    const auto item = this->item();
    const auto report = item ? item->report() : nullptr;
    if (m_hasObservers || !report || !report->document())
        return;
    // Observation is just this flag, which linksChanged and paramsChanged test first.
    m_hasObservers = true;
}

void ReportItemVPBlock::linksChanged()
{
    // A Timeline or Number block's outputs count too: a connection is made on both of its ends, the target's
    // first, so a query whose last link leaves such a block is whole only once that block's outputs changed.
    if (!m_hasObservers)
        return;
    const auto item = this->item();
    const auto report = item ? item->report() : nullptr;
    if (!report)
        return;
    // The item copies its graph during this call and cancels a run still pending. When both ends
    // of a link change in turn, a queued run for the half-made link is therefore not delivered.
    item->generateResult();
    report->noteBlockEdit();
}

void ReportItemVPBlock::paramsChanged()
{
    if (!m_hasObservers)
        return;
    const auto item = this->item();
    const auto report = item ? item->report() : nullptr;
    if (!report)
        return;
    // Variables named in the texts are registered before the result is asked for, so the report
    // knows them when the graph is copied. Parameters set on an unobserved block register nothing
    // here.
    for (const char* key : { "name", "label" }) {
        const QVariant text = m_params.value(QLatin1String(key));
        if (text.typeId() == QMetaType::QString)
            report->registerVariables(text.toString());
    }
    item->generateResult();
    report->noteBlockEdit();
}

std::optional<ReportItemVPBlockLine> ReportItemVPBlockLine::make(
    const std::shared_ptr<ReportItemVPBlock>& input, const std::shared_ptr<ReportItemVPBlock>& output)
{
    if (!input || !output || input->type() == VPType::EndPoint)
        return std::nullopt;
    // Also serves as the test for kinds without inputs, which have no connector.
    const auto target = output->inputConnectorRect();
    if (!target)
        return std::nullopt;
    ReportItemVPBlockLine line;
    line.input = input;
    line.output = output;
    // The index counts from 0, so the third input gets 2. It stays empty if the output block does
    // not list this input.
    if (output->type() == VPType::Combine || output->type() == VPType::EndPoint) {
        const auto& inputs = output->inputs();
        const auto found = std::find(inputs.begin(), inputs.end(), input);
        if (found != inputs.end())
            line.index = static_cast<int>(found - inputs.begin());
    }
    line.startPoint = input->outputConnector();
    line.endPoint = target->center();
    // The midpoint of the line: from (150, 50) to (300, 250) it is (225, 150), whichever way the
    // line runs.
    line.centerPoint = QRectF(line.startPoint, line.endPoint).normalized().center();
    return line;
}
