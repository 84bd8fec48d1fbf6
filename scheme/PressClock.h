#pragma once

#include <memory>

class HighlightschemeHost;
class MainVideo;

// The main player's transport as a press of a tagging button sees it: the project time and whether the video
// plays or records. A project's clock is the one registered for it, else its main video's transport; a project
// with neither counts as paused. Main thread only.
class PressClock {
public:
    virtual ~PressClock() = default;

    // Seconds on the project's time line.
    virtual double currentTime() const = 0;
    virtual bool playing() const = 0;
    virtual bool recording() const = 0;
    // Remembers the running rate, then pauses.
    virtual void pausePlayback() = 0;
    // Plays again at the remembered rate, 1 when none was remembered.
    virtual void resumePlayback() = 0;

    // The clock registered for `document`, else one over its main video, else null.
    static PressClock* of(HighlightschemeHost* document);
    // Registers (or, with null, removes) the clock of `document`; the document keeps it, not owning it.
    static void set(HighlightschemeHost* document, PressClock* clock);
    // The clock over a project's main video, for the project to keep.
    static std::unique_ptr<PressClock> overMainVideo(MainVideo& video);
};
