#include "bench/common/PlayingPressClock.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/Highlightscheme.h"
#include "scheme/PressClock.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

// A press and close of "Home" while the video plays, on a board of 300 buttons. With states, Home is the
// conditional button of 200 alternate states, one on each of 200 other buttons (each with a second state that
// needs another button too, so that the first is looked past): every press and close changes 200 buttons. The
// baseline is the same board without states. The press and close are timed; the undo of the highlight and the
// queued redraws, which run on the event loop afterwards and evaluate the dependent buttons' states, are not.
// The redraws are counted: at most one per changed button per press or close. A second figure times the
// redraws too, each one as the event loop runs it after the press or close.
namespace {

constexpr int boardSize = 300;
constexpr int dependentButtons = 200;

struct Board {
    explicit Board(bool withStates)
    {
        document.undoManager()->setGroupsByEvent(false);
        PressClock::set(&document, &clock);
        scheme = Highlightscheme::create(&document);
        for (int index = 0; index < boardSize; ++index) {
            auto button = std::make_shared<HighlightButton>();
            scheme->appendButton(button);
            button->setType(index == 0 ? HighlightButtonType::Highlight : HighlightButtonType::Toggle);
            button->setName(index == 0 ? QStringLiteral("Home") : QStringLiteral("Button %1").arg(index));
            button->setOriginalStateName(button->rawName());
            button->setRect(QRectF(10 + (index % 20) * 110, 10 + (index / 20) * 45, 100, 40));
            buttons.push_back(button);
        }
        home = buttons.front();
        if (withStates) {
            for (int index = 1; index <= dependentButtons; ++index) {
                const auto& owner = buttons[static_cast<std::size_t>(index)];
                auto states = std::make_shared<HighlightButtonAlternateStates>(owner);
                owner->setAlternateStates(states);
                states->elements().push_back(HighlightButtonAlternateState::create(
                    QStringLiteral("Both"), QColor(Qt::blue), nullptr, { home, buttons.back() }, states));
                states->elements().push_back(HighlightButtonAlternateState::create(
                    QStringLiteral("Home attack"), QColor(Qt::red), nullptr, { home }, states));
            }
        }
        token = scheme->addButtonStateObserver([this](HighlightButton& button) { ++redraws[&button]; });
        document.undoManager()->removeAllActions();
    }
    ~Board()
    {
        scheme->removeButtonStateObserver(token);
        PressClock::set(&document, nullptr);
    }

    void press(double time)
    {
        clock.time = time;
        HighlightButtonPress::press(*home, document.timeline(), &document, std::nullopt, time);
    }
    // The most redraws one button got since the last call.
    int mostRedraws()
    {
        QCoreApplication::processEvents();
        int most = 0;
        for (const auto& [button, count] : redraws)
            most = std::max(most, count);
        redraws.clear();
        return most;
    }

    ProjectDocument document;
    PlayingPressClock clock;
    std::shared_ptr<Highlightscheme> scheme;
    std::vector<std::shared_ptr<HighlightButton>> buttons;
    std::shared_ptr<HighlightButton> home;
    std::map<const HighlightButton*, int> redraws;
    int token = 0;
};

void BM_PressAndCloseHome(benchmark::State& state)
{
    const bool withStates = state.range(0) != 0;
    Board board(withStates);
    double time = 0;
    int mostRedraws = 0;
    for (auto _ : state) {
        board.press(time + 1);
        state.PauseTiming();
        mostRedraws = std::max(mostRedraws, board.mostRedraws());
        if (withStates && board.buttons[1]->name() != QStringLiteral("Home attack"))
            state.SkipWithError("the press did not change the dependent buttons");
        state.ResumeTiming();
        board.press(time + 3);
        state.PauseTiming();
        mostRedraws = std::max(mostRedraws, board.mostRedraws());
        if (board.document.timeline()->rowNamed(QStringLiteral("Home"))->highlights().size() != 1)
            state.SkipWithError("the close made no highlight");
        board.document.undoManager()->undo();
        time += 5;
        state.ResumeTiming();
    }
    state.counters["mostRedrawsPerButton"] = mostRedraws;
    state.SetLabel(withStates ? "200 dependent buttons" : "no states");
}
// The press, its redraws, the close and its redraws: what the board costs the event loop in all.
void BM_PressAndCloseHomeWithRedraws(benchmark::State& state)
{
    const bool withStates = state.range(0) != 0;
    Board board(withStates);
    double time = 0;
    for (auto _ : state) {
        board.press(time + 1);
        QCoreApplication::processEvents();
        board.press(time + 3);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (withStates && board.buttons[1]->name() != QStringLiteral("Button 1"))
            state.SkipWithError("the close did not return the dependent buttons to their base");
        board.document.undoManager()->undo();
        time += 5;
        state.ResumeTiming();
    }
    state.SetLabel(withStates ? "200 dependent buttons" : "no states");
}
// Both orders, so that a warm-up of the first does not favour the second.
BENCHMARK(BM_PressAndCloseHome)->Arg(0)->Arg(1)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressAndCloseHomeWithRedraws)->Arg(0)->Arg(1)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
