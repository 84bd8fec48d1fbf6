#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

// One main for every benchmark: model code posts to the main thread and reads settings, so a Qt
// application exists, and nothing touches the user's own files.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
