#include "bench/common/BenchmarkReport.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/InspectorAutomationViewController.h"

#include <QIcon>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// The automation inspector reloaded for a button with 200 triggers on a 500-button board: the refresh of the
// editor and then every cell the table shows read once, as its paint does. The baseline in the same run builds the
// same 200 rows (image, name, action) into a bare QStandardItemModel. Reports p50 and p99.
namespace {

constexpr int buttonCount = 500;
constexpr int triggerCount = 200;

struct TriggerBoard {
    TriggerBoard()
    {
        document.undoManager()->setGroupsByEvent(false);
        auto& scheme = *document.highlightscheme();
        for (int index = 0; index < buttonCount; ++index) {
            auto button = std::make_shared<HighlightButton>();
            scheme.appendButton(button);
            button->setName(QStringLiteral("Button %1").arg(index));
            button->setType(index % 3 == 1 ? HighlightButtonType::Event : HighlightButtonType::Highlight);
        }
        const auto& buttons = scheme.storedHighlightButtons();
        for (int index = 0; index < triggerCount; ++index)
            scheme.triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
                HighlightTriggerActionType::activate,
                index % 2 ? HighlightTriggerOrder::after : HighlightTriggerOrder::before, triggerCount - index,
                buttons.front(), buttons[static_cast<std::size_t>(index + 1)]));
        buttons.front()->setSelected(true);
        inspector.loadViewIfNeeded();
    }

    HighlightschemeDocument document;
    InspectorAutomationViewController inspector { &document };
};

// What a paint of the whole table reads.
int readCells(const QAbstractItemModel& model)
{
    int filled = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            filled += index.data(Qt::DisplayRole).isValid() + index.data(Qt::DecorationRole).isValid();
        }
    }
    return filled;
}

void BM_ReloadAutomationInspector200(benchmark::State& state)
{
    TriggerBoard board;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board.inspector.update();
        benchmark::DoNotOptimize(readCells(*board.inspector.outletActivateTriggers()->model()));
        milliseconds.push_back(millisecondsSince(start));
    }
    if (board.inspector.outletActivateTriggers()->model()->rowCount() != triggerCount + 1)
        state.SkipWithError("the table does not list the triggers");
    reportPercentiles(state, milliseconds);
    state.SetLabel("200 triggers, 500 buttons");
}
BENCHMARK(BM_ReloadAutomationInspector200)->Unit(benchmark::kMillisecond);

// The baseline: the same rows built into a bare item model, then read the same way.
void BM_StandardItemModel200(benchmark::State& state)
{
    TriggerBoard board;
    const auto triggers = board.document.highlightscheme()->triggers();
    const QIcon icon;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QStandardItemModel model(0, 3);
        for (const auto& trigger : triggers) {
            QList<QStandardItem*> row;
            row << new QStandardItem(icon, QString()) << new QStandardItem(trigger->triggeredButton()->name())
                << new QStandardItem(QStringLiteral("Activate"));
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(readCells(model));
        milliseconds.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, milliseconds);
    state.SetLabel("200 rows");
}
BENCHMARK(BM_StandardItemModel200)->Unit(benchmark::kMillisecond);

} // namespace
