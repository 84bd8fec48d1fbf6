#include "media/FrameGrabberPackets.h"

namespace {

// Enough to reach past a reordering decoder's frames (B-frames) at any rate, little memory at high bit rates.
constexpr size_t packetsReadAhead = 32;

} // namespace

void FrameGrabberPackets::reset()
{
    m_ahead.clear();
    m_pending.clear();
    m_lastDecodeTicks = 0;
    m_anyRead = false;
    m_takenSinceStart = false;
    m_ended = false;
    m_untimed = false;
}

bool FrameGrabberPackets::read(AVFormatContext* format, int stream, AVPacket* packet)
{
    while (true) {
        if (av_read_frame(format, packet) < 0) {
            m_ended = true;
            return false;
        }
        if (packet->stream_index == stream)
            break;
        av_packet_unref(packet);
    }
    // What is proven holds only while each packet is presented no earlier than it is decoded, and decoded no
    // earlier than the one before it.
    if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE || packet->pts < packet->dts
        || (m_anyRead && packet->dts - m_origin < m_lastDecodeTicks)) {
        m_untimed = true;
    } else {
        m_pending.insert(packet->pts - m_origin);
        m_lastDecodeTicks = packet->dts - m_origin;
    }
    m_anyRead = true;
    return true;
}

bool FrameGrabberPackets::next(AVFormatContext* format, int stream, AVPacket* packet)
{
    m_takenSinceStart = true;
    if (!m_ahead.empty()) {
        av_packet_move_ref(packet, m_ahead.front().get());
        m_ahead.pop_front();
        return true;
    }
    if (m_ended)
        return false;
    return read(format, stream, packet);
}

void FrameGrabberPackets::readAhead(AVFormatContext* format, int stream, int64_t ticks)
{
    // Until a packet read is decoded after `ticks` and so is the first frame presented after it: that frame
    // follows the one holding `ticks`, with nothing unread in between.
    const auto known = [&] {
        if (!m_anyRead || m_lastDecodeTicks <= ticks)
            return false;
        const auto after = m_pending.upper_bound(ticks);
        return after != m_pending.end() && *after <= m_lastDecodeTicks;
    };
    while (!m_ended && !m_untimed && m_ahead.size() < packetsReadAhead && !known()) {
        PacketPointer packet(av_packet_alloc());
        if (!packet || !read(format, stream, packet.get()))
            return;
        m_ahead.push_back(std::move(packet));
    }
}

bool FrameGrabberPackets::nextKeyStartsAfter(AVFormatContext* format, int stream, int64_t ticks)
{
    const auto readOne = [&] {
        PacketPointer packet(av_packet_alloc());
        if (m_ended || m_untimed || m_ahead.size() >= packetsReadAhead || !packet
            || !read(format, stream, packet.get()))
            return false;
        m_ahead.push_back(std::move(packet));
        return true;
    };
    if (!m_takenSinceStart || (m_ahead.empty() && !readOne()))
        return false;
    const AVPacket& key = *m_ahead.front();
    if (!(key.flags & AV_PKT_FLAG_KEY) || key.pts == AV_NOPTS_VALUE || key.pts - m_origin <= ticks)
        return false;
    // Pictures after it in decoding order that are presented before it (an open GOP's leading pictures) refer to
    // pictures before it; once a packet is decoded after it is presented, none can follow.
    for (size_t i = 1;; ++i) {
        if (i == m_ahead.size() && !readOne())
            return m_ended && !m_untimed;
        const AVPacket& later = *m_ahead[i];
        if (later.pts == AV_NOPTS_VALUE || later.dts == AV_NOPTS_VALUE || later.pts < key.pts)
            return false;
        if (later.dts > key.pts)
            return true;
    }
}

void FrameGrabberPackets::frameOut(const AVFrame& frame)
{
    if (frame.pts == AV_NOPTS_VALUE || frame.best_effort_timestamp != frame.pts)
        m_untimed = true;
    else
        m_pending.erase(m_pending.begin(), m_pending.upper_bound(frame.pts - m_origin));
}

void FrameGrabberPackets::dropped(const AVPacket& packet)
{
    if (packet.pts != AV_NOPTS_VALUE)
        m_pending.erase(packet.pts - m_origin);
}

bool FrameGrabberPackets::provesNoFrameUntil(int64_t pts, int64_t ticks) const
{
    if (m_untimed || !m_anyRead || !(m_ended || m_lastDecodeTicks > ticks))
        return false;
    const auto after = m_pending.upper_bound(pts);
    return after == m_pending.end() || *after > ticks;
}

std::optional<int64_t> FrameGrabberPackets::nextFrameAfter(int64_t pts) const
{
    if (m_untimed)
        return std::nullopt;
    const auto after = m_pending.upper_bound(pts);
    if (after == m_pending.end() || !(m_ended || *after <= m_lastDecodeTicks))
        return std::nullopt;
    return *after;
}
