// A pick in the field-colour wizard on a 1080p screenshot with 10 colours already picked (the 2 × 2 average, the
// cube of the 11 colours and the keyed preview shown) against one cube build of the same colours plus one filter
// pass over the same picture, both in one iteration so that the ratio compares runs under the same load. A pick
// counts from the click until its preview is shown; the longest time the click holds the main thread is reported
// too.
#include "video/AngleVideoFieldColorCube.h"
#include "video/ui/FieldColorWizardViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

double secondsOf(const auto& work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double mainThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A pitch with lines, a player's red shirt and noise-like shading, so that the cube is not a single colour.
QImage pitchScreenshot()
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const int stripe = ((x / 160) % 2) * 12;
            row[x] = qRgb(40 + stripe + (x * 7 + y * 3) % 9, 110 + stripe + (x * 5 + y) % 13, 50 + stripe);
        }
    }
    QPainter painter(&frame);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawLine(960, 0, 960, 1080);
    painter.drawEllipse(QPoint(960, 540), 180, 180);
    painter.fillRect(300, 400, 60, 160, QColor(200, 20, 20));
    return frame;
}

void BM_PickWithTenColoursAgainstCubeAndFilter(benchmark::State& state)
{
    const QImage screenshot = pitchScreenshot();
    FieldColorWizardViewController view;
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();
    FieldColorWizard& wizard = view.wizard();
    wizard.showNextStep(1200);
    wizard.showNextStep(1200);
    for (int index = 0; index < 10; ++index)
        wizard.addColor(QColor(40 + index * 2, 110 + index * 3, 50 + index));
    // The player's shirt stays after keying, so every pick adds a colour.
    view.showScreenshot(screenshot);
    const QRectF drawn = view.drawnImageRect();
    const QPointF shirt(drawn.left() + 330.0 / 1920 * drawn.width(), drawn.top() + 480.0 / 1080 * drawn.height());

    // Sleeps in the event loop (not spinning) until the preview is shown.
    QEventLoop loop;
    QObject::connect(&view, &FieldColorWizardViewController::previewShown, &loop, &QEventLoop::quit);
    const auto waitForPreview = [&] {
        if (view.isPreviewPending())
            loop.exec();
    };
    double picks = 0, baseline = 0, longest = 0;
    for (auto _ : state) {
        view.showScreenshot(screenshot);
        view.showPreview(screenshot, wizard.currentColors());
        waitForPreview();
        // The main thread's own processor time over the click and the preview's arrival: at least as long as
        // the longest stretch it is held for.
        const double cpuBefore = mainThreadSeconds();
        const double pick = secondsOf([&] {
            view.pickColor(shirt);
            waitForPreview();
        });
        const double held = mainThreadSeconds() - cpuBefore;
        if (wizard.currentColors().size() != 11) {
            state.SkipWithError("the pick added no colour");
            break;
        }
        const std::vector<QColor> colors = wizard.currentColors();
        baseline += secondsOf([&] {
            auto cube = AngleVideoFieldColorCube::make(colors, 0, 0);
            std::optional<ColorCubeFilter> filter = cube->filter();
            filter->setInputImage(screenshot);
            benchmark::DoNotOptimize(filter->outputImage());
        });
        picks += pick;
        longest = std::max(longest, held);
        wizard.removeColor(10);
    }
    state.counters["pick_ms"] = picks * 1000 / double(state.iterations());
    state.counters["cube_and_filter_ms"] = baseline * 1000 / double(state.iterations());
    state.counters["ratio"] = picks / baseline;
    // What a pick costs the main thread at most; the keying runs in the background.
    state.counters["main_thread_ms_max"] = longest * 1000;
}
BENCHMARK(BM_PickWithTenColoursAgainstCubeAndFilter)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
