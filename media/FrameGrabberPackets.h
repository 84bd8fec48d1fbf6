#pragma once

#include "media/FFmpegPointers.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <set>

// The packets of the frame grabber's stream between the file and its decoder, and what their timestamps prove of
// the frames to come. A frame's presentation interval ends where the next frame's begins, and a decoder that
// reorders frames gives that one out only after decoding the frames it needs (a P frame and more after the target
// of a seek): the timestamps of packets read ahead, without decoding them, tell it sooner. Every packet not read
// yet is decoded after the last one read, so it is presented no earlier than that one's decoding time.
// Ticks are stream ticks from the file's start, as the grabber counts them.
class FrameGrabberPackets {
public:
    void setOrigin(int64_t originTicks) { m_origin = originTicks; }
    // Forgets the packets read (after a seek, or with a new decoder).
    void reset();
    // The stream's next packet for the decoder into `packet`: one read ahead first, else one read from the file.
    // False at the end of the file (or a read error).
    bool next(AVFormatContext* format, int stream, AVPacket* packet);
    // Reads packets ahead, kept for `next`, until one is decoded after `ticks` (or a few are held, or the file ends).
    void readAhead(AVFormatContext* format, int stream, int64_t ticks);
    // The decoder gave out a frame: the packets presented up to it are done. A frame whose time was guessed, not
    // its packet's, leaves nothing proven until the next reset.
    void frameOut(const AVFrame& frame);
    // A packet that will give no frame (not sent, or refused).
    void dropped(const AVPacket& packet);
    // Whether the packets read prove that no frame after the one at `pts` is presented at or before `ticks`.
    bool provesNoFrameUntil(int64_t pts, int64_t ticks) const;
    // Whether the next packet for the decoder is a key packet presented after `ticks` that no picture after it in
    // decoding order is presented before (read ahead as far as that takes), and a packet was taken since the decoder
    // started: decoding may start afresh there.
    bool nextKeyStartsAfter(AVFormatContext* format, int stream, int64_t ticks);
    // The decoder starts afresh with the next packet (it was drained and flushed).
    void restarted() { m_takenSinceStart = false; }
    // Where the frame after the one at `pts` is presented, when the packets read prove it.
    std::optional<int64_t> nextFrameAfter(int64_t pts) const;

private:
    bool read(AVFormatContext* format, int stream, AVPacket* packet);

    std::deque<PacketPointer> m_ahead;
    // Presentation ticks of the packets read whose frames did not come out yet.
    std::set<int64_t> m_pending;
    int64_t m_lastDecodeTicks = 0;
    bool m_anyRead = false;
    bool m_takenSinceStart = false; // by `next`, since the reset or the restart
    bool m_ended = false; // the file has no packet left
    bool m_untimed = false; // a packet without timestamps: nothing is proven
    int64_t m_origin = 0;
};
