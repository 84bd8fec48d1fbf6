// The segment output of the asset writer: a fragmented MPEG-4 movie written through an output of our own, cut
// into an initialization segment (ftyp and moov) and media segments (moof and mdat) of one interval each.

#include "media/AssetWriter.h"

#include "media/ExportOutput.h"
#include "media/FFmpegPointers.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <algorithm>

struct AssetWriter::SegmentSink {
    static constexpr int bufferSize = 64 * 1024;

    MediaTime interval;
    SegmentHandler handler;
    AVIOContext* io = nullptr;
    // What the muxer wrote since the last segment was handed over.
    QByteArray pending;
    // In ticks of the video input's time scale: the time of the next forced key frame.
    int64_t nextKeyFrame = 0;
    // The open fragment, in the streams' time bases.
    std::optional<int64_t> fragmentStart;
    int64_t fragmentEnd = 0;
    int64_t nextCut = 0;
    int64_t audioDuration = 0;

    ~SegmentSink()
    {
        if (!io)
            return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }

    static int write(void* opaque, uint8_t* data, int size)
    {
        static_cast<SegmentSink*>(opaque)->pending.append(reinterpret_cast<const char*>(data), size);
        return size;
    }
};

void AssetWriter::setSegmentOutput(const MediaTime& interval, SegmentHandler handler)
{
    if (m_status != Status::Unknown || !interval.isNumeric() || interval <= MediaTime::zero())
        return;
    m_segments = std::make_unique<SegmentSink>();
    m_segments->interval = interval;
    m_segments->handler = std::move(handler);
}

bool AssetWriter::openSegmentOutput()
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(SegmentSink::bufferSize));
    if (!buffer)
        return false;
    m_segments->io = avio_alloc_context(
        buffer, SegmentSink::bufferSize, 1, m_segments.get(), nullptr, &SegmentSink::write, nullptr);
    if (!m_segments->io) {
        av_free(buffer);
        return false;
    }
    m_output->format->pb = m_segments->io;
    m_output->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void AssetWriter::deliverInitializationSegment()
{
    avio_flush(m_segments->io);
    const QByteArray data = std::exchange(m_segments->pending, QByteArray());
    if (m_segments->handler)
        m_segments->handler(SegmentType::initialization, data, std::nullopt);
}

bool AssetWriter::segmentStartsAt(int64_t pts)
{
    if (!m_segments)
        return false;
    const int64_t interval = std::max<int64_t>(1, m_segments->interval.ticksInTimeBase(1, m_video->mediaTimescale));
    if (pts < m_segments->nextKeyFrame)
        return false;
    m_segments->nextKeyFrame = (pts / interval + 1) * interval;
    return true;
}

std::optional<MediaError> AssetWriter::sendAndWrite(Input& input, AVFrame* frame)
{
    if (m_segments)
        return writeSegmented(input, frame);
    return exportSendAndWrite(input.context.get(), frame, m_output->format, input.stream, input.packet.get(), m_path);
}

std::optional<MediaError> AssetWriter::writeSegmented(Input& input, AVFrame* frame)
{
    AVCodecContext* codec = input.context.get();
    AVPacket* packet = input.packet.get();
    AVStream* stream = input.stream;
    const bool video = &input == m_video.get();
    int result = avcodec_send_frame(codec, frame);
    if (result < 0 && result != AVERROR_EOF)
        return exportFailure(MediaErrorCode::EncodingFailed, m_path, result);
    SegmentSink& sink = *m_segments;
    while (true) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return std::nullopt;
        if (result < 0)
            return exportFailure(MediaErrorCode::EncodingFailed, m_path, result);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (video) {
            const int64_t interval
                = std::max<int64_t>(1, sink.interval.ticksInTimeBase(stream->time_base.num, stream->time_base.den));
            // A segment ends before the key frame that opens the next interval; other key frames stay inside.
            if (sink.fragmentStart && (packet->flags & AV_PKT_FLAG_KEY) && packet->pts >= sink.nextCut) {
                // The segment lasts to the next one's first picture, however few pictures came before it: the
                // segments add up to the stream.
                sink.fragmentEnd = std::max(sink.fragmentEnd, packet->pts);
                cutSegment();
            }
            if (!sink.fragmentStart) {
                sink.fragmentStart = packet->pts;
                sink.nextCut = (packet->pts / interval + 1) * interval;
            }
            const int64_t spacing = packet->duration > 0
                ? packet->duration
                : input.frameDuration.ticksInTimeBase(stream->time_base.num, stream->time_base.den);
            sink.fragmentEnd = std::max(sink.fragmentEnd, packet->pts + spacing);
        } else {
            sink.audioDuration += std::max<int64_t>(0, packet->duration);
        }
        // The fragments keep each track's samples together: the packets need no interleaving.
        result = av_write_frame(m_output->format, packet);
        if (result < 0)
            return exportFailure(MediaErrorCode::WritingFailed, m_path, result);
    }
}

void AssetWriter::cutSegment()
{
    SegmentSink& sink = *m_segments;
    av_write_frame(m_output->format, nullptr);
    avio_flush(sink.io);
    SegmentReport report;
    if (sink.fragmentStart) {
        const AVRational base = m_video->stream->time_base;
        report.trackDurations.push_back(
            MediaTime::fromTimeBase(sink.fragmentEnd - *sink.fragmentStart, base.num, base.den));
    }
    if (m_audio && m_audio->stream) {
        const AVRational base = m_audio->stream->time_base;
        report.trackDurations.push_back(MediaTime::fromTimeBase(sink.audioDuration, base.num, base.den));
    }
    sink.fragmentStart.reset();
    sink.audioDuration = 0;
    const QByteArray data = std::exchange(sink.pending, QByteArray());
    if (!data.isEmpty() && sink.handler)
        sink.handler(SegmentType::separable, data, report);
}

void AssetWriter::finishSegments()
{
    cutSegment();
    // What the trailer writes is no segment.
    m_segments->handler = nullptr;
}
