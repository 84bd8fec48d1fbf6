/*
 * Produces the sound of a list of composition segments as packed float samples, one chunk per
 * read(). start() sets the position and rate and picks the segment; read() then opens that
 * segment's file, takes decoded samples or silence from it, and moves m_position on in composition
 * time. Each chunk passes through the tempo filters last, so positions and trims are counted
 * before the speed change. Whatever cannot be opened or decoded becomes silence of the same
 * length, which keeps later segments in their place.
 */
#include "media/AudioDecoder.h"

#include "media/FormatContext.h"
#include "media/MediaAsset.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>

namespace {

constexpr double chunkSeconds = 0.02;

struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

} // namespace

// The open file behind the current segment. It is dropped when the position reaches the segment's
// end, and start() drops it too, so its times always belong to one segment.
struct AudioDecoder::Source {
    FormatContextPointer format;
    AVStream* stream = nullptr;
    CodecContextPointer codec;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    PacketPointer packet { av_packet_alloc() };
    FramePointer frame { av_frame_alloc() };
    // The file's origin in the stream's ticks, subtracted so that source seconds count from zero.
    // With a time base of 1/48000 and an origin of 1024, tick 49024 is 1 s.
    int64_t originTicks = 0;
    double wantedSeconds = 0; // source time of the next sample to hand out
    double endSeconds = 0; // end of the segment's source range
    bool inputEnded = false;
    // While set, read() fills what is left of the segment with silence instead of decoding.
    bool failed = false;

    double secondsOf(int64_t ticks) const { return double(ticks - originTicks) * av_q2d(stream->time_base); }

    // One decoded frame resampled, or nothing at the end of the file.
    std::optional<QByteArray> decodeFrame(const Format& format)
    {
        for (;;) {
            int result = avcodec_receive_frame(codec.get(), frame.get());
            if (result == 0)
                break;
            // Only a decoder asking for input leads on to reading a packet; its end, or any other
            // error, ends the segment's sound.
            if (result == AVERROR_EOF || (result != AVERROR(EAGAIN)) || inputEnded)
                return std::nullopt;
            result = av_read_frame(this->format.get(), packet.get());
            if (result < 0) {
                // The null packet starts draining, so frames the decoder still holds come out
                // before it reports its end. A read error is treated like the end of the file.
                avcodec_send_packet(codec.get(), nullptr);
                inputEnded = true;
                continue;
            }
            if (packet->stream_index == stream->index)
                avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        int64_t pts = frame->best_effort_timestamp;
        // A frame without a timestamp is taken to follow directly on the last samples handed out.
        double start = pts == AV_NOPTS_VALUE ? wantedSeconds : secondsOf(pts);
        // An upper bound that counts samples the resampler still holds from earlier frames; the
        // array is cut to the real number after the conversion.
        int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
        QByteArray out(capacity * format.bytesPerFrame(), Qt::Uninitialized);
        uint8_t* planes[1] = { reinterpret_cast<uint8_t*>(out.data()) };
        int converted = swr_convert(
            resampler.get(), planes, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        av_frame_unref(frame.get());
        // An empty array means "nothing from this frame, ask again"; only nullopt means the end.
        if (converted <= 0)
            return QByteArray();
        out.truncate(converted * format.bytesPerFrame());
        // Sample-exact trims: what lies before the wanted time or after the segment's end is cut.
        double end = start + double(converted) / format.sampleRate;
        // After a backward seek the first frames start too early. At 48000 Hz, with 1.0 s wanted
        // and a frame of 1024 samples starting at 0.99 s, 480 are skipped and 544 kept.
        int skip = start < wantedSeconds ? int(std::lround((wantedSeconds - start) * format.sampleRate)) : 0;
        int keep = converted - skip;
        if (end > endSeconds)
            keep -= int(std::lround((end - endSeconds) * format.sampleRate));
        // Nothing is left either because the frame lies wholly before the wanted time, and
        // decoding goes on, or because it starts at or after the segment's end, and decoding
        // stops.
        if (keep <= 0) {
            if (start >= endSeconds)
                return std::nullopt;
            return QByteArray();
        }
        wantedSeconds = std::max(wantedSeconds, start) + double(keep) / format.sampleRate;
        return out.mid(skip * format.bytesPerFrame(), keep * format.bytesPerFrame());
    }
};

// A filter graph that changes speed but not pitch: a buffer source, a chain of atempo filters and
// a sink. The graph owns the source and sink contexts.
struct AudioDecoder::Tempo {
    std::unique_ptr<AVFilterGraph, GraphFreer> graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    FramePointer frame { av_frame_alloc() };
    // Samples fed so far, which is also the next frame's timestamp, as the source's time base is
    // one sample.
    int64_t samplesIn = 0;
};

AudioDecoder::AudioDecoder(std::vector<CompositionSegment> segments, Format format)
    : m_segments(std::move(segments))
    , m_format(format)
{
}

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::start(const MediaTime& time, double rate)
{
    // A rate of zero or below plays at normal speed, and a negative or non-numeric time starts at
    // zero.
    m_rate = rate > 0 ? rate : 1;
    m_position = time.isNumeric() ? MediaTime::maximum(time, MediaTime::zero()) : MediaTime::zero();
    m_source.reset();
    m_segment = 0;
    // Relies on the segments being in target order. A position exactly at a segment's end belongs
    // to the next one.
    while (m_segment < m_segments.size() && m_segments[m_segment].targetRange.end() <= m_position)
        ++m_segment;
    m_ended = false;
    resetTempo();
}

bool AudioDecoder::openSegment(size_t index)
{
    const CompositionSegment& segment = m_segments[index];
    m_source = std::make_unique<Source>();
    Source& source = *m_source;
    // Stays set until everything below has succeeded, so each early return leaves a source that
    // plays silence. read() relies on this flag and ignores the returned value.
    source.failed = true;
    if (segment.isEmpty() || segment.sourceRange.duration() != segment.targetRange.duration())
        return false; // gaps, and pieces scaled to slow or fast motion, play silent
    auto opened = openFormatContext(segment.asset->path());
    // The track ID is used as the stream's index, so negative values are ruled out before the
    // unsigned comparison.
    if (!opened || segment.sourceTrackID < 0 || unsigned(segment.sourceTrackID) >= (*opened)->nb_streams)
        return false;
    source.format = std::move(*opened);
    source.stream = source.format->streams[segment.sourceTrackID];
    if (source.stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        return false;
    // Lets the demuxer drop the packets of other streams early.
    for (unsigned i = 0; i < source.format->nb_streams; ++i)
        source.format->streams[i]->discard = int(i) == segment.sourceTrackID ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(source.stream->codecpar->codec_id);
    source.codec.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!source.codec || avcodec_parameters_to_context(source.codec.get(), source.stream->codecpar) < 0)
        return false;
    source.codec->pkt_timebase = source.stream->time_base;
    if (avcodec_open2(source.codec.get(), decoder, nullptr) < 0)
        return false;

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, m_format.channelCount);
    AVChannelLayout inLayout = source.codec->ch_layout;
    // Such a layout gives a channel count without positions, so the default layout for that count
    // stands in, with at least one channel.
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, std::max(1, inLayout.nb_channels));
    SwrContext* resampler = nullptr;
    int result = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_FLT, m_format.sampleRate, &inLayout,
        source.codec->sample_fmt, source.codec->sample_rate, 0, nullptr);
    // Takes ownership before the results are checked, so a failed setup is freed as well.
    source.resampler.reset(resampler);
    if (result < 0 || swr_init(resampler) < 0)
        return false;

    source.originTicks = av_rescale_q(mediaOrigin(source.format.get()), AV_TIME_BASE_Q, source.stream->time_base);
    // After start() the position may lie in the middle of the segment, so the source time is
    // mapped from it and not taken from the segment's beginning.
    MediaTime sourceTime = segment.sourceTime(m_position);
    source.wantedSeconds = sourceTime.seconds();
    source.endSeconds = segment.sourceRange.end().seconds();
    // Rounded down so that the seek never aims past the wanted sample; decodeFrame() cuts what
    // comes before it.
    int64_t ticks = sourceTime.ticksInTimeBase(source.stream->time_base.num, source.stream->time_base.den,
                        MediaTime::Rounding::TowardNegativeInfinity)
        + source.originTicks;
    if (source.wantedSeconds > 0.001)
        av_seek_frame(source.format.get(), source.stream->index, ticks, AVSEEK_FLAG_BACKWARD);
    source.failed = false;
    return true;
}

QByteArray AudioDecoder::silence(const MediaTime& compositionDuration)
{
    // 0.02 s at 44100 Hz gives 882 frames. All-zero bytes are 0.0 in float samples.
    int frames = int(std::lround(compositionDuration.seconds() * m_format.sampleRate));
    return QByteArray(std::max(0, frames) * m_format.bytesPerFrame(), '\0');
}

// Builds the filter chain for the current rate. m_tempo is set only once the whole graph is
// configured; after any failure it stays null and tempo() gives silence of the right length.
void AudioDecoder::resetTempo()
{
    m_tempo.reset();
    if (std::abs(m_rate - 1) < 1e-6)
        return;
    auto tempo = std::make_unique<Tempo>();
    tempo->graph.reset(avfilter_graph_alloc());
    char layoutName[64] = {};
    AVChannelLayout layout;
    av_channel_layout_default(&layout, m_format.channelCount);
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    QByteArray arguments = QStringLiteral("sample_rate=%1:sample_fmt=flt:channel_layout=%2:time_base=1/%1")
                               .arg(m_format.sampleRate)
                               .arg(QString::fromLatin1(layoutName))
                               .toLatin1();
    if (avfilter_graph_create_filter(
            &tempo->source, avfilter_get_by_name("abuffer"), "in", arguments.constData(), nullptr, tempo->graph.get())
            < 0
        || avfilter_graph_create_filter(
               &tempo->sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, tempo->graph.get())
            < 0)
        return;
    // One atempo stage takes 0.5 to 2 here; a chain covers the rest.
    AVFilterContext* previous = tempo->source;
    // The factors multiply to the rate: 3 becomes 2 and 1.5, and 0.3 becomes 0.5 and 0.6. The
    // loop's small tolerance absorbs rounding in the divisions.
    double remaining = m_rate;
    int stage = 0;
    while (remaining > 1 + 1e-9 || remaining < 1 - 1e-9) {
        double factor = remaining > 2 ? 2 : remaining < 0.5 ? 0.5 : remaining;
        remaining /= factor;
        AVFilterContext* filter = nullptr;
        QByteArray name = QByteArray("tempo") + QByteArray::number(stage++);
        QByteArray value = QByteArray::number(factor, 'f', 6);
        if (avfilter_graph_create_filter(&filter, avfilter_get_by_name("atempo"), name.constData(), value.constData(),
                nullptr, tempo->graph.get())
                < 0
            || avfilter_link(previous, 0, filter, 0) < 0)
            return;
        previous = filter;
    }
    if (avfilter_link(previous, 0, tempo->sink, 0) < 0 || avfilter_graph_config(tempo->graph.get(), nullptr) < 0)
        return;
    m_tempo = std::move(tempo);
}

QByteArray AudioDecoder::tempo(const QByteArray& samples, bool flush)
{
    if (std::abs(m_rate - 1) < 1e-6)
        return samples;
    // Without a graph the length still follows the rate: 960 frames at 48000 Hz and rate 2 become
    // 0.01 s, or 480 frames of silence.
    if (!m_tempo)
        return silence(MediaTime::fromSeconds(
            double(samples.size() / m_format.bytesPerFrame()) / m_format.sampleRate / m_rate, 1000000));
    Tempo& t = *m_tempo;
    if (!samples.isEmpty()) {
        FramePointer in(av_frame_alloc());
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = m_format.sampleRate;
        av_channel_layout_default(&in->ch_layout, m_format.channelCount);
        in->nb_samples = int(samples.size() / m_format.bytesPerFrame());
        in->pts = t.samplesIn;
        t.samplesIn += in->nb_samples;
        if (av_frame_get_buffer(in.get(), 0) < 0)
            return {};
        std::memcpy(in->data[0], samples.constData(), samples.size());
        if (av_buffersrc_add_frame(t.source, in.get()) < 0)
            return {};
    }
    // A null frame marks the end of the input, so the filters give up the samples they were
    // holding. No samples may be fed after it until resetTempo() builds a new graph.
    if (flush && av_buffersrc_add_frame(t.source, nullptr) < 0)
        return {};
    QByteArray out;
    // Stops both when the filters need more input and at their end, so the result may be empty
    // although samples went in.
    while (av_buffersink_get_frame(t.sink, t.frame.get()) >= 0) {
        out.append(reinterpret_cast<const char*>(t.frame->data[0]), t.frame->nb_samples * m_format.bytesPerFrame());
        av_frame_unref(t.frame.get());
    }
    return out;
}

// Loops until a chunk has samples, so an empty result means the end of the composition and not a
// pause.
QByteArray AudioDecoder::read()
{
    while (!m_ended) {
        if (m_segment >= m_segments.size()) {
            // Set before the flush so that the filters' tail is handed out just once; at normal
            // speed that tail is empty.
            m_ended = true;
            return tempo({}, true);
        }
        const CompositionSegment& segment = m_segments[m_segment];
        MediaTime segmentEnd = segment.targetRange.end();
        if (m_position >= segmentEnd) {
            ++m_segment;
            m_source.reset();
            continue;
        }
        if (!m_source)
            openSegment(m_segment);
        QByteArray samples;
        if (m_source->failed) {
            // Silence comes in steps of 1/50 s, the last one shortened to end exactly with the
            // segment: a gap of 0.05 s gives 0.02, 0.02 and 0.01 s.
            MediaTime step = MediaTime::minimum(MediaTime(1, int32_t(1 / chunkSeconds)), segmentEnd - m_position);
            samples = silence(step);
            m_position += step;
        } else {
            auto decoded = m_source->decodeFrame(m_format);
            if (!decoded) {
                // The file's sound ended before the segment: silence for the rest of it.
                m_source->failed = true;
                // The next pass takes the silent branch from the same position, so the segment
                // keeps its full length.
                continue;
            }
            samples = std::move(*decoded);
            // Counts samples before the tempo change, so the position stays in composition time at
            // any rate. The minimum keeps rounding from carrying it into the next segment.
            m_position = MediaTime::minimum(
                segmentEnd, m_position + MediaTime(samples.size() / m_format.bytesPerFrame(), m_format.sampleRate));
        }
        QByteArray out = tempo(samples, false);
        if (!out.isEmpty())
            return out;
    }
    return {};
}
