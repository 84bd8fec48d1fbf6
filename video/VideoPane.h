#pragma once

#include <functional>
#include <memory>
#include <vector>

class HighlightButton;
class QKeyEvent;
class Player;

// What the transport state of a project window (MainVideo) asks of the window's video pane. The pane
// registers itself with its document while it exists.
class VideoPane {
public:
    virtual ~VideoPane() = default;

    // Plays at the rate remembered by the last pausePlayback, which is 0 (staying paused) when it found the video
    // paused; at 1 when nothing was remembered.
    virtual void resumePlayback() = 0;
    // Remembers the rate, 0 included, and pauses.
    virtual void pausePlayback() = 0;
    // Outside capture mode plays or pauses; in capture mode starts or stops the project's recording.
    virtual void togglePlayPause() = 0;
    // An exact seek of the pane's player; ignored in capture mode.
    virtual void seekToSeconds(double seconds) = 0;
    // Rebuilds the player item from the document's current angle layout on a later turn of the main loop.
    virtual void reloadPlayerItemAsync() = 0;
    // The buttons whose highlight runs, for the labels over the full-screen video; the pane has no such
    // labels yet.
    virtual void addActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) { (void)button; }
    virtual void removeActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) { (void)button; }
    // Picks the angle layout whose hot key the event is; false when none is.
    virtual bool selectAngleLayout(const QKeyEvent& event)
    {
        (void)event;
        return false;
    }
    // Picks the layout after the current one, the first after the last.
    virtual void selectNextAngleLayout() { }
    virtual void toggleFullscreen() { }
    // The pane's player, or null while it has none.
    virtual Player* mainPlayer() const = 0;
};
