#include "bench/common/PlayingPressClock.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/Highlightscheme.h"
#include "scheme/PressClock.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// One tag as the analyst makes it: a Highlight button pressed while the video plays, three event buttons pressed
// while it is open, and the second press that closes it and adds the highlight with its three events (one undo
// step) to a row of 10,000 highlights. The press and close are timed; the undo that keeps the row at its size is not.
namespace {

constexpr int rowSize = 10000;
constexpr double spacing = 10.0;

struct Project {
    Project()
    {
        document.undoManager()->setGroupsByEvent(false);
        PressClock::set(&document, &clock);
        auto row = document.timeline()->addRow(QStringLiteral("Shot"), Qt::red, false);
        for (int index = 0; index < rowSize; ++index) {
            const double start = index * spacing;
            row->addHighlight(std::make_shared<Highlight>(row, start, start + 5), { .quiet = true, .plain = true });
        }
        scheme = Highlightscheme::create(&document);
        shot = add(QStringLiteral("Shot"), HighlightButtonType::Highlight);
        shot->setBeforeClickTime(1);
        for (const char* name : { "Foul", "Corner", "Card" })
            events.push_back(add(QString::fromLatin1(name), HighlightButtonType::Event));
        document.undoManager()->removeAllActions();
    }
    ~Project() { PressClock::set(&document, nullptr); }

    std::shared_ptr<HighlightButton> add(const QString& name, HighlightButtonType type)
    {
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setType(type);
        button->setName(name);
        return button;
    }
    void press(const std::shared_ptr<HighlightButton>& button, double time)
    {
        clock.time = time;
        HighlightButtonPress::press(*button, document.timeline(), &document, std::nullopt, time);
    }
    // Into a gap between two highlights somewhere in the row.
    double nextStart() { return ((counter++ * 7919) % rowSize) * spacing + 6.5; }
    void flush()
    {
        if (++flushes % 200 == 0)
            QCoreApplication::processEvents();
    }

    ProjectDocument document;
    PlayingPressClock clock;
    std::shared_ptr<Highlightscheme> scheme;
    std::shared_ptr<HighlightButton> shot;
    std::vector<std::shared_ptr<HighlightButton>> events;
    long long counter = 0;
    long long flushes = 0;
};

void BM_SchemePressAndClose(benchmark::State& state)
{
    Project project;
    for (auto _ : state) {
        const double start = project.nextStart();
        project.press(project.shot, start);
        for (std::size_t index = 0; index < project.events.size(); ++index)
            project.press(project.events[index], start + 0.5 * static_cast<double>(index + 1));
        project.press(project.shot, start + 2.5);
        state.PauseTiming();
        if (project.document.timeline()->rowNamed(QStringLiteral("Shot"))->highlights().size() != rowSize + 1)
            state.SkipWithError("the press made no highlight");
        project.document.undoManager()->undo();
        // Event flashes and queued redraws run here, outside the timing.
        for (const auto& button : project.events)
            HighlightButtonPress::stopActive(*button);
        project.flush();
        state.ResumeTiming();
    }
    state.SetLabel("10,000 highlights, three queued events");
}
BENCHMARK(BM_SchemePressAndClose)->Unit(benchmark::kMicrosecond);

} // namespace
