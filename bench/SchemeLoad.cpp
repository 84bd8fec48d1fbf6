#include "platform/KeyCodes.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

// Loading a scheme file of 500 buttons into a tagging board of a project, from the file's bytes to the loader's
// completion: parsing (or deciphering), the worker's reading of the records, and building the board on the main
// thread. Each button has a hot key, linked buttons and non-default fields, so every reading rule runs.
namespace {

constexpr int buttonCount = 500;

QByteArray schemeFile()
{
    auto scheme = Highlightscheme::create();
    HighlightButton::ButtonList buttons;
    for (int index = 0; index < buttonCount; ++index) {
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setName(QStringLiteral("Button %1 [Team]").arg(index));
        button->setType(index % 5 == 1 ? HighlightButtonType::Event : HighlightButtonType::Highlight);
        // Distinct keys, as a real board has them: key codes 0-49 under ten modifier combinations.
        button->storeHotKey(HotKey(QStringLiteral("k%1").arg(index), static_cast<quint16>(index % 50),
            static_cast<quint64>(index / 50) << 17));
        button->setRect(QRectF((index % 10) * 160 + 10, (index / 10) * 35 + 10, 150, 25));
        button->setBeforeClickTime(3);
        button->setAfterClickTime(8);
        button->setBackgroundColor(QColor(index % 256, 100, 200));
        buttons.push_back(button);
    }
    for (int index = 0; index + 1 < buttonCount; ++index)
        buttons[static_cast<std::size_t>(index)]->setHighlightLinks({ buttons[static_cast<std::size_t>(index + 1)] });
    return scheme->jsonData();
}

void load(benchmark::State& state, const QByteArray& data)
{
    ProjectDocument project;
    for (auto _ : state) {
        auto contents = HighlightschemeFile::parse(data);
        auto scheme = Highlightscheme::create();
        bool done = false;
        scheme->load(contents->dictionary, &project, [&done](bool) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (scheme->storedHighlightButtons().size() != buttonCount)
            state.SkipWithError("incomplete board");
        state.PauseTiming();
        scheme->dispose();
        scheme.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["buttons"] = buttonCount;
}

void BM_LoadScheme500(benchmark::State& state)
{
    load(state, schemeFile());
}

void BM_LoadReadOnlyScheme500(benchmark::State& state)
{
    load(state, *HighlightschemeFile::readOnlyData(schemeFile()));
}

void BM_WriteScheme500(benchmark::State& state)
{
    const QByteArray data = schemeFile();
    auto contents = HighlightschemeFile::parse(data);
    auto scheme = Highlightscheme::create();
    bool done = false;
    scheme->load(contents->dictionary, nullptr, [&done](bool) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(scheme->jsonData());
}

} // namespace

BENCHMARK(BM_LoadScheme500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadReadOnlyScheme500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteScheme500)->Unit(benchmark::kMillisecond);
