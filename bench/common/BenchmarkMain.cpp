#include "bench/common/BenchmarkGoal.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

// One main for every benchmark: model code posts to the main thread and reads settings, and views paint, so a
// Qt application exists (headless unless a platform is asked for), and nothing touches the user's own files.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printBenchmarkGoals();
    return 0;
}
