// The live feed of a recording at the "HD 720" live preset, fed 30 pictures a second in real time for 20 s, both
// sides fed the same noisy 1280x720 pictures (testsrc2 with temporal noise, made once by ffmpeg):
// - latency: from the last picture of a one-second part reaching the recording writer to the held playlist
//   request for that part being answered, against the bare encoder and mp4 muxer (libavcodec and libavformat
//   called here at the same settings, a key frame each second) from that picture to the first key packet of the
//   next part, when the part's fragment is cut; one latency per part (goal: ours at most 1.5x);
// - CPU: the live encoder alone over the same pictures, against the ffmpeg program reading the same pictures as
//   raw BGRA and encoding them at the live settings into fragmented MPEG-4 (goal: ours at most 1.1x).
#include "webserver/HLSLive.h"
#include "webserver/StreamStores.h"
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkProcess.h"
#include "bench/common/BenchmarkReport.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/SegmentAssetWriter.h"
#include "capture/VideoWriter.h"
#include "capture/fMP4SegmentationData.h"
#include "platform/SerialQueue.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rate = 30;
constexpr int seconds = 20;

// One second of camera pictures, the raw BGRA file they came from and their count: testsrc2 with temporal noise,
// so that the encoder works as hard as on a real camera's picture.
struct Pictures {
    QTemporaryDir folder;
    QString raw;
    std::vector<QImage> images;
};

const Pictures& pictures()
{
    static Pictures made = [] {
        Pictures result;
        result.raw = result.folder.filePath(QStringLiteral("pictures.bgra"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=1280x720:rate=%1,noise=alls=24:allf=t+u").arg(rate), "-frames:v",
                QString::number(rate), "-pix_fmt", "bgra", "-f", "rawvideo", result.raw });
        ffmpeg.waitForFinished(-1);
        QFile file(result.raw);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const qsizetype size = qsizetype(1280) * 720 * 4;
        for (qsizetype at = 0; at + size <= bytes.size(); at += size) {
            QImage picture(1280, 720, QImage::Format_ARGB32);
            std::memcpy(picture.bits(), bytes.constData() + at, std::size_t(size));
            result.images.push_back(std::move(picture));
        }
        return result;
    }();
    return made;
}

// Waits for the time of picture `index` of a feed that began at `start`.
void pace(Clock::time_point start, int index)
{
    std::this_thread::sleep_until(start + std::chrono::microseconds(std::int64_t(index) * 1000000 / rate));
}

double milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct FeedEvents final : VideoWriterDelegate {
    std::mutex mutex;
    std::shared_ptr<fMP4SegmentationData> store;
    void writerStarted(const QString&) override { }
    void writerFailed(const QString&) override { }
    void frameRateChanged(std::int32_t) override { }
    void segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& made, const QString&) override
    {
        std::lock_guard lock(mutex);
        store = made;
    }
};

// Ours: the recording writer with its live feed, and a held request for each part.
std::vector<double> ourLatencies(const std::vector<QImage>& frames)
{
    QTemporaryDir project;
    QDir().mkpath(project.filePath(QStringLiteral("videos")));
    SerialQueue lockQueue("bench.LockQueue");
    const auto events = std::make_shared<FeedEvents>();
    VideoWriter::Options options;
    options.frameCheckTimer = false;
    options.lockQueue = [&](std::function<void()> work) { lockQueue.async(std::move(work)); };
    options.startSegmentWriter = true;
    options.liveOutput.format = OutputFormats::find(QStringLiteral("HD 720"));
    const auto recording = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    std::shared_ptr<VideoWriter> writer;
    lockQueue.sync([&] {
        writer = VideoWriter::create(project.filePath(QStringLiteral("videos/capture-1.mov")), rate, recording,
            std::nullopt, events, options);
    });
    const auto stores = StreamStores::create();
    const auto angle = Angle::create(
        project.path(), QStringLiteral("Live"), QUuid::createUuid(), { AngleVideo::placeholder(0, 1, 0, 0) });
    std::shared_ptr<HLSLive> live;
    std::vector<Clock::time_point> appended(std::size_t(seconds * rate));
    std::vector<std::optional<Clock::time_point>> answered(std::size_t(seconds + 1));
    std::mutex answers;

    const auto start = Clock::now();
    for (int index = 0; index < seconds * rate; ++index) {
        pace(start, index);
        appended[std::size_t(index)] = Clock::now();
        // Stamped with its arrival before the lock queue, as the capture engine stamps it: unstamped, the first
        // picture's arrival is taken after the writers' start-up, and the recording clock places every later
        // picture a frame or two early, so that a part ends one or two pictures after the one counted here.
        const double arrival = std::chrono::duration<double>(appended[std::size_t(index)].time_since_epoch()).count();
        lockQueue.sync([&] {
            writer->appendVideoSample({ frames[std::size_t(index % rate)], MediaTime(index, rate), MediaTime(1, rate),
                index, arrival });
        });
        if (!live) {
            std::lock_guard lock(events->mutex);
            if (events->store) {
                angle->videos().back()->segmentationData = events->store;
                live = stores->liveStream(QUuid::createUuid(), angle);
            }
        }
        // Shortly after part n - 1 was cut, a request for part n waits.
        const int part = index / rate + 1;
        if (live && index % rate == 2 && part <= seconds) {
            live->request(part, false, [&, part](const std::optional<QByteArray>& playlist) {
                if (!playlist)
                    return;
                std::lock_guard lock(answers);
                answered[std::size_t(part)] = Clock::now();
            });
        }
    }
    std::atomic<bool> finished { false };
    lockQueue.async([&] { writer->finish([&] { finished = true; }); });
    while (!finished.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lockQueue.sync([] { });

    std::vector<double> latencies;
    std::lock_guard lock(answers);
    for (int part = 2; part < seconds; ++part) {
        if (answered[std::size_t(part)])
            latencies.push_back(milliseconds(appended[std::size_t(part * rate - 1)], *answered[std::size_t(part)]));
    }
    return latencies;
}

struct ByteCount {
    std::int64_t written = 0;
    static int write(void* opaque, uint8_t*, int size)
    {
        static_cast<ByteCount*>(opaque)->written += size;
        return size;
    }
};

// The bare encoder and muxer at the live settings, fragments cut before each second's key frame.
std::vector<double> bareLatencies(const std::vector<QImage>& frames)
{
    const auto settings = OutputFormats::find(QStringLiteral("HD 720"))->videoSettings(*OutputCodecs::all()[0]);
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = settings.width;
    codec->height = settings.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = { 1, rate };
    codec->framerate = { rate, 1 };
    codec->bit_rate = *settings.averageBitRate;
    codec->max_b_frames = 0;
    codec->gop_size = rate;
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "profile", "main", 0);
    av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
    av_opt_set(codec->priv_data, "preset", "veryfast", 0);
    avcodec_open2(codec, encoder, nullptr);

    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr);
    ByteCount bytes;
    auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
    format->pb = avio_alloc_context(buffer, 65536, 1, &bytes, nullptr, &ByteCount::write, nullptr);
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* stream = avformat_new_stream(format, nullptr);
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    AVDictionary* muxerOptions = nullptr;
    av_dict_set(&muxerOptions, "movflags", "empty_moov+default_base_moof+frag_custom", 0);
    av_dict_set(&muxerOptions, "video_track_timescale", "30", 0);
    avformat_write_header(format, &muxerOptions);
    av_dict_free(&muxerOptions);

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = codec->width;
    frame->height = codec->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;

    std::vector<Clock::time_point> appended(std::size_t(seconds * rate));
    std::vector<double> latencies;
    bool fragmentOpen = false;
    const auto start = Clock::now();
    for (int index = 0; index < seconds * rate; ++index) {
        pace(start, index);
        appended[std::size_t(index)] = Clock::now();
        const QImage& picture = frames[std::size_t(index % rate)];
        scaler = sws_getCachedContext(scaler, picture.width(), picture.height(), AV_PIX_FMT_BGRA, frame->width,
            frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        av_frame_make_writable(frame);
        const uint8_t* planes[] = { picture.constBits() };
        const int strides[] = { int(picture.bytesPerLine()) };
        sws_scale(scaler, planes, strides, 0, picture.height(), frame->data, frame->linesize);
        frame->pts = index;
        frame->pict_type = index % rate == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(codec, frame);
        while (avcodec_receive_packet(codec, packet) == 0) {
            // A part is a second: cut at the second's key frame, not at the others the encoder puts in where
            // the picture changes (each such cut was counted as its second's, half a second late).
            const std::int64_t frameIndex = packet->pts;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = 0;
            if ((packet->flags & AV_PKT_FLAG_KEY) && frameIndex % rate == 0 && fragmentOpen) {
                av_write_frame(format, nullptr);
                avio_flush(format->pb);
                const int part = int(frameIndex / rate);
                if (part >= 2 && part < seconds)
                    latencies.push_back(milliseconds(appended[std::size_t(part * rate - 1)], Clock::now()));
            }
            av_write_frame(format, packet);
            fragmentOpen = true;
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    av_freep(&format->pb->buffer);
    avio_context_free(&format->pb);
    avformat_free_context(format);
    return latencies;
}

void BM_LivePartLatency(benchmark::State& state)
{
    const auto& frames = pictures().images;
    if (frames.size() != std::size_t(rate)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    for (auto _ : state) {
        auto ours = ourLatencies(frames);
        auto bare = bareLatencies(frames);
        state.counters["parts"] = double(ours.size());
        state.counters["ours_p50_ms"] = median(ours);
        state.counters["bare_p50_ms"] = median(bare);
        if (median(bare) > 0)
            reportGoal(state, "Live part latency, p50", "the bare encoder and muxer", median(ours) / median(bare), 1.5);
        reportP95(state, ours, "ours_");
    }
}
BENCHMARK(BM_LivePartLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LiveEncoderCpu(benchmark::State& state)
{
    const auto& frames = pictures().images;
    if (frames.size() != std::size_t(rate)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    for (auto _ : state) {
        const auto settings = OutputFormats::find(QStringLiteral("HD 720"))->videoSettings(*OutputCodecs::all()[0]);
        struct Sink final : SegmentAssetWriterDelegate {
            std::atomic<std::int64_t> bytes { 0 };
            void handleSegment(const SegmentAssetWriter&, const QByteArray& data, AssetWriter::SegmentType,
                const std::optional<AssetWriter::SegmentReport>&) override
            {
                bytes += data.size();
            }
            void failSegmentWriter(const SegmentAssetWriter&, SegmentAssetWriterError) override { }
        };
        const auto sink = std::make_shared<Sink>();
        const double before = cpuSeconds(RUSAGE_SELF);
        const auto live = SegmentAssetWriter::create(sink, settings, std::nullopt, rate);
        live->start();
        const auto start = Clock::now();
        for (int index = 0; index < seconds * rate; ++index) {
            pace(start, index);
            live->appendVideo(frames[std::size_t(index % rate)], MediaTime(index, rate));
        }
        std::atomic<bool> finished { false };
        live->finish([&] { finished = true; });
        while (!finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double ours = cpuSeconds(RUSAGE_SELF) - before;

        QTemporaryDir folder;
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess process;
        // The same pictures, looped for the same time, at the same pace.
        process.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-re", "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1280x720",
                "-r", QString::number(rate), "-i", pictures().raw, "-t", QString::number(seconds), "-c:v", "libx264",
                "-pix_fmt", "yuv420p", "-profile:v", "main", "-tune", "zerolatency", "-preset", "veryfast", "-b:v",
                QStringLiteral("%1").arg(*settings.averageBitRate), "-bf", "0", "-g", QString::number(rate),
                "-force_key_frames", "expr:gte(t,n_forced*1)", "-movflags",
                "empty_moov+default_base_moof+frag_keyframe", "-f", "mp4", folder.filePath(QStringLiteral("live.mp4")) });
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        state.counters["bytes"] = double(sink->bytes.load());
        state.counters["cpu_s"] = ours;
        state.counters["ffmpeg_cpu_s"] = theirs;
        reportGoal(state, "Live encoder: CPU seconds", "ffmpeg encoding the same frames", ours / theirs, 1.1);
    }
}
BENCHMARK(BM_LiveEncoderCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
