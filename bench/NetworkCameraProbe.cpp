// A network camera's probe of a live 720p25 H.264 + AAC stream sent over SRT by an ffmpeg on 127.0.0.1, against
// `ffprobe -show_streams` of the same stream in the same run: wall time from the call to the listed streams,
// medians of 10 of each (goal: ours <= 1.2x theirs). Each read gets a sender of its own (an SRT listener serves one
// caller), given half a second to listen before the clock starts.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"
#include "bench/common/SrtSender.h"
#include "capture/NetworkCameraConnection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

constexpr int rounds = 10;

QString encodedStream()
{
    return encodedBenchStream(QStringLiteral("quorlane-bench-probe-720p25.ts"),
        { "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t",
            "30", "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-c:a", "aac" });
}

// Given half a second to listen before a clock starts.
struct Sender : SrtSender {
    explicit Sender(const QString& file)
        : SrtSender(file, true)
    {
        QThread::msleep(500);
    }
};

void BM_NetworkCameraProbe(benchmark::State& state)
{
    const QString file = encodedStream();
    if (file.isEmpty()) {
        state.SkipWithError("ffmpeg could not encode the stream");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int round = 0; round < rounds; ++round) {
            {
                Sender sender(file);
                QElapsedTimer clock;
                clock.start();
                const auto probed
                    = NetworkCameraConnection::initWithProbe(QStringLiteral("Bench"), sender.url, std::nullopt);
                if (!probed || probed.value()->videoStreams.empty()) {
                    state.SkipWithError("the stream could not be probed");
                    return;
                }
                ours.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            Sender sender(file);
            QElapsedTimer clock;
            clock.start();
            QProcess process;
            process.start(QStringLiteral("ffprobe"), { "-v", "error", "-show_streams", sender.url });
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                state.SkipWithError("ffprobe failed");
                return;
            }
            theirs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        state.counters["probe_ms"] = median(ours);
        state.counters["ffprobe_ms"] = median(theirs);
        state.counters["ratio"] = median(ours) / median(theirs);
        reportGoal(state, "Network camera probe", "ffprobe of the same stream", median(ours) / median(theirs), 1.2);
    }
}
BENCHMARK(BM_NetworkCameraProbe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
