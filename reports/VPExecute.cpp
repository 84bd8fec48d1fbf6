/*
 * Runs a block graph by pushing records from the start block through runTask and push, which call
 * each other. runTask gathers a block's deliveries and evaluates the block once their number
 * matches its inputs; push then hands the output to the linked blocks. The tasks are the state
 * shared by this recursion and use the same indexes as the graph's blocks. End-point results
 * travel back up as return values, and run() groups them. It empties the tasks when it finishes,
 * so an object is good for one run.
 */
#include "reports/VPExecute.h"

#include "reports/VPAppearance.h"
#include "reports/VPCombine.h"
#include "reports/VPConditional.h"
#include "reports/VPContainsEvent.h"
#include "reports/VPEndPoint.h"
#include "reports/VPGetHighlights.h"
#include "reports/VPLimit.h"
#include "reports/VPRange.h"
#include "services/VariantExtensions.h"

#include <algorithm>

namespace {

// The node of a kind that evaluates its first record (or all of them); nothing passes the last input on.
std::unique_ptr<VP> makeNode(
    VPType type, const std::vector<std::shared_ptr<VPData>>& records, const QVariantMap& params)
{
    // Needs at least one record, as records.front() is read unchecked; runTask sees to that.
    switch (type) {
    case VPType::Highlights:
        return VPGetHighlights::make(records.front(), params);
    case VPType::ContainsEvent:
    case VPType::ContainsTimedEvent:
        return VPContainsEvent::make(records.front(), params, type == VPType::ContainsTimedEvent);
    case VPType::Color:
        return VPColor::make(records.front(), params);
    case VPType::Opacity:
        return VPOpacity::make(records.front(), params);
    case VPType::Label:
        return VPLabel::make(records.front(), params);
    case VPType::Conditional:
        return VPConditional::make(records.front(), params);
    case VPType::Combine:
        return std::make_unique<VPCombine>(records, params);
    case VPType::Percentage:
        return VPPercentage::make(records, params);
    case VPType::Limit:
        return std::make_unique<VPLimit>(records, params);
    case VPType::Range:
        return VPRange::make(records, params);
    case VPType::Overlap:
        return VPOverlap::make(records, params);
    case VPType::Exclusive: {
        // A record straight from the Timeline block stands for the source's highlights inside the window. Filled
        // in on a copy: the record is shared with the other blocks it reached.
        std::vector<std::shared_ptr<VPData>> filled;
        filled.reserve(records.size());
        // VPExclusive skips a record whose highlights are unset, so without this step such a
        // record would not count against the others.
        for (const auto& record : records) {
            if (record->highlights || !record->timeline)
                filled.push_back(record);
            else
                filled.push_back(
                    VPData::copying(record.get(), record->timeline->highlightsByTime(), record->timeline, false));
        }
        return std::make_unique<VPExclusive>(std::move(filled));
    }
    // runTask deals with these kinds itself and does not ask for a node.
    case VPType::EndPoint:
    case VPType::Timeline:
    case VPType::Number:
        break;
    }
    return nullptr;
}

} // namespace

// Only a reference to the graph is kept, so the graph must outlive this object. The task list is
// sized once here, which keeps the Task references held during the recursion valid.
VPExecute::VPExecute(std::shared_ptr<const ReportSourceSnapshot> timeline, const VPGraph& graph)
    : m_timeline(std::move(timeline))
    , m_graph(graph)
    , m_tasks(graph.blocks.size())
{
}

std::optional<VPEndPointResults> VPExecute::run()
{
    const int start = m_graph.startBlock;
    if (start < 0 || start >= static_cast<int>(m_graph.blocks.size()))
        return std::nullopt;
    // A task for every block below the Timeline block (each once, also when a file's graph loops), the Timeline
    // block and the Number blocks.
    std::vector<int> pending { start };
    m_tasks[static_cast<std::size_t>(start)].exists = true;
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        for (int output : m_graph.blocks[static_cast<std::size_t>(index)].outputs) {
            Task& task = m_tasks[static_cast<std::size_t>(output)];
            // Marked when found and not when popped, so two links to one block cannot queue it
            // twice.
            if (!task.exists) {
                task.exists = true;
                pending.push_back(output);
            }
        }
    }
    // The graph holds no links into Number blocks, so the walk above cannot find them; unmarked,
    // they would be skipped by push().
    for (int extra : m_graph.extraInputs)
        m_tasks[static_cast<std::size_t>(extra)].exists = true;

    // The seed carries the source but no highlights. Blocks further down read unset highlights as
    // "nothing chosen yet" and turn to the source. Records refer to it by plain pointer, and
    // m_timeline keeps it alive during the run.
    const auto seed = VPData::copying(nullptr, std::nullopt, m_timeline.get(), false);
    const auto records = runTask(start, seed, m_graph.blocks[static_cast<std::size_t>(start)].uuid, true, 0);

    VPEndPointResults groups;
    for (const auto& record : records.value_or(Records())) {
        if (!record->result)
            continue;
        // Results of the types Default, Background, Default make two groups, Default first, and
        // the third result joins the first group.
        const auto group = std::find_if(groups.begin(), groups.end(),
            [&record](const auto& existing) { return existing->type == record->result->endPointType; });
        if (group == groups.end())
            groups.push_back(std::make_shared<VPEndPointResult>(record->result->endPointType, record->result));
        else
            (*group)->data.push_back(record->result);
    }
    m_tasks.clear();
    if (groups.empty())
        return std::nullopt;
    return groups;
}

// Takes one delivery for a block. Returns nothing while the block still waits or when the chain is
// too deep, otherwise the end-point records its output led to, possibly none. With two inputs, the
// first delivery returns nothing and the second fires the block, so the results come back through
// the second sender.
std::optional<VPExecute::Records> VPExecute::runTask(
    int index, const std::shared_ptr<VPData>& record, const QUuid& sender, bool withExtras, int depth)
{
    Task& task = m_tasks[static_cast<std::size_t>(index)];
    const VPGraph::Block& block = m_graph.blocks[static_cast<std::size_t>(index)];
    // Both lists grow together: the position of a sender's uuid is also the position of its record
    // in the lookup below.
    task.inputs.push_back(record);
    task.uuids.push_back(sender);
    // Tested for equality, so a delivery beyond the full number does not fire the block again. An
    // input of -1 counts toward the number though no block delivers it. Source kinds have no
    // inputs in the graph and fire at once.
    if (!isSourceKind(block.type) && task.inputs.size() != block.inputs.size())
        return std::nullopt;
    if (depth > maximumDepth)
        return std::nullopt;

    Records records;
    if (block.type == VPType::Combine || block.type == VPType::EndPoint) {
        // Records arrive depth-first, which need not be connection order. If the inputs are blocks
        // A and B and B delivered first, the lookup by uuid still yields A's record, then B's. A
        // block connected twice yields its first record twice.
        for (int input : block.inputs) {
            const QUuid uuid = input >= 0 ? m_graph.blocks[static_cast<std::size_t>(input)].uuid : QUuid();
            const auto found = input >= 0 ? std::find(task.uuids.begin(), task.uuids.end(), uuid) : task.uuids.end();
            if (found == task.uuids.end())
                break;
            records.push_back(task.inputs[static_cast<std::size_t>(found - task.uuids.begin())]);
        }
    } else {
        records = task.inputs;
    }
    // Removed only after the count above, so an ignored branch still lets the block fire with what
    // the others sent.
    std::erase_if(records, [](const auto& data) { return data->ignore; });

    // Copies the delivery that made the block fire, which is the last to arrive and not
    // necessarily the first connected.
    const auto passOn
        = [&record] { return VPData::copying(record.get(), record->highlights, record->timeline, false); };
    std::shared_ptr<VPData> output;
    if (block.type == VPType::EndPoint) {
        if (records.empty())
            return Records();
        return VPEndPoint(std::move(records), block.params, block.endPointType.value_or(VPEndPointType::Default))
            .evaluate();
    } else if (block.type == VPType::Number) {
        // The delivery only triggers the block; its highlights are not used. Without a usable
        // number an ignored record goes out, so that the blocks below still reach their number of
        // inputs.
        const QVariant number = block.params.value(QStringLiteral("number"));
        output = !records.empty() && isNumberValue(number) ? VPData::number(number.toDouble()) : VPData::ignoring(true);
    } else if (block.type == VPType::Conditional) {
        // Unlike the other kinds, a Conditional without a node gives an ignored record instead of
        // passing its input on.
        const auto node = records.empty() ? nullptr : makeNode(block.type, records, block.params);
        output = node ? node->evaluate() : VPData::ignoring(true);
    } else if (block.type == VPType::Timeline || records.empty()) {
        output = passOn();
    } else {
        const auto node = makeNode(block.type, records, block.params);
        output = node ? node->evaluate() : nullptr;
        // A kind whose parameters are unusable acts as a plain link: a Highlights block without a
        // "name" text sends on what it received.
        if (!output)
            output = passOn();
    }
    return push(index, output, withExtras, depth);
}

// Only the start block comes with withExtras. Its own links go first, so a Combine fed by a Limit
// and a Number is left waiting after the Limit's record and fires on the Number's.
VPExecute::Records VPExecute::push(int index, const std::shared_ptr<VPData>& output, bool withExtras, int depth)
{
    const VPGraph::Block& block = m_graph.blocks[static_cast<std::size_t>(index)];
    Records results;
    // Each target receives the same output object, so a node must not alter its input records.
    const auto deliver = [&](int target) {
        // A block that only a Number block leads to was not reached from the start block and has
        // no task.
        if (!m_tasks[static_cast<std::size_t>(target)].exists)
            return;
        if (auto delivered = runTask(target, output, block.uuid, false, depth + 1))
            results.insert(results.end(), delivered->begin(), delivered->end());
    };
    for (int target : block.outputs)
        deliver(target);
    if (withExtras) {
        for (int extra : m_graph.extraInputs)
            deliver(extra);
    }
    return results;
}
