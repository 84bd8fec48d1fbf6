#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemArchive.h"
#include "reports/ReportItemLabel.h"

#include <QMimeData>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// Pasting 200 copied labels into a report of 300 that holds their originals, so that every copy meets an item at
// its position and steps on (undo recorded), against appending the same 200 items with appendItemWithUndo to the
// same report, in the same run and in both orders. Two pastes are measured: the report's paste of ready items
// (the goal, the step search included) and the document's paste from the clipboard data, whose decoding of 200
// archives is shown beside it.
namespace {

constexpr int reportPasteCount = 200;
constexpr int reportPasteItems = 300;

struct PasteReport {
    PasteReport()
    {
        document.undoManager()->setGroupsByEvent(false);
        // A page of 20 x 15 labels 150 x 25, 10 apart across and 15 down, as a full report lays them out.
        for (int index = 0; index < reportPasteItems; ++index) {
            auto label = ReportItemLabel::create(ReportItemShapeType::None);
            label->setStringValue(QStringLiteral("Label %1").arg(index));
            label->setPosition(QPointF(10 + 160.0 * (index % 20), 10 + 40.0 * (index / 20)));
            document.report()->appendItem(label);
            if (index < reportPasteCount)
                originals.push_back(label);
        }
    }
    // Fresh copies of the originals, as the clipboard gives them.
    std::vector<std::shared_ptr<ReportItem>> copies() const
    {
        QMimeData mime;
        ReportItemArchive::write(mime, originals);
        return ReportItemArchive::items(mime);
    }
    ReportDocument document;
    std::vector<std::shared_ptr<ReportItem>> originals;
};

enum class ReportPasteWay { append, paste, clipboard };

// Milliseconds of one way on a fresh report.
double reportPasteRun(ReportPasteWay way)
{
    PasteReport report;
    const auto copies = report.copies();
    QMimeData mime;
    ReportItemArchive::write(mime, report.originals);
    Report& target = *report.document.report();
    const auto start = std::chrono::steady_clock::now();
    switch (way) {
    case ReportPasteWay::append:
        for (const auto& item : copies)
            target.appendItemWithUndo(QStringLiteral("copy item"), item);
        break;
    case ReportPasteWay::paste:
        target.deselectAll();
        for (const auto& item : copies) {
            target.pasteItemWithUndo(QStringLiteral("paste item"), item);
            item->setSelected(true);
        }
        break;
    case ReportPasteWay::clipboard:
        report.document.paste(mime);
        break;
    }
    const double elapsed = millisecondsSince(start);
    if (target.reportItems().size() != size_t(reportPasteItems + reportPasteCount))
        return -1;
    return elapsed;
}

void BM_Paste200IntoAReportOf300(benchmark::State& state)
{
    std::vector<double> append, paste, clipboard, appendFirstRatios, pasteFirstRatios;
    for (auto _ : state) {
        // Both orders: append first, then paste first.
        const double appendFirst = reportPasteRun(ReportPasteWay::append);
        const double pasteSecond = reportPasteRun(ReportPasteWay::paste);
        const double pasteFirst = reportPasteRun(ReportPasteWay::paste);
        const double appendSecond = reportPasteRun(ReportPasteWay::append);
        const double fromClipboard = reportPasteRun(ReportPasteWay::clipboard);
        if (appendFirst < 0 || pasteSecond < 0 || pasteFirst < 0 || appendSecond < 0 || fromClipboard < 0) {
            state.SkipWithError("an edit did not add its 200 items");
            return;
        }
        append.push_back((appendFirst + appendSecond) / 2);
        appendFirstRatios.push_back(pasteSecond / appendFirst);
        pasteFirstRatios.push_back(pasteFirst / appendSecond);
        paste.push_back((pasteFirst + pasteSecond) / 2);
        clipboard.push_back(fromClipboard);
    }
    const double appendMs = median(append);
    state.counters["append_p50_ms"] = appendMs;
    state.counters["paste_p50_ms"] = median(paste);
    state.counters["clipboard_paste_p50_ms"] = median(clipboard);
    if (appendMs > 0) {
        state.counters["clipboard_ratio"] = median(clipboard) / appendMs;
        // The worse of the two orders holds.
        const double appendFirstRatio = median(appendFirstRatios);
        const double pasteFirstRatio = median(pasteFirstRatios);
        state.counters["ratio_append_first"] = appendFirstRatio;
        state.counters["ratio_paste_first"] = pasteFirstRatio;
        reportGoal(state, "paste 200 copies into a report of 300", "appendItemWithUndo of the same 200 items",
            std::max(appendFirstRatio, pasteFirstRatio), 2.0);
    }
}
BENCHMARK(BM_Paste200IntoAReportOf300)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
