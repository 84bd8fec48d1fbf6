/*
 * Synthetic block graphs are built on a label item and then handed both to the view or layout
 * function and to a hand-written counterpart. appendBlock and linkBlocks finish each graph before
 * the benchmark loop starts, so building is not timed. The two painting benchmarks share one graph
 * and one paint loop, and the two layout benchmarks share another graph, which makes each pair
 * comparable. The command benchmark moves its blocks, so it resets them on every iteration and
 * keeps a clock of its own.
 */
#include "bench/common/BenchmarkReport.h"
#include "bench/common/PaintLoop.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportBlockArrangement.h"
#include "reports/ui/ReportProgrammingView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <deque>
#include <unordered_map>

// The block canvas: painting a graph of 60 blocks and 80 connections against QPainter drawing the same rounded
// rectangles, texts, connectors and connection paths directly; "Arrange" of 200 blocks in a layered diamond graph (50 layers of
// 4, every block feeding every block of the next layer) against a plain longest-path layering in topological order,
// and the whole command with its undo steps.
namespace {

using Block = std::shared_ptr<ReportItemVPBlock>;

// Adds to a copy of the item's list and sets it back, so the cost grows with the number of blocks.
// The first block appended stays at the front, where BM_ArrangeLayoutPlain starts its walk.
Block appendBlock(const std::shared_ptr<ReportItem>& item, VPType type)
{
    const auto endPoint = type == VPType::EndPoint ? std::optional(VPEndPointType::Default) : std::nullopt;
    auto block = std::make_shared<ReportItemVPBlock>(item, type, endPoint);
    auto blocks = item->vpBlocks();
    blocks.push_back(block);
    item->setVpBlocks(std::move(blocks));
    return block;
}

// The link is recorded on both blocks, and the two lists must agree. BM_ArrangeLayoutPlain counts
// a block's inputs but counts them down through the outputs of others: a link missing from the
// outputs would leave its target waiting, one missing from the inputs would release it early.
void linkBlocks(const Block& from, const Block& to)
{
    auto outputs = from->outputs();
    outputs.push_back(to);
    from->setOutputs(std::move(outputs));
    auto inputs = to->inputs();
    inputs.push_back(from);
    to->setInputs(std::move(inputs));
}

// Starts from an empty list, so the graph builders' indices count only the blocks they append.
std::shared_ptr<ReportItemLabel> newItem()
{
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    item->setVpBlocks({});
    return item;
}

// A Timeline block, 58 blocks of the kinds with parameter rows on a 10 × 6 grid, an end point; the chain through
// all of them and 21 links more, each into a Combine block: 80 connections.
std::shared_ptr<ReportItemLabel> paintedGraph()
{
    auto item = newItem();
    const VPType kinds[] = { VPType::Highlights, VPType::Combine, VPType::Limit, VPType::Range, VPType::Conditional,
        VPType::Label, VPType::Overlap };
    std::vector<Block> blocks { appendBlock(item, VPType::Timeline) };
    for (int index = 1; index < 59; ++index)
        blocks.push_back(appendBlock(item, kinds[index % 7]));
    blocks.push_back(appendBlock(item, VPType::EndPoint));
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        // The row comes from whole-number division: block 59 is in column 9, row 5, at (1675,
        // 635), within the 1920 × 1080 area painted.
        blocks[index]->setPosition(QPointF(10 + 185.0 * (index % 10), 10 + 125.0 * (index / 10)));
        blocks[index]->setParams({ { QStringLiteral("name"), QStringLiteral("Attack %1").arg(index) },
            { QStringLiteral("start"), 2.5 } });
    }
    for (std::size_t index = 0; index + 1 < blocks.size(); ++index)
        linkBlocks(blocks[index], blocks[index + 1]);
    // Into the Combine blocks (every seventh from the eighth) from two, three and four places before them.
    int extra = 0;
    // Block 8 gets links from 6, 5 and 4; the chain already links 7, so starting at 2 avoids a
    // duplicate. The seven Combine blocks from 8 to 50 use up the 21 links, and the count ends the
    // loop before block 57.
    for (std::size_t combine = 8; combine < blocks.size() && extra < 21; combine += 7) {
        for (std::size_t back = 2; back <= 4 && extra < 21; ++back, ++extra)
            linkBlocks(blocks[combine - back], blocks[combine]);
    }
    return item;
}

void BM_PaintBlockGraph(benchmark::State& state)
{
    const auto item = paintedGraph();
    ReportProgrammingView view;
    view.resize(1920, 1080);
    // drawGraph is given no item, so the view needs its selection first.
    view.setSelectedItem(item);
    measureFullHdPaints(state, [&view](QPainter& painter) { view.drawGraph(painter, QRectF(0, 0, 1920, 1080)); });
}

// Paints in three passes, bodies with texts, then connectors, then links, so that a later pass
// lies on top of the earlier ones. Frames, colours and connector places are asked of the blocks.
void BM_PaintBlockGraphDirect(benchmark::State& state)
{
    const auto item = paintedGraph();
    measureFullHdPaints(state, [&item](QPainter& painter) {
        for (const auto& block : item->vpBlocks()) {
            const QRectF frame = block->frame();
            QPainterPath body;
            body.addRoundedRect(frame, 5, 5);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(block->color());
            painter.drawPath(body);
            painter.drawText(QRectF(frame.x(), frame.y() + 20, frame.width(), frame.height()), Qt::AlignHCenter,
                block->displayName());
            painter.drawText(QRectF(frame.x(), frame.y() + 60, frame.width(), frame.height()), Qt::AlignHCenter,
                block->params().value(QStringLiteral("name")).toString());
        }
        painter.setBrush(Qt::white);
        for (const auto& block : item->vpBlocks()) {
            if (const auto input = block->inputConnectorRect())
                painter.drawEllipse(*input);
            if (block->type() != VPType::EndPoint)
                painter.drawEllipse(block->outputConnector(), 6, 6);
        }
        painter.setPen(QPen(Qt::green, 2));
        painter.setBrush(Qt::green);
        for (const auto& block : item->vpBlocks()) {
            for (const auto& output : block->outputs()) {
                // The optional is dereferenced untested, so each link target needs an input
                // connector. The targets here are blocks 1 to 59, never the Timeline block.
                const QPointF end = output->inputConnectorRect()->center();
                painter.drawLine(block->outputConnector(), end);
                painter.drawEllipse(block->outputConnector(), 2, 2);
                painter.drawEllipse(end, 2, 2);
            }
        }
    });
}

// 50 layers of 4 below a Timeline block, every block feeding each of the next layer.
std::shared_ptr<ReportItemLabel> diamondGraph()
{
    // Gives 201 blocks and 788 links: 4 from the Timeline block, then 49 steps of 4 × 4. The
    // number of paths grows fourfold with each layer, so a layout that followed every path
    // separately would not finish in practice.
    auto item = newItem();
    std::vector<Block> previous { appendBlock(item, VPType::Timeline) };
    for (int layer = 0; layer < 50; ++layer) {
        std::vector<Block> current;
        for (int index = 0; index < 4; ++index)
            current.push_back(appendBlock(item, VPType::Combine));
        for (const auto& from : previous) {
            for (const auto& to : current)
                linkBlocks(from, to);
        }
        previous = std::move(current);
    }
    return item;
}

void BM_ArrangeLayout(benchmark::State& state)
{
    const auto item = diamondGraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(arrangedPositions(item->vpBlocks()));
}

// Longest path by Kahn's order, rows by first visit breadth first.
void BM_ArrangeLayoutPlain(benchmark::State& state)
{
    const auto item = diamondGraph();
    for (auto _ : state) {
        const auto& blocks = item->vpBlocks();
        std::unordered_map<const ReportItemVPBlock*, int> waiting, column;
        for (const auto& block : blocks) {
            waiting[block.get()] = static_cast<int>(block->inputs().size());
            column[block.get()] = 0;
        }
        // The walk starts from the front block alone, so that must be the only one without inputs;
        // a second one would never enter the queue.
        std::deque<const ReportItemVPBlock*> ready { blocks.front().get() };
        std::vector<std::pair<const ReportItemVPBlock*, QPointF>> positions;
        while (!ready.empty()) {
            const ReportItemVPBlock* block = ready.front();
            ready.pop_front();
            positions.emplace_back(block, QPointF(175.0 * column[block] + 10, 10));
            for (const auto& output : block->outputs()) {
                // A block is queued only when its last input has been taken out, so its column is
                // final by then. Inputs in columns 0 and 3 would put it in column 4. Here a block
                // of the second layer waits for four inputs in column 1 and gets column 2, x =
                // 360.
                column[output.get()] = std::max(column[output.get()], column[block] + 1);
                if (--waiting[output.get()] == 0)
                    ready.push_back(output.get());
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
}

void BM_ArrangeCommand(benchmark::State& state)
{
    ReportDocument document;
    const auto item = diamondGraph();
    document.report()->appendItem(item);
    ReportProgrammingView view;
    view.setSelectedItem(item);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // Back to the origin, so that every run has blocks to move. The clock below starts
        // afterwards, which keeps the reset out of the percentiles.
        for (const auto& block : item->vpBlocks())
            block->setPosition(QPointF(0, 0));
        const auto start = std::chrono::steady_clock::now();
        view.layoutBlocks();
        milliseconds.push_back(millisecondsSince(start));
        // Pending events and the emptying of the undo history stay untimed; without the emptying,
        // actions would pile up from one iteration to the next.
        state.PauseTiming();
        QCoreApplication::processEvents();
        document.undoManager()->removeAllActions();
        state.ResumeTiming();
    }
    reportPercentiles(state, milliseconds);
}

} // namespace

BENCHMARK(BM_PaintBlockGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBlockGraphDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeLayoutPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeCommand)->Unit(benchmark::kMillisecond);
