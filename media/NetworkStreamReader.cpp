#include "media/NetworkStreamReader.h"

#include "media/DisplayCopier.h"
#include "media/FFmpegPointers.h"
#include "media/PictureYuv.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

std::atomic<int> videoDecodingMilliseconds { 0 };

static_assert(NetworkStreamReader::noTime == AV_NOPTS_VALUE);

constexpr int memoryBufferSize = 32 * 1024;
constexpr const char* rtmpAnalysisMicroseconds = "1000000";

// The protocols a network source may name first, and those FFmpeg may open on its behalf.
constexpr const char* addressProtocols[] = { "http", "https", "tcp", "udp", "udplite", "rtp", "srtp", "rtmp", "rtmps",
    "rtmpt", "rtmpts", "rtmpe", "rtmpte", "srt", "rist", "tls", "mmsh", "mmst" };
constexpr const char* protocolWhitelist
    = "http,https,tcp,udp,udplite,rtp,srtp,rtmp,rtmps,rtmpt,rtmpts,rtmpe,rtmpte,srt,rist,tls,mmsh,mmst,httpproxy,"
      "ffrtmphttp,crypto";
constexpr int maximumSoundBacklogFrames = 10 * NetworkStreamReader::soundSampleRate;

struct AvioFreer {
    void operator()(AVIOContext* context) const
    {
        if (context)
            av_freep(&context->buffer);
        avio_context_free(&context);
    }
};

// FFmpeg names the address it fails to reach; what follows the scheme up to the next blank is left out.
void logWithoutAddresses(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof(line), &printPrefix);
    std::string text(line);
    for (std::size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", scheme + 3)) {
        const std::size_t end = text.find_first_of(" \t\n'\"", scheme + 3);
        text.replace(scheme + 3, (end == std::string::npos ? text.size() : end) - (scheme + 3), "…");
    }
    std::fputs(text.c_str(), stderr);
}

bool pictureWithinBounds(int width, int height)
{
    return width > 0 && height > 0 && width <= NetworkStreamReader::maximumPictureSide
        && height <= NetworkStreamReader::maximumPictureSide;
}

} // namespace

struct NetworkStreamReader::Context {
    FormatContextPointer format;
    NetworkStreamReader::Interrupt interrupt;
    // Bytes read from memory instead of an address.
    QByteArray bytes;
    qsizetype position = 0;
    std::unique_ptr<AVIOContext, AvioFreer> avio;

    int videoIndex = -1;
    std::optional<int> audioIndex;
    CodecContextPointer video;
    CodecContextPointer audio;
    // Video packets the decoder took that have not come out as pictures yet (its threads keep a few back).
    int videoHeld = 0;
    PacketPointer packet { av_packet_alloc() };
    FramePointer frame { av_frame_alloc() };
    DisplayCopier display;
    ResampleContextPointer resampler;
    // What the resampler was made for; a stream that changes its sound mid-way gets a new one.
    AVChannelLayout resamplerLayout {};
    int resamplerRate = 0;
    int resamplerFormat = -1;
    // Resampled frames not yet handed out as a block.
    QByteArray pendingSound;

    ~Context()
    {
        av_channel_layout_uninit(&resamplerLayout);
        // The input goes before the memory reader it may read through.
        format.reset();
    }

    static int interruptCallback(void* opaque)
    {
        const auto* context = static_cast<const Context*>(opaque);
        return context && context->interrupt && context->interrupt() ? 1 : 0;
    }

    static int readBytes(void* opaque, uint8_t* buffer, int size)
    {
        auto* context = static_cast<Context*>(opaque);
        const qsizetype left = context->bytes.size() - context->position;
        if (left <= 0)
            return AVERROR_EOF;
        const int count = int(std::min<qsizetype>(left, size));
        std::memcpy(buffer, context->bytes.constData() + context->position, size_t(count));
        context->position += count;
        return count;
    }

    bool makeResampler(const AVFrame& input)
    {
        resampler.reset();
        pendingSound.clear();
        av_channel_layout_uninit(&resamplerLayout);
        if (av_channel_layout_copy(&resamplerLayout, &input.ch_layout) < 0)
            return false;
        SwrContext* made = nullptr;
        if (swr_alloc_set_opts2(&made, &resamplerLayout, AV_SAMPLE_FMT_S16, soundSampleRate, &resamplerLayout,
                AVSampleFormat(input.format), input.sample_rate, 0, nullptr)
            < 0)
            return false;
        resampler.reset(made);
        if (swr_init(made) < 0) {
            resampler.reset();
            return false;
        }
        resamplerRate = input.sample_rate;
        resamplerFormat = input.format;
        return true;
    }

    bool resamplerFits(const AVFrame& input) const
    {
        return resampler && resamplerRate == input.sample_rate && resamplerFormat == input.format
            && av_channel_layout_compare(&resamplerLayout, &input.ch_layout) == 0;
    }
};

NetworkStreamReader::NetworkStreamReader(std::unique_ptr<Context> context)
    : m_context(std::move(context))
{
}

NetworkStreamReader::~NetworkStreamReader()
{
    if (m_context->format)
        av_read_pause(m_context->format.get());
}

Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> NetworkStreamReader::open(
    const QString& url, Interrupt interrupt)
{
    static std::once_flag quietLog;
    std::call_once(quietLog, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&logWithoutAddresses);
    });
    auto context = std::make_unique<Context>();
    context->interrupt = std::move(interrupt);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return NetworkStreamFailure::unableToOpen;
    raw->interrupt_callback = { &Context::interruptCallback, context.get() };
    AVDictionary* options = nullptr;
    // Each protocol's client read/write time-out: RTSP's demuxer opens its own socket and calls that one
    // "timeout"; for the protocols, "timeout" can mean something else (RTMP's makes it listen), while
    // "rw_timeout" is the read/write time-out every one of them understands as a client.
    if (isRtspAddress(url)) {
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
        av_dict_set(&options, "timeout", socketTimeout, 0);
    } else {
        av_dict_set(&options, "rw_timeout", socketTimeout, 0);
    }
    if (isNetworkAddress(url))
        av_dict_set(&options, "protocol_whitelist", protocolWhitelist, 0);
    // A live FLV stream may add streams at any time, so its streams are looked for over the whole analysis time
    // (5 s by default): a camera's start-up, whose pictures all arrive at once when it ends. Its streams come
    // within its first second.
    if (url.section(QLatin1Char(':'), 0, 0).toLower().startsWith(QLatin1String("rtmp")))
        av_dict_set(&options, "analyzeduration", rtmpAnalysisMicroseconds, 0);
    // On failure FFmpeg frees the context it was given.
    const int opened = avformat_open_input(&raw, url.toUtf8().constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return NetworkStreamFailure::unableToOpen;
    context->format.reset(raw);
    return listStreams(std::move(context));
}

bool NetworkStreamReader::isRtspAddress(const QString& url)
{
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    return url.contains(QLatin1String("://")) && (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps"));
}

bool NetworkStreamReader::isNetworkAddress(const QString& url)
{
    // RTSP is read by its demuxer, not by a protocol of its own.
    if (isRtspAddress(url))
        return true;
    const QByteArray address = url.toUtf8();
    const char* protocol = avio_find_protocol_name(address.constData());
    if (!protocol)
        return false;
    return std::any_of(std::begin(addressProtocols), std::end(addressProtocols),
        [&](const char* allowed) { return std::strcmp(allowed, protocol) == 0; });
}

std::optional<QString> NetworkStreamReader::codecName(std::uint32_t codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(AVCodecID(codec));
    if (!descriptor || !descriptor->name)
        return std::nullopt;
    return QString::fromUtf8(descriptor->name);
}

Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> NetworkStreamReader::openBytes(
    QByteArray bytes, const char* formatName)
{
    auto context = std::make_unique<Context>();
    context->bytes = std::move(bytes);
    auto* buffer = static_cast<unsigned char*>(av_malloc(memoryBufferSize));
    if (!buffer)
        return NetworkStreamFailure::unableToOpen;
    context->avio.reset(
        avio_alloc_context(buffer, memoryBufferSize, 0, context.get(), &Context::readBytes, nullptr, nullptr));
    if (!context->avio) {
        av_free(buffer);
        return NetworkStreamFailure::unableToOpen;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return NetworkStreamFailure::unableToOpen;
    raw->pb = context->avio.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&raw, nullptr, av_find_input_format(formatName), nullptr) < 0)
        return NetworkStreamFailure::unableToOpen;
    context->format.reset(raw);
    return listStreams(std::move(context));
}

Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> NetworkStreamReader::listStreams(
    std::unique_ptr<Context> context)
{
    AVFormatContext* format = context->format.get();
    if (avformat_find_stream_info(format, nullptr) < 0)
        return NetworkStreamFailure::noStreamInfo;
    if (format->nb_streams > unsigned(maximumStreamCount))
        return NetworkStreamFailure::noVideoStream;
    std::unique_ptr<NetworkStreamReader> reader(new NetworkStreamReader(std::move(context)));
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (!parameters)
            continue;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            reader->m_audioStreams.push_back(
                { int(i), parameters->ch_layout.nb_channels, std::uint32_t(parameters->codec_id) });
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (parameters->width > maximumPictureSide || parameters->height > maximumPictureSide)
                return NetworkStreamFailure::noVideoStream;
            reader->m_videoStreams.push_back(
                { int(i), parameters->width, parameters->height, std::uint32_t(parameters->codec_id) });
        }
    }
    if (reader->m_videoStreams.empty())
        return NetworkStreamFailure::noVideoStream;
    return reader;
}

double NetworkStreamReader::detectedFrameRate(int videoIndex) const
{
    AVFormatContext* format = m_context->format.get();
    if (videoIndex < 0 || unsigned(videoIndex) >= format->nb_streams)
        return std::numeric_limits<double>::quiet_NaN();
    const AVStream* stream = format->streams[videoIndex];
    const double average = double(stream->avg_frame_rate.num) / double(stream->avg_frame_rate.den);
    if (!std::isnan(average))
        return average;
    return double(stream->r_frame_rate.num) / double(stream->r_frame_rate.den);
}

int NetworkStreamReader::decoderThreads(int width, int height, double rate, int cores)
{
    // Each frame thread holds a picture back: with one per core a camera's pictures came as many frames late as the
    // machine has cores, and a short stream's never came. A few threads keep up with 4K: one more than the cores
    // this process may run on, as libavcodec would choose, and at most 4.
    const int threaded = cores > 1 ? std::min(cores + 1, 4) : 1;
    // One thread decodes up to 1080p at 30 pictures a second in a fraction of a core (a fifth of one here), with
    // less work than frame threads (they wait on and copy each other's state) and no picture held back; a larger,
    // faster or unknown rate gets the threads. A reader that falls behind all the same skips to key frames.
    constexpr double oneThreadPixelRate = 1920.0 * 1088.0 * 30.0;
    const double pixelRate = double(width) * double(height) * rate;
    return std::isfinite(pixelRate) && pixelRate > 0 && pixelRate <= oneThreadPixelRate ? 1 : threaded;
}

namespace {

CodecContextPointer openDecoder(AVFormatContext* format, int index, AVMediaType type, int threads)
{
    if (index < 0 || unsigned(index) >= format->nb_streams)
        return nullptr;
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = parameters->codec_type == type ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (!codec)
        return nullptr;
    CodecContextPointer decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return nullptr;
    decoder->pkt_timebase = format->streams[index]->time_base;
    // A peer's announcement cannot make the decoder allocate larger pictures than we show.
    decoder->max_pixels
        = std::int64_t(NetworkStreamReader::maximumPictureSide) * NetworkStreamReader::maximumPictureSide;
    decoder->thread_count = threads;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

} // namespace

std::optional<NetworkStreamFailure> NetworkStreamReader::openDecoders(int videoIndex, std::optional<int> audioIndex)
{
    Context& context = *m_context;
    AVFormatContext* format = context.format.get();
    int threads = decoderThreads(0, 0, 0, av_cpu_count());
    if (videoIndex >= 0 && unsigned(videoIndex) < format->nb_streams) {
        const AVCodecParameters* parameters = format->streams[videoIndex]->codecpar;
        threads = decoderThreads(parameters->width, parameters->height, detectedFrameRate(videoIndex), av_cpu_count());
    }
    context.video = openDecoder(format, videoIndex, AVMEDIA_TYPE_VIDEO, threads);
    if (!context.video)
        return NetworkStreamFailure::errorOpeningCodec;
    context.videoIndex = videoIndex;
    context.audio = audioIndex ? openDecoder(format, *audioIndex, AVMEDIA_TYPE_AUDIO, 1) : nullptr;
    context.audioIndex = context.audio ? audioIndex : std::nullopt;
    return std::nullopt;
}

int NetworkStreamReader::videoDecoderThreads() const
{
    return m_context->video ? m_context->video->thread_count : 0;
}

bool NetworkStreamReader::hasAudioDecoder() const
{
    return bool(m_context->audio);
}

NetworkStreamReader::PacketKind NetworkStreamReader::readPacket()
{
    Context& context = *m_context;
    av_packet_unref(context.packet.get());
    if (av_read_frame(context.format.get(), context.packet.get()) < 0)
        return PacketKind::failed;
    if (context.packet->stream_index == context.videoIndex)
        return PacketKind::video;
    if (context.audioIndex && context.packet->stream_index == *context.audioIndex)
        return PacketKind::audio;
    av_packet_unref(context.packet.get());
    return PacketKind::other;
}

bool NetworkStreamReader::videoPacketIsKey() const
{
    const AVPacket& packet = *m_context->packet;
    return packet.stream_index == m_context->videoIndex && (packet.flags & AV_PKT_FLAG_KEY) != 0;
}

int NetworkStreamReader::discardDecodingVideo()
{
    const int held = std::exchange(m_context->videoHeld, 0);
    AVCodecContext* decoder = m_context->video.get();
    if (!decoder)
        return 0;
    avcodec_flush_buffers(decoder);
    // At most what its threads and its reordering hold back: a packet that never decodes (a stream's start
    // before its first key frame) is no picture held.
    const int threads = (decoder->active_thread_type & FF_THREAD_FRAME) ? decoder->thread_count - 1 : 0;
    return std::min(held, std::max(0, threads) + decoder->has_b_frames);
}

void NetworkStreamReader::setVideoDecodingTimeForTesting(std::chrono::milliseconds perPacket)
{
    videoDecodingMilliseconds = int(perPacket.count());
}

NetworkStreamReader::Picture NetworkStreamReader::decodeVideo(
    const std::function<bool(std::int64_t pts)>& keep, QSize bounds)
{
    Context& context = *m_context;
    if (const int slow = videoDecodingMilliseconds.load(); slow > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slow));
    Picture picture;
    const int sent = context.video ? avcodec_send_packet(context.video.get(), context.packet.get()) : -1;
    av_packet_unref(context.packet.get());
    if (sent < 0)
        return picture;
    ++context.videoHeld;
    picture.kind = Picture::Kind::none;
    AVFrame* frame = context.frame.get();
    if (avcodec_receive_frame(context.video.get(), frame) < 0)
        return picture;
    --context.videoHeld;
    const std::int64_t pts = frame->pts >= 0 ? frame->pts : frame->pkt_dts;
    if (pts != AV_NOPTS_VALUE) {
        const AVRational base = context.format->streams[context.videoIndex]->time_base;
        picture.time = MediaTime::fromTimeBase(pts, base.num, base.den);
    }
    if (!keep(pts)) {
        av_frame_unref(frame);
        picture.kind = Picture::Kind::dropped;
        return picture;
    }
    if (!pictureWithinBounds(frame->width, frame->height)) {
        av_frame_unref(frame);
        return picture;
    }
    // The display's copy, no larger than the viewers show it; the file encodes the decoded picture.
    QImage image = context.display.copy(*frame, displaySize(QSize(frame->width, frame->height), bounds));
    // The decoder's picture moves to the sample: no new references to its planes and side data.
    if (AVFrame* taken = av_frame_alloc()) {
        av_frame_move_ref(taken, frame);
        picture.decoded = std::shared_ptr<const AVFrame>(taken, [](const AVFrame* held) {
            auto* owned = const_cast<AVFrame*>(held);
            av_frame_free(&owned);
        });
    }
    av_frame_unref(frame);
    if (image.isNull())
        return picture;
    picture.kind = Picture::Kind::picture;
    picture.image = std::move(image);
    return picture;
}

NetworkStreamReader::Sound NetworkStreamReader::decodeAudio()
{
    Context& context = *m_context;
    Sound sound;
    const int sent = context.audio ? avcodec_send_packet(context.audio.get(), context.packet.get()) : -1;
    av_packet_unref(context.packet.get());
    if (sent < 0)
        return sound;
    AVFrame* frame = context.frame.get();
    while (avcodec_receive_frame(context.audio.get(), frame) == 0) {
        const bool usable = frame->nb_samples > 0 && frame->ch_layout.nb_channels > 0 && frame->sample_rate > 0;
        if (usable && !sound.pts)
            sound.pts = frame->pts;
        if (usable && !sound.time.isValid() && frame->pts != AV_NOPTS_VALUE) {
            // The first block starts with the sound still in hand from before this frame.
            const AVRational base = context.format->streams[*context.audioIndex]->time_base;
            const auto held
                = context.pendingSound.size() / (frame->ch_layout.nb_channels * qsizetype(sizeof(std::int16_t)));
            sound.time = MediaTime::fromTimeBase(frame->pts, base.num, base.den) - MediaTime(held, soundSampleRate);
        }
        if (!usable || (!context.resamplerFits(*frame) && !context.makeResampler(*frame))) {
            av_frame_unref(frame);
            continue;
        }
        SwrContext* resampler = context.resampler.get();
        const int channels = frame->ch_layout.nb_channels;
        const int inputRate = frame->sample_rate;
        swr_convert(resampler, nullptr, 0, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        av_frame_unref(frame);
        // A peer announcing a tiny rate would make every frame many seconds long: such sound is left out.
        const int available = swr_get_out_samples(resampler, 0);
        if (available > maximumSoundBacklogFrames) {
            context.resampler.reset();
            context.pendingSound.clear();
            continue;
        }
        const int frameBytes = channels * int(sizeof(std::int16_t));
        if (available > 0) {
            const qsizetype held = context.pendingSound.size();
            context.pendingSound.resize(held + qsizetype(available) * frameBytes);
            auto* out = reinterpret_cast<uint8_t*>(context.pendingSound.data() + held);
            const int converted = swr_convert(resampler, &out, available, nullptr, 0);
            context.pendingSound.resize(held + qsizetype(std::max(converted, 0)) * frameBytes);
        }
        sound.channels = channels;
        // Never less than a whole block, so that no partial block is ever cut off.
        const int threshold = std::max(soundBlockFrames,
            channels * int(std::ceil(float(soundSampleRate) / float(inputRate) * float(soundBlockFrames))));
        const qsizetype blockBytes = qsizetype(soundBlockFrames) * frameBytes;
        while (context.pendingSound.size() / frameBytes >= threshold) {
            sound.blocks.push_back(context.pendingSound.left(blockBytes));
            context.pendingSound.remove(0, blockBytes);
        }
    }
    return sound;
}
