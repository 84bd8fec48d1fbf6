#pragma once

#include "bench/common/BenchmarkReport.h"

#include <QJsonArray>
#include <QJsonDocument>

// The baseline of a stored form: its JSON written to compact text and parsed again, nothing made of it.
inline void measureBareJsonRoundTrip(benchmark::State& state, const QJsonArray& stored)
{
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
        const QJsonDocument parsed = QJsonDocument::fromJson(text);
        milliseconds.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(parsed.array().size());
    }
    reportPercentiles(state, milliseconds);
}
