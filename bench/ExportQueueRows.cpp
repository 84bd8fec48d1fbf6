#include "export/ExportRow.h"
#include "export/ui/ExportWindowController.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The export-queue window with 200 exporting rows, shown offscreen at 720 x 600. One iteration is a tenth of a
// second of their reports: every row advances by 0.0004 (so about one in four moves its percentage), then the
// main thread handles the reloads and paints. At ten reports a second the main thread must stay under 5 % of one
// core: under 5 ms an iteration. "cellReloads" shows that only the cells whose percentage moved were reloaded.
namespace {

constexpr int rowCount = 200;

struct QueueSample {
    QueueSample()
    {
        ExportWindowController::install();
        for (int i = 0; i < rowCount; ++i) {
            auto row = std::make_shared<ExportRow>();
            row->setStatus(QStringLiteral("Exporting"));
            // Spread over the percentages, so the moves do not come all at once.
            row->setProgress(float(i % 100) / 100.0f + 0.0001f * float(i % 25));
            rows.push_back(row);
            ExportWindowController::showAndAddRow(row);
        }
        QCoreApplication::processEvents();
        ExportWindowController::shared()->resize(720, 600);
        QCoreApplication::processEvents();
    }
    ~QueueSample()
    {
        for (const auto& row : rows) {
            row->done = true;
            row->stop();
        }
        QCoreApplication::processEvents();
    }

    std::vector<std::shared_ptr<ExportRow>> rows;
};

void BM_ExportQueueProgressTick(benchmark::State& state)
{
    QueueSample sample;
    const int reloadsBefore = ExportWindowController::shared()->model().cellReloads;
    for (auto _ : state) {
        for (const auto& row : sample.rows) {
            float next = row->progress() + 0.0004f;
            if (next >= 0.999f)
                next = 0.01f;
            row->setProgress(next);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ExportWindowController::shared()->repaint();
    }
    const int reloads = ExportWindowController::shared()->model().cellReloads - reloadsBefore;
    state.counters["cellReloads"] = benchmark::Counter(double(reloads) / double(state.iterations()));
}
BENCHMARK(BM_ExportQueueProgressTick)->Unit(benchmark::kMillisecond);

} // namespace
