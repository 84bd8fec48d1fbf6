#include "platform/SerialQueue.h"

#include <benchmark/benchmark.h>

// Cost of one round trip through a serial queue: the price of hopping off a thread.
static void BM_SerialQueueSync(benchmark::State& state)
{
    SerialQueue queue("bench");
    int counter = 0;
    for (auto _ : state)
        queue.sync([&] { ++counter; });
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SerialQueueSync);
