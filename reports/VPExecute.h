#pragma once

#include "reports/VPData.h"
#include "reports/VPGraph.h"

#include <memory>
#include <optional>
#include <vector>

// One run of a report item's block graph over a snapshot of its data source. Records are pushed depth-first from
// the Timeline block along the connections; a block fires once, on the delivery that brings its records up to
// its number of inputs (Combine and end points take them in connection order), ignored records are never handed
// on, and the Number blocks run after the Timeline block's whole graph. Results come grouped by end-point type,
// in the order the types first occur. Runs on the calling thread; reads nothing of the live model.
class VPExecute {
public:
    // Deeper chains than this are not followed: a graph read from a file could otherwise exhaust the stack.
    static constexpr int maximumDepth = 1000;

    VPExecute(std::shared_ptr<const ReportSourceSnapshot> timeline, const VPGraph& graph);

    // Nothing without a Timeline block or when no end point measured anything.
    std::optional<VPEndPointResults> run();

private:
    using Records = std::vector<std::shared_ptr<VPData>>;
    struct Task {
        bool exists = false;
        Records inputs;
        std::vector<QUuid> uuids;
    };

    std::optional<Records> runTask(
        int index, const std::shared_ptr<VPData>& record, const QUuid& sender, bool withExtras, int depth);
    Records push(int index, const std::shared_ptr<VPData>& output, bool withExtras, int depth);

    std::shared_ptr<const ReportSourceSnapshot> m_timeline;
    const VPGraph& m_graph;
    std::vector<Task> m_tasks;
};
