#pragma once

#include "media/FrameMemoryBudget.h"
#include "media/MediaClock.h"
#include "media/PlayerItem.h"
#include "media/VideoFrame.h"

#include <QSize>

#include <functional>
#include <memory>
#include <optional>

// Plays an item: a clock decides which frame shows, frames come from FrameGrabbers on a worker thread, and
// the item's sound goes to the audio device, which the clock then follows by small changes of its rate (it never
// runs backwards while playing: sound that fell behind is brought back to it); without a device (or at a rate the
// sound cannot follow) the system clock runs alone. Main thread only; every callback runs on the main thread.
//
// Seeks are exact. Playback that decoding cannot keep up with sheds frames: the newest decoded one shows, and
// decoding jumps to the key frame before the clock once the clock has passed one; playback never seeks. A seek's completion gets true once the frame at the target is shown, false when a later
// seek, a step or another item superseded it. A rate asked for before the item is ready is the rate it
// starts at.
class Player {
public:
    explicit Player(std::shared_ptr<PlayerItem> item = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::shared_ptr<PlayerItem> currentItem() const;
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
    // The current item's status; unknown without an item.
    PlayerItem::Status status() const;

    double rate() const;
    // 0 pauses; fractional and fast rates play; negative rates are not supported and pause.
    void setRate(double rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    // Calls `completion` with true once playback at `rate` can start at the current time without waiting
    // for decoding, false when a seek, a step or another item comes first.
    void preroll(double rate, std::function<void(bool finished)> completion);

    // 0 … 1; the audio device's volume while this player plays.
    float volume() const;
    void setVolume(float volume);
    bool isMuted() const;
    void setMuted(bool muted);
    // Whether the sound drives the clock now (a device exists, the item has sound and it plays).
    bool isAudioClockActive() const;

    // The clock's time, within the item's duration.
    MediaTime currentTime() const;
    void seek(const MediaTime& time, std::function<void(bool finished)> completion = {});
    // Pause and show the next / previous frame; the time becomes that frame's start.
    void stepForward();
    void stepBackward();

    // Calls `observer` every `interval` of wall time while playing, and after seeks, steps and rate changes.
    int addPeriodicTimeObserver(const MediaTime& interval, std::function<void(const MediaTime&)> observer);
    void removeTimeObserver(int token);

    // The picture to show, whenever it changes.
    void setFrameHandler(std::function<void(const VideoFrame&)> handler);
    // The picture shown now, if any: a view that takes the player later shows it at once (a paused player sends
    // no further picture).
    std::optional<VideoFrame> shownFrame() const;
    // Decoded pictures fit inside this size (empty: the natural size); applies to later frames.
    void setMaximumFrameSize(const QSize& size);
    // The budget the decoded frames of this player count against (shared by the players of a window);
    // null: the standard budget. Applies to the files opened after the call.
    void setFrameMemoryBudget(std::shared_ptr<FrameMemoryBudget> budget);
    // While paused this long, the decoded frames and the decoders' buffers are given back.
    static constexpr int memoryReleaseDelayMs = 3000;
    // Whether that release keeps the decoders where they are, with the frame shown and those decoded after it:
    // a step forward after a long pause is then one decode, not a seek. Off: everything is given back.
    void setKeepsPositionWhenReleasing(bool keeps);
    // While held and paused, nothing is decoded ahead (a frame on its way still comes): a window that shows the
    // pictures of several players for one step holds them until every picture is on screen, so that their
    // decoding does not compete with showing it. Released, decoding ahead goes on.
    void setDecodingAheadHeld(bool held);
    bool isDecodingAheadHeld() const;

    // What playback showed since the player was made: frames shown while playing, and frames whose
    // time passed while playing without being shown (decoding fell behind, or jumped over them to a key frame).
    struct Statistics {
        int64_t framesShown = 0;
        int64_t framesDropped = 0;
        // Of those, the frames decoding brought after their time or never; the others were decoded in
        // time but their time passed before the main thread could show them.
        int64_t framesDroppedDecoding = 0;
        int memoryReleases = 0; // how often a pause gave the frames back
        // How often decoding that fell behind jumped to the key frame before the clock.
        int64_t keyFrameJumps = 0;
        // How often sound that fell behind the clock (the device stalled or ran dry) was brought back to it.
        int64_t soundResyncs = 0;
        // The time heard minus the clock's at the last tick, while the sound drives the clock and is heard.
        std::optional<double> soundLeadSeconds;
    };
    Statistics statistics() const;
    // What the decoding thread is asked for: the frame at a time (a seek; decoded from the key frame before it when
    // not at hand) or the next frame of playback (which, when decoding fell behind the clock, may jump to a key frame
    // nearer the clock but never seeks to an exact time).
    enum class DecodeRequest { ExactFrame, NextFrame };
    using DecodeHook = std::function<void(DecodeRequest)>;
    // Tests: `hook` runs on the decoding thread before each such request (and may slow it down).
    void setDecodeHookForTesting(DecodeHook hook);
    // Tests: while stalled, the sound device gets no samples (it plays what it holds, then runs dry).
    void setSoundStalledForTesting(bool stalled);
    // Called when playback reaches the item's end (the player pauses there).
    void setEndHandler(std::function<void()> handler);
    // Called whenever rate() changes, with the new rate.
    void setRateHandler(std::function<void(double)> handler);
    // Called whenever the current item's status changes (and when the item is replaced).
    void setStatusHandler(std::function<void(PlayerItem::Status)> handler);

private:
    struct State;
    std::shared_ptr<State> d;
};
