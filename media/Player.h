#pragma once

#include "media/MediaClock.h"
#include "media/PlayerItem.h"
#include "media/VideoFrame.h"

#include <functional>
#include <memory>

// Plays the video of one item: a clock (the system clock; no audio output yet) drives which frame
// shows, frames come from a FrameGrabber on a worker thread. Main thread only; every callback runs
// on the main thread.
//
// Seeks are exact. A seek's completion gets true once the frame at the target is shown, false when
// a later seek or another item superseded it.
class Player {
public:
    explicit Player(std::shared_ptr<PlayerItem> item = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::shared_ptr<PlayerItem> currentItem() const;
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    double rate() const;
    // 0 pauses; negative rates are not supported and pause.
    void setRate(double rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }

    // The clock's time, within the item's duration.
    MediaTime currentTime() const;
    void seek(const MediaTime& time, std::function<void(bool finished)> completion = {});

    // Calls `observer` every `interval` of wall time while playing, and after seeks and rate changes.
    int addPeriodicTimeObserver(const MediaTime& interval, std::function<void(const MediaTime&)> observer);
    void removeTimeObserver(int token);

    // The picture to show, whenever it changes.
    void setFrameHandler(std::function<void(const VideoFrame&)> handler);
    // Called when playback reaches the item's end (the player pauses there).
    void setEndHandler(std::function<void()> handler);

private:
    struct State;
    std::shared_ptr<State> d;
};
