// The result of a report item's block graph, computed on the report's result queue.
#include "reports/ReportItem.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "reports/Report.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportRowDemand.h"
#include "reports/ReportSourceSnapshot.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"

#include <algorithm>

void ReportItem::cancelPendingResult()
{
    if (m_pendingResult)
        m_pendingResult->cancelled = true;
}

void ReportItem::generateResult(std::shared_ptr<const ReportSourceSnapshot> source)
{
    assertMainThread("ReportItem::generateResult");
    const auto report = this->report();
    if (!report) {
        setVpEndPointData(std::nullopt);
        return;
    }
    cancelPendingResult();
    const auto& blocks = vpBlocks();
    const bool hasTimeline = std::any_of(
        blocks.begin(), blocks.end(), [](const auto& block) { return block->type() == VPType::Timeline; });
    if (!report->timeline() || !hasTimeline) {
        setVpEndPointData(std::nullopt);
        return;
    }
    // The run reads only copies made here: the main thread goes on editing the graph and the model meanwhile.
    auto graph = std::make_shared<const VPGraph>(VPGraph::of(*this));
    if (!source)
        source = report->timeline()->snapshot(ReportRowDemand::of(*graph));
    if (isSmallResultRun(*source, *graph)) {
        m_pendingResult.reset();
        auto results = VPExecute(source, *graph).run();
        if (source->readBeyondItsRows()) {
            generateResult(report->timeline()->snapshot());
            return;
        }
        deliverResult(std::move(results));
        return;
    }
    auto pending = std::make_shared<PendingResult>();
    m_pendingResult = pending;
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    report->generateResultQueue().async([pending, graph, source, weak]() mutable {
        std::optional<VPEndPointResults> results;
        if (!pending->cancelled)
            results = VPExecute(source, *graph).run();
        // The snapshot holds model objects: it is let go on the main thread, with the delivery.
        runOnMain([pending, results = std::move(results), source = std::move(source), weak]() mutable {
            const bool readBeyond = source->readBeyondItsRows();
            source.reset();
            const auto item = weak.lock();
            if (pending->cancelled || !item)
                return;
            // The snapshot lacked a row the run asked for: made again over every row.
            if (readBeyond) {
                const auto owner = item->report();
                if (owner && owner->timeline())
                    item->generateResult(owner->timeline()->snapshot());
                return;
            }
            item->m_pendingResult.reset();
            item->deliverResult(std::move(results));
        });
    });
}

bool ReportItem::isSmallResultRun(const ReportSourceSnapshot& source, const VPGraph& graph)
{
    // A block reads each record of the rows at most a few times.
    return source.recordCount() * std::max<std::size_t>(graph.blocks.size(), 1) <= mainThreadResultReads;
}

void ReportItem::deliverResult(std::optional<VPEndPointResults> results)
{
    setVpEndPointData(std::move(results));
    if (const auto owner = report())
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::reportNeedsRedraw), owner.get());
}
