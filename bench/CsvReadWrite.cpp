/*
 * Times the project's CSV class against plain string code on one generated table that stays in
 * memory. Each benchmark loop does the class's work first and the baseline second, and adds up
 * wall time for both. The sums are divided by the iteration count for the counters, while the goal
 * compares the two sums directly, since the count cancels out. A failed read, a wrong row count or
 * a failed save aborts the process, so no ratio comes from incomplete work.
 */
#include "bench/common/BenchmarkGoal.h"
#include "services/CSV.h"

#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// Reading a CSV file of 100,000 lines and 12 columns against splitting the same text with QString::split per line,
// and writing it against one QString append loop plus the same atomic save, in the same run, alternating. Goal: both
// ratios at most 2.
namespace {

constexpr int csvBenchLines = 100000;
constexpr int csvBenchColumns = 12;

QByteArray csvBenchBytes()
{
    QString text;
    for (int column = 0; column < csvBenchColumns; ++column)
        text += (column ? QStringLiteral(",") : QString()) + QStringLiteral("Column %1").arg(column);
    for (int line = 1; line < csvBenchLines; ++line) {
        // The break goes before each line, so the text has no trailing one and splitting it gives
        // exactly 100,000 pieces.
        text += QLatin1Char('\n');
        for (int column = 0; column < csvBenchColumns; ++column) {
            if (column)
                text += QLatin1Char(',');
            text += column % 3 ? QString::number(line * 0.25 + column) : QStringLiteral("Row name %1").arg(line % 40);
        }
    }
    return text.toUtf8();
}

double csvBenchMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_CsvReadVersusSplit(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const QByteArray bytes = csvBenchBytes();
    double readMs = 0;
    double splitMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const CSV table = CSV::fromBytes(bytes);
        readMs += csvBenchMilliseconds(start);
        // The header line is not part of `data`, hence one row fewer than the lines of text.
        if (table.error || table.data.size() != csvBenchLines - 1)
            std::abort();

        start = std::chrono::steady_clock::now();
        // Decoding is timed here too, because the CSV class also starts from the UTF-8 bytes.
        const QString text = QString::fromUtf8(bytes);
        QList<QStringList> rows;
        for (const QString& line : text.split(QLatin1Char('\n')))
            rows << line.split(QLatin1Char(','));
        splitMs += csvBenchMilliseconds(start);
        if (rows.size() != csvBenchLines)
            std::abort();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / runs;
    state.counters["split_ms"] = splitMs / runs;
    reportGoal(state, "Reading a CSV file of 100,000 lines", "splitting its text per line", readMs / splitMs, 2);
}
BENCHMARK(BM_CsvReadVersusSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_CsvWriteVersusAppendLoop(benchmark::State& state)
{
    static const CSV read = CSV::fromBytes(csvBenchBytes());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.csv"));
    double writeMs = 0;
    double loopMs = 0;
    for (auto _ : state) {
        // Built before the clock starts, so only the write is measured.
        CSV table(read.headers, read.data);
        auto start = std::chrono::steady_clock::now();
        if (!table.write(path))
            std::abort();
        writeMs += csvBenchMilliseconds(start);

        start = std::chrono::steady_clock::now();
        QString text;
        const auto appendLine = [&text](const auto& values) {
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (i)
                    text += QLatin1Char(',');
                text += QLatin1Char('"');
                // One lambda serves the header and the rows: QVariant cells are converted to text,
                // other values are appended as they are.
                if constexpr (std::is_same_v<std::decay_t<decltype(values[i])>, QVariant>)
                    text += values[i].toString();
                else
                    text += values[i];
                text += QLatin1Char('"');
            }
        };
        appendLine(read.headers);
        for (const QVariantList& row : read.data) {
            text += QLatin1Char('\n');
            appendLine(row);
        }
        // QSaveFile writes to a temporary file and replaces the target only in `commit`, so the
        // commit belongs inside the timed part.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            std::abort();
        loopMs += csvBenchMilliseconds(start);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["write_ms"] = writeMs / runs;
    state.counters["append_loop_ms"] = loopMs / runs;
    reportGoal(state, "Writing a CSV file of 100,000 lines", "an append loop and the same save", writeMs / loopMs, 2);
}
BENCHMARK(BM_CsvWriteVersusAppendLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
