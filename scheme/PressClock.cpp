/*
 * Finds and registers a project's clock through its host document, and adapts a main video to the
 * clock interface by forwarding each call to it. Without a document there is no clock to find, and
 * registering one does nothing.
 */
#include "scheme/PressClock.h"

#include "scheme/HighlightschemeHost.h"
#include "video/MainVideo.h"

namespace {

// The transport of a project window.
class MainVideoClock : public PressClock {
public:
    explicit MainVideoClock(MainVideo& video)
        : m_video(video)
    {
    }
    double currentTime() const override { return m_video.currentTime(); }
    bool playing() const override { return m_video.playing(); }
    bool recording() const override { return m_video.recording(); }
    void pausePlayback() override { m_video.pausePlayback(); }
    void resumePlayback() override { m_video.resumePlayback(); }

private:
    // Held by reference, so the video must outlive the clock made over it.
    MainVideo& m_video;
};

} // namespace

PressClock* PressClock::of(HighlightschemeHost* document)
{
    return document ? document->pressClock() : nullptr;
}

void PressClock::set(HighlightschemeHost* document, PressClock* clock)
{
    if (document)
        document->setPressClock(clock);
}

std::unique_ptr<PressClock> PressClock::overMainVideo(MainVideo& video)
{
    return std::make_unique<MainVideoClock>(video);
}
