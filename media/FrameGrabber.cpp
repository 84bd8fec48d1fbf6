#include "media/FrameGrabber.h"

#include "media/FormatContext.h"
#include "media/FrameGrabberPackets.h"
#include "media/FrameGrabberScaler.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr int64_t noTime = std::numeric_limits<int64_t>::min();
// Frames an exact seek keeps before its target once the user has stepped back, so that the first steps back after
// a jump come from memory while the frames before them are decoded (about 12 x 3 MB at 1080p). Until then a few:
// the pictures before those that nothing refers to are not decoded, a good part of a seek's decoding.
constexpr int64_t framesKeptBeforeTarget = 12;
constexpr int64_t framesKeptBeforeTargetUnstepped = 2;
// Decoder threads by default: a few beyond one per core keep the cores busy while frames wait for those they refer to.
constexpr int extraDecoderThreads = 2;
constexpr int mostDecoderThreads = 16;
// Frames the backward prefetch keeps: about a second of steps back, time enough for the next prefetch;
// the pictures before them that nothing refers to are not decoded.
constexpr int64_t framesPrefetchedBackward = 30;
// Playback that fell behind jumps to a key frame only past this many frames ahead of the decoder's position.
constexpr int64_t framesNotWorthAJump = 6;

struct DecodedFrame {
    FramePointer frame;
    int64_t pts; // stream ticks from the file's start
};

enum class DecodeStep { Frame, End, Failed };

} // namespace

struct FrameGrabber::Private {
    QString path;
    FrameGrabber::Options options;
    FormatContextPointer format;
    AVStream* stream = nullptr;
    CodecContextPointer codec;
    PacketPointer packet;
    FrameGrabberPackets packets;
    FramePointer scratch;
    const AVCodec* decoder = nullptr;
    FrameGrabberScaler scaling;
    // Set while a caller takes the decoded frames as they are: no picture is converted.
    bool convertsPictures = true;
    MediaTrack track;
    std::unique_ptr<FrameMemoryBudget::Member> budget;
    int64_t frameBytes = 0; // one decoded frame

    int64_t originTicks = 0; // the file's start in stream ticks
    int64_t frameTicks = 1; // one frame at the real frame rate, for the last frame's duration and windows
    int64_t firstPts = noTime; // the stream's first frame

    // Consecutive frames in presentation order; its last frame is the decoder's position.
    std::deque<DecodedFrame> ring;
    bool inputEnded = false; // the decoder was sent its flush packet
    bool endOfStream = false; // no frame follows ring.back()
    int64_t keepFrom = noTime; // frames before this are decoded but not kept
    bool awaitingKeyFrame = false; // after a seek into the middle, pictures before a key frame may be broken
    int packetsBeforeKey = -1; // packets still dropped while waiting for a key packet; -1: not waiting
    int64_t lastDecodedPts = noTime;
    int64_t currentPts = noTime; // the frame last returned
    const std::atomic<bool>* cancel = nullptr; // set: decoding stops early (the backward prefetch's decoder)
    int seeks = 0; // how often the decoder was sent elsewhere
    // While seeking: the target. Once every picture up to it is sent and a key frame needing none before it comes
    // next, the decoder is drained rather than held by that frame's decoding; it goes on from there as after a seek.
    int64_t drainsBefore = noTime;
    bool draining = false; // the flush packet was sent for that; the decoder starts afresh at its end

    // Set for one request: it says when a later one made it useless.
    std::function<bool()> abandoned;

    bool isCancelled() const { return (cancel && cancel->load(std::memory_order_relaxed)) || (abandoned && abandoned()); }

    // Frames the ring may keep now: its own limit and its share of the window's budget.
    size_t capacity() const
    {
        if (frameBytes <= 0)
            return 8;
        int64_t bytes = budget ? std::min(options.cacheBytes, budget->share()) : options.cacheBytes;
        return size_t(std::clamp<int64_t>(bytes / frameBytes, 4, 600));
    }

    void trimRing()
    {
        size_t limit = capacity();
        while (ring.size() > limit)
            ring.pop_front();
        if (budget)
            budget->setHeldBytes(int64_t(ring.size()) * frameBytes);
    }

    bool openDecoder()
    {
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
            return false;
        codec->pkt_timebase = stream->time_base;
        codec->thread_count = options.decoderThreads > 0
            ? options.decoderThreads
            : std::min(av_cpu_count() + extraDecoderThreads, mostDecoderThreads);
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        return avcodec_open2(codec.get(), decoder, nullptr) >= 0;
    }

    // The frames go, and so do the decoder's own buffers (kept in its pools while it lives); the ring
    // being empty makes the next request seek.
    void release()
    {
        ring.clear();
        trimRing();
        packets.reset();
        scratch.reset(av_frame_alloc());
        scaling.reset();
        draining = false;
        openDecoder();
    }

    MediaTime timeOf(int64_t ticks) const
    {
        return MediaTime::fromTimeBase(ticks, stream->time_base.num, stream->time_base.den);
    }

    DecodeStep decodeNext()
    {
        for (;;) {
            int result = avcodec_receive_frame(codec.get(), scratch.get());
            if (result == 0) {
                packets.frameOut(*scratch);
                if (awaitingKeyFrame && !scratch->key_frame) {
                    av_frame_unref(scratch.get());
                    continue;
                }
                awaitingKeyFrame = false;
                int64_t pts = scratch->best_effort_timestamp;
                pts = pts == AV_NOPTS_VALUE ? (lastDecodedPts == noTime ? 0 : lastDecodedPts + frameTicks)
                                            : pts - originTicks;
                // A repeated or backward timestamp would break the ring's order; such frames are dropped.
                if (lastDecodedPts != noTime && pts <= lastDecodedPts) {
                    av_frame_unref(scratch.get());
                    continue;
                }
                lastDecodedPts = pts;
                if (pts < keepFrom) {
                    av_frame_unref(scratch.get());
                    return DecodeStep::Frame;
                }
                FramePointer kept(av_frame_alloc());
                av_frame_move_ref(kept.get(), scratch.get());
                ring.push_back({ std::move(kept), pts });
                trimRing();
                return DecodeStep::Frame;
            }
            if (draining && (result == AVERROR_EOF || result == AVERROR(EAGAIN))) {
                avcodec_flush_buffers(codec.get());
                draining = false;
                packets.restarted();
                continue;
            }
            if (result == AVERROR_EOF) {
                endOfStream = true;
                return DecodeStep::End;
            }
            if (result != AVERROR(EAGAIN))
                return DecodeStep::Failed;
            if (inputEnded) {
                endOfStream = true;
                return DecodeStep::End;
            }
            if (drainsBefore != noTime && !awaitingKeyFrame
                && packets.nextKeyStartsAfter(format.get(), stream->index, drainsBefore)) {
                avcodec_send_packet(codec.get(), nullptr);
                draining = true;
                continue;
            }
            if (!packets.next(format.get(), stream->index, packet.get())) {
                // End of file (or a read error): drain the decoder so the last frames come out.
                avcodec_send_packet(codec.get(), nullptr);
                inputEnded = true;
                continue;
            }
            // Packets before the first key packet after a seek cannot decode into whole pictures.
            // A stream that never marks key packets is decoded anyway after a while.
            if (packetsBeforeKey >= 0) {
                if (!(packet->flags & AV_PKT_FLAG_KEY) && packetsBeforeKey-- > 0) {
                    packets.dropped(*packet);
                    av_packet_unref(packet.get());
                    continue;
                }
                packetsBeforeKey = -1;
            }
            // Pictures nobody references and nobody asked for need not be decoded at all.
            bool farBefore
                = keepFrom != noTime && packet->pts != AV_NOPTS_VALUE && packet->pts - originTicks < keepFrom;
            codec->skip_frame = farBefore ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            result = avcodec_send_packet(codec.get(), packet.get());
            if (result == AVERROR_INVALIDDATA)
                packets.dropped(*packet);
            av_packet_unref(packet.get());
            if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA)
                return DecodeStep::Failed;
        }
    }

    // Index of the ring's frame whose interval holds `ticks`, or -1 when the ring cannot tell.
    int locate(int64_t ticks) const
    {
        if (ring.empty() || ticks < ring.front().pts)
            return -1;
        auto after = std::upper_bound(ring.begin(), ring.end(), ticks,
            [](int64_t value, const DecodedFrame& frame) { return value < frame.pts; });
        // The next frame is not decoded yet: the packets read ahead may tell where it begins all the same.
        if (after == ring.end() && !endOfStream && !packets.provesNoFrameUntil(ring.back().pts, ticks))
            return -1;
        return static_cast<int>(after - ring.begin()) - 1;
    }

    int indexOf(int64_t pts) const
    {
        int index = locate(pts);
        if (index < 0) {
            // The current frame may be the ring's last while more frames follow.
            if (!ring.empty() && ring.back().pts == pts)
                return static_cast<int>(ring.size()) - 1;
            return -1;
        }
        return ring[index].pts == pts ? index : -1;
    }

    // Decodes on from the current position until `ticks` is located; -1 at a failure.
    int decodeUntil(int64_t ticks)
    {
        for (;;) {
            int index = locate(ticks);
            if (index >= 0)
                return index;
            if (endOfStream || isCancelled()) {
                // Everything after the position was decoded, yet nothing holds ticks: the ring's
                // frames all lie after it.
                return -1;
            }
            // Once the frame that may hold ticks is out, the packets after it tell whether it does.
            if (!ring.empty() && ticks >= ring.back().pts && !inputEnded)
                packets.readAhead(format.get(), stream->index, ticks);
            if (locate(ticks) < 0 && decodeNext() == DecodeStep::Failed)
                return -1;
        }
    }

    // To the key frame at or before `ticks`; `onto` asks for the one at or after it instead (a time taken from the
    // index, which lands exactly on that entry whatever the index's timestamps are).
    bool seekTo(int64_t ticks, bool onto = false)
    {
        int64_t target = ticks + originTicks;
        int result;
        awaitingKeyFrame = ticks > firstPts;
        packetsBeforeKey = awaitingKeyFrame ? 600 : -1;
        // Timestamp seeks in formats without an index (transport streams) can miss the start.
        if (ticks <= firstPts && !(format->iformat->flags & AVFMT_NO_BYTE_SEEK))
            result = av_seek_frame(format.get(), stream->index, 0, AVSEEK_FLAG_BYTE);
        else if (onto)
            result = avformat_seek_file(
                format.get(), stream->index, target, target, std::numeric_limits<int64_t>::max(), 0);
        else
            result = av_seek_frame(format.get(), stream->index, target, AVSEEK_FLAG_BACKWARD);
        if (result < 0)
            result = avformat_seek_file(
                format.get(), stream->index, std::numeric_limits<int64_t>::min(), target, target, 0);
        avcodec_flush_buffers(codec.get());
        draining = false;
        packets.reset();
        ++seeks;
        ring.clear();
        trimRing();
        inputEnded = false;
        endOfStream = false;
        lastDecodedPts = noTime;
        return result >= 0;
    }

    // Seeks to the key frame before `ticks` and decodes to the frame that holds it, keeping
    // `keepFrames` frames before it. Backs off where a backward seek lands after the target.
    int seekAndDecode(int64_t ticks, int64_t keepFrames)
    {
        drainsBefore = ticks;
        const int index = seekAndDecodeTo(ticks, keepFrames);
        drainsBefore = noTime;
        return index;
    }

    int seekAndDecodeTo(int64_t ticks, int64_t keepFrames)
    {
        int64_t window = std::min<int64_t>(keepFrames, int64_t(capacity()) - 1) * frameTicks;
        int64_t backOff = 0;
        bool skipping = true;
        for (int attempt = 0; attempt < 12; ++attempt) {
            int64_t seekTicks = ticks - backOff;
            bool atStart = seekTicks <= firstPts;
            if (!seekTo(std::max(seekTicks, firstPts)))
                return -1;
            keepFrom = skipping ? ticks - window : noTime;
            // The first picture after the seek tells whether it landed early enough.
            DecodeStep step = decodeNext();
            while (step == DecodeStep::Frame && lastDecodedPts == noTime && !isCancelled())
                step = decodeNext();
            if (step == DecodeStep::Failed || isCancelled())
                return -1;
            bool landedAfter = lastDecodedPts == noTime || lastDecodedPts > ticks;
            if (landedAfter && !atStart) {
                backOff = std::max<int64_t>(backOff * 2, std::max<int64_t>(frameTicks * 2, secondTicks()));
                continue;
            }
            int index = decodeUntil(ticks);
            if (index >= 0 || !skipping || isCancelled())
                return index;
            // The frame that holds ticks lay before the kept window (a long frame): decode all.
            skipping = false;
            backOff = 0;
        }
        return -1;
    }

    int64_t secondTicks() const
    {
        return std::max<int64_t>(1, stream->time_base.den / std::max(1, stream->time_base.num));
    }

    // Whether decoding on from the position is no slower than seeking for `ticks`.
    bool shouldContinueTo(int64_t ticks) const
    {
        if (ring.empty() || endOfStream || ticks < ring.back().pts)
            return false;
        // A few frames on are never worth a seek. Nor is the next frame when the index says a key frame comes: its
        // entries may be decoding times (MP4 with B-frames), earlier than the key frame shows, so a seek there
        // would land after the frames before it and back off a whole key-frame interval.
        if (ticks - ring.back().pts <= framesNotWorthAJump * frameTicks)
            return true;
        const AVIndexEntry* key
            = avformat_index_get_entry_from_timestamp(stream, ticks + originTicks, AVSEEK_FLAG_BACKWARD);
        if (key)
            return key->timestamp - originTicks <= ring.back().pts;
        return ticks - ring.back().pts <= secondTicks();
    }

    Expected<QImage, MediaError> convert(const AVFrame* frame)
    {
        auto image = scaling.shownPicture(
            frame, options.maximumSize, options.appliesRotation ? track.rotationDegrees : 0, options.conversionThreads);
        if (!image)
            return MediaError(MediaErrorCode::DecodingFailed, path, image.error());
        return std::move(*image);
    }

    FrameGrabber::Result deliver(int index)
    {
        const DecodedFrame& decoded = ring[index];
        std::shared_ptr<const AVFrame> asDecoded;
        Expected<QImage, MediaError> image = QImage();
        if (convertsPictures)
            image = convert(decoded.frame.get());
        else
            asDecoded.reset(av_frame_clone(decoded.frame.get()), [](const AVFrame* frame) {
                auto* owned = const_cast<AVFrame*>(frame);
                av_frame_free(&owned);
            });
        if (!image)
            return image.error();
        if (!convertsPictures && !asDecoded)
            return MediaError(MediaErrorCode::DecodingFailed, path, QStringLiteral("out of memory"));
        const auto next = size_t(index) + 1 < ring.size() ? ring[index + 1].pts : packets.nextFrameAfter(decoded.pts);
        const int64_t fallback = decoded.frame->pkt_duration > 0 ? decoded.frame->pkt_duration : frameTicks;
        const int64_t duration = next ? *next - decoded.pts : fallback;
        currentPts = decoded.pts;
        const AVFrame* source = decoded.frame.get();
        VideoColorDescription colors { int(source->color_primaries), int(source->color_trc), int(source->colorspace),
            source->interlaced_frame ? 2 : 1 };
        return VideoFrame { std::move(*image), timeOf(decoded.pts), timeOf(duration), colors, std::move(asDecoded) };
    }

    FrameGrabber::Result failure() const { return MediaError(MediaErrorCode::NoFrame, path); }

    // Where playback that fell behind `ticks` jumps: the last key frame at or before it when it lies well after the
    // decoder's position (decoding on to one a few frames ahead costs less than the pictures a jump throws away in
    // the decoder's threads), as the index has it; without an index, `ticks` itself once it is well past the
    // position (a key frame surely lies between).
    struct Jump {
        int64_t ticks;
        bool fromIndex;
    };
    std::optional<Jump> keyFrameAfterPosition(int64_t ticks) const
    {
        if (ring.empty() || ticks <= ring.back().pts)
            return std::nullopt;
        const int64_t position = ring.back().pts;
        if (const AVIndexEntry* key
            = avformat_index_get_entry_from_timestamp(stream, ticks + originTicks, AVSEEK_FLAG_BACKWARD)) {
            const int64_t keyTicks = key->timestamp - originTicks;
            if (keyTicks > position + framesNotWorthAJump * frameTicks)
                return Jump { keyTicks, true };
            return std::nullopt;
        }
        if (avformat_index_get_entry_from_timestamp(stream, position + originTicks, 0))
            return std::nullopt; // indexed, and no key frame after the position
        if (ticks - position > 2 * secondTicks())
            return Jump { ticks, false };
        return std::nullopt;
    }

    // Seeks to the key frame at or before `ticks` and decodes that one picture; -1 when none decodes there or it
    // is not after the frame last returned (decoding then goes on from it to the frame after that one).
    int jumpToKeyFrame(int64_t ticks, bool fromIndex)
    {
        const int64_t after = currentPts;
        if (!seekTo(ticks, fromIndex))
            return -1;
        keepFrom = noTime;
        while (ring.empty())
            if (decodeNext() != DecodeStep::Frame)
                return -1;
        if (after == noTime || ring.back().pts > after)
            return int(ring.size()) - 1;
        for (;;) {
            auto later = std::upper_bound(ring.begin(), ring.end(), after,
                [](int64_t value, const DecodedFrame& frame) { return value < frame.pts; });
            if (later != ring.end())
                return int(later - ring.begin());
            if (endOfStream || decodeNext() == DecodeStep::Failed)
                return -1;
        }
    }

    // The frame that holds `ticks`, decoding on or seeking; a seek keeps `keepFrames` frames before it.
    FrameGrabber::Result frameAtTicks(int64_t ticks, int64_t keepFrames)
    {
        ticks = std::max(ticks, firstPts);
        int index = locate(ticks);
        if (index < 0 && shouldContinueTo(ticks)) {
            keepFrom = noTime;
            index = decodeUntil(ticks);
        }
        if (index < 0)
            index = seekAndDecode(ticks, keepFrames);
        return index >= 0 ? deliver(index) : failure();
    }
};

FrameGrabber::FrameGrabber(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

FrameGrabber::~FrameGrabber()
{
    m_cancelPrefetch = true;
    waitForPrefetch();
}

int64_t FrameGrabber::framesKeptBeforeSeekTarget() const
{
    return m_steppedBack ? framesKeptBeforeTarget : framesKeptBeforeTargetUnstepped;
}

void FrameGrabber::waitForPrefetch()
{
    if (m_prefetch.valid())
        m_prefetch.wait();
}

void FrameGrabber::cancelPrefetch()
{
    if (!m_prefetch.valid())
        return;
    m_cancelPrefetch = true;
    m_prefetch.wait();
    m_prefetch.get();
}

void FrameGrabber::prefetchBackward(bool waits)
{
    if (!d->options.prefetchesBackward || d->ring.empty() || d->ring.front().pts <= d->firstPts)
        return;
    int64_t target = d->ring.front().pts - 1;
    if (m_prefetch.valid()) {
        if (m_prefetchTicks == target)
            return; // already on its way
        if (!waits && m_prefetch.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return; // the next step back starts it
        cancelPrefetch();
    }
    if (m_spare && !m_spare->ring.empty() && m_spare->locate(target) >= 0) {
        m_prefetchTicks = target;
        return;
    }
    m_prefetchTicks = target;
    m_cancelPrefetch = false; // no job runs now
    Private* spare = m_spare.get();
    QString path = d->path;
    Options options = d->options;
    options.prefetchesBackward = false;
    if (!spare) {
        // Opened on the job's thread too: opening decodes a first picture.
        m_prefetch = std::async(std::launch::async, [this, path, options, target]() {
            auto grabber = FrameGrabber::open(path, options);
            if (!grabber)
                return -1;
            m_spare = std::move((*grabber)->d);
            m_spare->cancel = &m_cancelPrefetch;
            return m_spare->seekAndDecode(target, framesPrefetchedBackward);
        });
        return;
    }
    m_prefetch = std::async(
        std::launch::async, [spare, target]() { return spare->seekAndDecode(target, framesPrefetchedBackward); });
}

bool FrameGrabber::takePrefetched(int64_t ticks)
{
    if (!d->options.prefetchesBackward)
        return false;
    waitForPrefetch();
    if (m_prefetch.valid())
        m_prefetch.get();
    if (!m_spare || m_spare->locate(ticks) < 0)
        return false;
    std::swap(d, m_spare);
    // The options stay the grabber's own, whichever decoder now serves it.
    d->options = m_spare->options;
    d->cancel = nullptr;
    m_spare->cancel = &m_cancelPrefetch;
    return true;
}

Expected<std::unique_ptr<FrameGrabber>, MediaError> FrameGrabber::open(const QString& path)
{
    return open(path, Options {});
}

Expected<std::unique_ptr<FrameGrabber>, MediaError> FrameGrabber::open(const QString& path, const Options& options)
{
    auto opened = openFormatContext(path);
    if (!opened)
        return opened.error();
    auto d = std::make_unique<Private>();
    d->path = path;
    d->options = options;
    d->format = std::move(*opened);

    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(d->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND)
        return MediaError(MediaErrorCode::NoVideoTrack, path);
    if (index < 0 || !decoder)
        return MediaError(MediaErrorCode::DecoderNotFound, path, ffmpegErrorText(index));
    d->stream = d->format->streams[index];
    for (unsigned i = 0; i < d->format->nb_streams; ++i)
        d->format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d->track = describeStream(d->format.get(), d->stream);

    d->decoder = decoder;
    if (!d->openDecoder())
        return MediaError(MediaErrorCode::DecoderNotFound, path);
    d->packet.reset(av_packet_alloc());
    d->scratch.reset(av_frame_alloc());

    d->originTicks = av_rescale_q(mediaOrigin(d->format.get()), AV_TIME_BASE_Q, d->stream->time_base);
    d->packets.setOrigin(d->originTicks);
    AVRational rate = d->stream->r_frame_rate.num > 0 ? d->stream->r_frame_rate : d->stream->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        d->frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), d->stream->time_base));

    // The first picture: proves the video decodes and tells where it begins.
    DecodeStep step;
    do
        step = d->decodeNext();
    while (step == DecodeStep::Frame && d->ring.empty());
    if (d->ring.empty())
        return MediaError(MediaErrorCode::DecodingFailed, path);
    d->firstPts = d->ring.front().pts;
    const AVFrame* first = d->ring.front().frame.get();
    int frameBytes
        = av_image_get_buffer_size(static_cast<AVPixelFormat>(first->format), first->width, first->height, 1);
    d->frameBytes = std::max(frameBytes, 1);
    d->budget = std::make_unique<FrameMemoryBudget::Member>(options.memoryBudget);
    d->trimRing();
    return std::unique_ptr<FrameGrabber>(new FrameGrabber(std::move(d)));
}

FrameGrabber::Result FrameGrabber::frameAt(const MediaTime& time, std::function<bool()> abandoned)
{
    d->abandoned = std::move(abandoned);
    auto frame = frameAt(time);
    d->abandoned = nullptr;
    return frame;
}

FrameGrabber::Result FrameGrabber::decodedFrameAt(const MediaTime& time)
{
    d->convertsPictures = false;
    auto frame = frameAt(time);
    d->convertsPictures = true;
    return frame;
}

FrameGrabber::Result FrameGrabber::keyFrameBefore(const MediaTime& time)
{
    if (!time.isNumeric() || time < MediaTime::zero())
        return MediaError(MediaErrorCode::InvalidTime, d->path, time.description());
    const int64_t ticks = std::max(d->firstPts,
        time.ticksInTimeBase(
            d->stream->time_base.num, d->stream->time_base.den, MediaTime::Rounding::TowardNegativeInfinity));
    if (const int index = d->locate(ticks); index >= 0)
        return d->deliver(index);
    if (d->shouldContinueTo(ticks))
        return d->failure(); // no seek needed: the exact frame comes as soon
    if (m_prefetch.valid())
        m_cancelPrefetch = true;
    if (!d->seekTo(ticks))
        return d->failure();
    d->keepFrom = noTime;
    while (d->ring.empty())
        if (d->decodeNext() != DecodeStep::Frame)
            return d->failure();
    return d->deliver(int(d->ring.size()) - 1);
}

FrameGrabber::Result FrameGrabber::frameAt(const MediaTime& time)
{
    if (!time.isNumeric() || time < MediaTime::zero())
        return MediaError(MediaErrorCode::InvalidTime, d->path, time.description());
    int64_t ticks = time.ticksInTimeBase(
        d->stream->time_base.num, d->stream->time_base.den, MediaTime::Rounding::TowardNegativeInfinity);
    // A jump makes the frames being decoded before the ring useless: stop that decoder, do not wait for it.
    if (m_prefetch.valid() && d->locate(std::max(ticks, d->firstPts)) < 0)
        m_cancelPrefetch = true;
    int seeks = d->seeks;
    auto frame = d->frameAtTicks(ticks, framesKeptBeforeSeekTarget());
    // After a jump the frames before the kept ones are decoded ahead, in case steps back follow (once the
    // user has stepped back at all).
    if (frame && d->seeks != seeks && m_steppedBack)
        prefetchBackward(false);
    return frame;
}

FrameGrabber::Result FrameGrabber::nextFrame()
{
    if (d->currentPts == noTime)
        return d->frameAtTicks(d->firstPts, framesKeptBeforeSeekTarget());
    int index = d->indexOf(d->currentPts);
    if (index < 0) {
        // The current frame left the ring (a small ring, or its memory was given back): decode it again,
        // which decodes the one after it too.
        index = d->seekAndDecode(d->currentPts, framesKeptBeforeSeekTarget());
        if (index < 0)
            return d->failure();
    }
    if (size_t(index) + 1 < d->ring.size())
        return d->deliver(index + 1);
    if (d->endOfStream)
        return d->deliver(index);
    d->keepFrom = noTime;
    if (d->decodeNext() == DecodeStep::Failed)
        return d->failure();
    index = d->indexOf(d->currentPts);
    if (index < 0)
        return d->failure();
    return d->deliver(std::min<int>(index + 1, int(d->ring.size()) - 1));
}

FrameGrabber::Result FrameGrabber::previousFrame()
{
    if (d->currentPts == noTime || d->currentPts <= d->firstPts)
        return d->frameAtTicks(d->firstPts, framesKeptBeforeSeekTarget());
    m_steppedBack = true;
    int index = d->indexOf(d->currentPts);
    if (index > 0) {
        auto frame = d->deliver(index - 1);
        prefetchBackward();
        return frame;
    }
    int64_t target = d->currentPts - 1;
    if (takePrefetched(target)) {
        auto frame = d->deliver(d->locate(target));
        prefetchBackward();
        return frame;
    }
    // Refill the ring with the frames before this one, so further steps back are cheap.
    int previous = d->seekAndDecode(target, int64_t(d->capacity()));
    if (previous < 0)
        return d->failure();
    auto frame = d->deliver(previous);
    prefetchBackward();
    return frame;
}

FrameGrabber::Result FrameGrabber::nearestKeptFrame(const MediaTime& time)
{
    if (!time.isNumeric() || d->ring.empty())
        return d->failure();
    int64_t ticks = time.ticksInTimeBase(
        d->stream->time_base.num, d->stream->time_base.den, MediaTime::Rounding::TowardNegativeInfinity);
    auto nearest = std::min_element(d->ring.begin(), d->ring.end(),
        [ticks](const auto& a, const auto& b) { return std::abs(a.pts - ticks) < std::abs(b.pts - ticks); });
    if (std::abs(nearest->pts - ticks) > 2 * d->secondTicks())
        return d->failure();
    int64_t current = d->currentPts;
    auto frame = d->deliver(int(nearest - d->ring.begin()));
    d->currentPts = current;
    return frame;
}

FrameGrabber::Result FrameGrabber::nextFrameCatchingUp(const MediaTime& time)
{
    if (!time.isNumeric() || d->currentPts == noTime || d->indexOf(d->currentPts) < 0)
        return nextFrame();
    const int64_t ticks = time.ticksInTimeBase(
        d->stream->time_base.num, d->stream->time_base.den, MediaTime::Rounding::TowardNegativeInfinity);
    const auto key = d->keyFrameAfterPosition(ticks);
    if (!key) {
        // The newest frame decoded already at or before `time`, when it lies after the one last returned.
        const int at = d->locate(ticks);
        const int newest = at >= 0 ? at : ticks >= d->ring.back().pts ? int(d->ring.size()) - 1 : -1;
        if (newest >= 0 && d->ring[newest].pts > d->currentPts)
            return d->deliver(newest);
        return nextFrame();
    }
    if (m_prefetch.valid())
        m_cancelPrefetch = true;
    const int index = d->jumpToKeyFrame(key->ticks, key->fromIndex);
    return index >= 0 ? d->deliver(index) : d->failure();
}

int FrameGrabber::seekCount() const
{
    return d->seeks;
}

void FrameGrabber::setMaximumSize(const QSize& size)
{
    d->options.maximumSize = size;
    waitForPrefetch();
    if (m_spare)
        m_spare->options.maximumSize = size;
}

const MediaTrack& FrameGrabber::track() const
{
    return d->track;
}

int FrameGrabber::cacheCapacity() const
{
    return int(d->capacity());
}

int64_t FrameGrabber::heldBytes() const
{
    int64_t held = d->budget ? d->budget->heldBytes() : 0;
    if (m_prefetch.valid())
        m_prefetch.wait();
    if (m_spare && m_spare->budget)
        held += m_spare->budget->heldBytes();
    return held;
}

bool FrameGrabber::hasBackwardDecoder() const
{
    if (m_prefetch.valid())
        m_prefetch.wait();
    return m_spare != nullptr;
}

void FrameGrabber::releaseMemory(int keptNewest)
{
    cancelPrefetch();
    m_spare.reset();
    m_steppedBack = false;
    if (keptNewest > 0 && !d->ring.empty()) {
        // The newest frames follow one another up to the decoder's position, so the ring stays whole.
        while (d->ring.size() > size_t(keptNewest))
            d->ring.pop_front();
        d->trimRing();
        return;
    }
    d->release();
}
