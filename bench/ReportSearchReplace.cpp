/*
 * Runs two comparisons, each timing both of its sides in one benchmark loop and swapping their
 * order from one iteration to the next, so that neither side regularly gains from caches the other
 * has warmed. The paint comparison keeps two equal pages for the whole run and starts a search on
 * one of them, while the replace comparison builds a new document for each side of each iteration,
 * since the edit changes the texts. The medians of the samples become counters, and their ratio
 * goes to reportGoal.
 */
#include "reports/ReportSearchReplace.h"
#include "bench/common/BenchmarkReport.h"
#include "platform/Alerts.h"
#include "platform/ModalResponse.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ui/ReportItemDraw.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// A designer page of 300 items (labels, images and charts) with 600 blocks whose texts name 40 variables, painted as
// the canvas paints it (the item list read, then every item drawn) with a search over labels, blocks and variables
// running, against the same page painted without a search, frame by frame in alternating order in the same run. And
// a replace-all of 1,000 label texts against the same 1,000 undoable text edits made directly.
namespace {

constexpr int searchBenchItems = 300;
constexpr int searchBenchVariables = 40;

// Answers every question with its first button ("Yes").
class SearchBenchAlerts : public Alerts {
public:
    int runModalAlert(const QString&, const QStringList&, AlertStyle, std::optional<int>) override
    {
        return ModalResponse::firstButton;
    }
    void showMessage(const QString&, AlertStyle, QWidget*, std::function<void()> completion) override
    {
        if (completion)
            completion();
    }
    void showAlertWithButtons(
        const QString&, const QStringList&, AlertStyle, QWidget*, std::function<void(int)> completion) override
    {
        if (completion)
            completion(ModalResponse::firstButton);
    }
    void askTextOkCancel(
        const QString&, const QString&, bool, QWidget*, std::function<void(std::optional<QString>)> completion) override
    {
        completion(std::nullopt);
    }
    void askTextAndColor(const QString&, const QString&, const QColor&, QWidget*,
        std::function<void(std::optional<QString>, std::optional<QColor>)> completion) override
    {
        completion(std::nullopt, std::nullopt);
    }
};

// Index 4 gives "Shots of [Var4] in the second half", since 4 % 3 is not zero and 4 is even. Every
// third index, starting at 0, says "Goals" instead, and the variable numbers wrap at 40, so index
// 43 names [Var3] again.
QString searchBenchText(int index)
{
    return QStringLiteral("%1 of [Var%2] in the %3 half")
        .arg(index % 3 ? QStringLiteral("Shots") : QStringLiteral("Goals"))
        .arg(index % searchBenchVariables)
        .arg(index % 2 ? QStringLiteral("first") : QStringLiteral("second"));
}

struct SearchBenchPage {
    QWidget host;
    ReportDocument document;
    std::shared_ptr<Report> report = document.report();

    SearchBenchPage()
    {
        host.resize(1600, 1200);
        for (int index = 0; index < searchBenchItems; ++index) {
            std::shared_ptr<ReportItem> item;
            // The kinds repeat every six items: 0 to 3 are labels, 4 an image and 5 a chart, which
            // makes 200 labels, 50 images and 50 charts. Only labels get "Goals" as their item
            // text, because 4 % 3 leaves 1 and charts are given no text here.
            if (index % 6 == 5) {
                item = ReportItemChart::create(ReportItemChartType::Bar);
            } else {
                auto label = index % 6 == 4 ? ReportItemImage::create()
                                            : ReportItemLabel::create(ReportItemShapeType::RoundedRect);
                label->setStringValue(searchBenchText(index));
                label->setStringValueResult(false);
                item = label;
            }
            // Two blocks an item, each with two texts.
            std::vector<std::shared_ptr<ReportItemVPBlock>> blocks;
            for (int block = 0; block < 2; ++block) {
                auto made = std::make_shared<ReportItemVPBlock>(item, VPType::Highlights, std::nullopt);
                // The second block uses the text of the next index, so item 2 gets "Goals" through
                // 2 + 1 = 3. In all, 200 of the 600 block names hold the query word.
                made->setParams({ { QStringLiteral("name"), searchBenchText(index + block) },
                    { QStringLiteral("label"), QStringLiteral("[Var%1]").arg((index + block) % searchBenchVariables) },
                    { QStringLiteral("limit"), 10 } });
                blocks.push_back(std::move(made));
            }
            item->setVpBlocks(blocks);
            // Fifteen columns and twenty rows fit inside the host: item 299 sits at (1475, 1107)
            // and ends at (1575, 1159), within 1600 by 1200.
            item->setPosition(QPointF((index % 15) * 105 + 5, (index / 15) * 58 + 5));
            item->setSize(QSizeF(100, 52));
            report->appendItem(item);
        }
        ReportSearchReplace& search = *report->searchReplace();
        // Both pages get these options, so the only difference between them is whether search()
        // was called. Ignoring case lets the query "goals" match the "Goals" in the texts.
        search.setIgnoreCase(true);
        search.setSearchVPBlocks(true);
        search.setSearchVariables(true);
    }

    double paint(QImage& canvas)
    {
        const auto start = std::chrono::steady_clock::now();
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (const auto& item : report->reportItems())
            benchmark::DoNotOptimize(ReportItemDraw::drawItem(painter, item, &host));
        // Ending the painter before the clock is read keeps any work it still has to finish inside
        // the sample, and leaves the canvas free for the next painter.
        painter.end();
        return millisecondsSince(start);
    }
};

void BM_PaintWithSearchAgainstWithout(benchmark::State& state)
{
    SearchBenchPage searched;
    SearchBenchPage plain;
    searched.report->searchReplace()->search(QStringLiteral("goals"));
    QImage canvas(searched.host.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> withSearch;
    std::vector<double> without;
    bool searchFirst = true;
    for (auto _ : state) {
        if (searchFirst) {
            withSearch.push_back(searched.paint(canvas));
            without.push_back(plain.paint(canvas));
        } else {
            without.push_back(plain.paint(canvas));
            withSearch.push_back(searched.paint(canvas));
        }
        searchFirst = !searchFirst;
    }
    state.counters["search_ms"] = median(withSearch);
    state.counters["plain_ms"] = median(without);
    reportGoal(state, "paint with a search", "paint without", median(withSearch) / median(without), 1.2);
}

// 1,000 labels, each with the query once outside its reference.
std::unique_ptr<ReportDocument> searchBenchLabels()
{
    auto document = std::make_unique<ReportDocument>();
    for (int index = 0; index < 1000; ++index) {
        auto label = ReportItemLabel::create(ReportItemShapeType::None);
        label->setStringValue(QStringLiteral("Goals %1 of [Team]").arg(index));
        label->setVpBlocks({});
        document->report()->appendItem(label);
    }
    return document;
}

void BM_ReplaceAllAgainstDirectEdits(benchmark::State& state)
{
    // Installed before the first replace(), so a question it puts through Alerts gets its answer
    // in code instead of waiting for someone to press a button.
    Alerts::install(std::make_unique<SearchBenchAlerts>());
    std::vector<double> replaceAll;
    std::vector<double> direct;
    bool replaceFirst = true;
    for (auto _ : state) {
        const auto runReplace = [&replaceAll] {
            // The labels are built before the clock starts and the document is destroyed after the
            // sample is stored, so neither is in the medians. Both still count in the library's
            // own time, as its timer is not paused.
            auto document = searchBenchLabels();
            const auto report = document->report();
            const auto start = std::chrono::steady_clock::now();
            report->searchReplace()->replace(QStringLiteral("Goals"), QStringLiteral("Points"), report.get());
            replaceAll.push_back(millisecondsSince(start));
        };
        const auto runDirect = [&direct] {
            auto document = searchBenchLabels();
            const auto report = document->report();
            const auto start = std::chrono::steady_clock::now();
            for (const auto& item : report->storedItems()) {
                // The cast is unchecked and holds because searchBenchLabels() appends labels and
                // nothing else.
                const auto label = std::static_pointer_cast<ReportItemLabel>(item);
                // QString::replace() changes the string it is called on, hence the copy: the new
                // text, such as "Points 7 of [Team]" for "Goals 7 of [Team]", reaches the label
                // through the setter alone.
                report->setItemValueString({ item }, ReportItemLabelImageSetValueForType::stringValue,
                    QString(label->stringValue()).replace(QStringLiteral("Goals"), QStringLiteral("Points")));
            }
            direct.push_back(millisecondsSince(start));
        };
        if (replaceFirst) {
            runReplace();
            runDirect();
        } else {
            runDirect();
            runReplace();
        }
        replaceFirst = !replaceFirst;
    }
    state.counters["replace_ms"] = median(replaceAll);
    state.counters["direct_ms"] = median(direct);
    reportGoal(state, "replace-all of 1000", "1000 direct edits", median(replaceAll) / median(direct), 2.0);
}

} // namespace

BENCHMARK(BM_PaintWithSearchAgainstWithout)->Unit(benchmark::kMillisecond)->MinTime(2);
// A fixed count of 50 gives 25 iterations in each order.
BENCHMARK(BM_ReplaceAllAgainstDirectEdits)->Unit(benchmark::kMillisecond)->Iterations(50);
