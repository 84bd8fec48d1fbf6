#include "bench/common/BenchmarkReport.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollArea>

#include <chrono>
#include <memory>

// Dragging 5 selected labels among 300 on the designer's item canvas: each step is a real mouse move (the snap
// search, the canvas's update of what changed) and the paint that follows, with snapping on against the same
// canvas with snapping off, step for step in the same run.
namespace {

struct DragCanvas {
    explicit DragCanvas(bool snap)
    {
        scroll.resize(1280, 800);
        view = new ReportView;
        scroll.setWidget(view);
        view->setReport(document.report());
        view->setSnap(snap);
        // A grid of 20 x 15 labels, 150 x 25 each, 10 apart across and 15 down.
        for (int index = 0; index < 300; ++index) {
            auto label = ReportItemLabel::create(ReportItemShapeType::None);
            label->setPosition(QPointF(10 + 160.0 * (index % 20), 10 + 40.0 * (index / 20)));
            document.report()->appendItem(label);
            if (index >= 40 && index < 45)
                label->setSelected(true);
        }
        view->fitToItems();
        scroll.show();
        QCoreApplication::processEvents();
        send(QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    }
    ~DragCanvas() { send(QEvent::MouseButtonRelease, pointer, Qt::NoButton); }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(view, &event);
    }
    // One move of the pointer along a slow zig-zag, so that the selection keeps passing near the others' edges,
    // and the paint of what it changed.
    void step(int index)
    {
        const int phase = index % 400;
        const double dx = phase < 200 ? 0.7 : -0.7;
        const double dy = (index / 25) % 2 == 0 ? 0.3 : -0.3;
        pointer += QPointF(dx, dy);
        send(QEvent::MouseMove, pointer, Qt::LeftButton);
        // The canvas's update of the changed area is painted as the event loop would.
        QCoreApplication::processEvents();
    }
    ReportDocument document;
    QScrollArea scroll;
    ReportView* view = nullptr;
    // The first selected label lies at (10, 90).
    QPointF pointer { 80, 100 };
};

void BM_DragSelectionAmong300(benchmark::State& state)
{
    DragCanvas snapping(true);
    DragCanvas plain(false);
    std::vector<double> withSnap;
    std::vector<double> withoutSnap;
    int index = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        snapping.step(index);
        withSnap.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        plain.step(index);
        withoutSnap.push_back(millisecondsSince(start));
        ++index;
    }
    std::vector<double> sortedWith = withSnap;
    std::vector<double> sortedWithout = withoutSnap;
    reportPercentiles(state, withSnap, "snap_");
    reportPercentiles(state, withoutSnap, "nosnap_");
    std::sort(sortedWith.begin(), sortedWith.end());
    std::sort(sortedWithout.begin(), sortedWithout.end());
    const auto p = [](const std::vector<double>& values, double q) {
        return values[static_cast<std::size_t>(q * double(values.size() - 1))];
    };
    if (!sortedWith.empty() && p(sortedWithout, 0.5) > 0) {
        state.counters["ratio_p50"] = p(sortedWith, 0.5) / p(sortedWithout, 0.5);
        state.counters["ratio_p99"] = p(sortedWith, 0.99) / p(sortedWithout, 0.99);
    }
}
BENCHMARK(BM_DragSelectionAmong300)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace
