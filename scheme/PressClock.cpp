#include "scheme/PressClock.h"

#include "scheme/HighlightschemeHost.h"
#include "video/MainVideo.h"

#include <QObject>

#include <memory>
#include <unordered_map>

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
    MainVideo& m_video;
};

struct Clocks {
    std::unordered_map<const HighlightschemeHost*, PressClock*> registered;
    std::unordered_map<const HighlightschemeHost*, std::unique_ptr<MainVideoClock>> ofMainVideo;
};

Clocks& clocks()
{
    static Clocks all;
    return all;
}

// A later document may get the same address: its entries go with the document.
void forgetWithDocument(HighlightschemeHost* document)
{
    QObject::connect(document->hostObject(), &QObject::destroyed, [document] {
        clocks().registered.erase(document);
        clocks().ofMainVideo.erase(document);
    });
}

} // namespace

PressClock* PressClock::of(HighlightschemeHost* document)
{
    if (!document)
        return nullptr;
    Clocks& all = clocks();
    if (const auto found = all.registered.find(document); found != all.registered.end())
        return found->second;
    if (const auto found = all.ofMainVideo.find(document); found != all.ofMainVideo.end())
        return found->second.get();
    MainVideo* video = document->mainVideo();
    if (!video)
        return nullptr;
    forgetWithDocument(document);
    return all.ofMainVideo.emplace(document, std::make_unique<MainVideoClock>(*video)).first->second.get();
}

void PressClock::set(HighlightschemeHost* document, PressClock* clock)
{
    if (!document)
        return;
    if (!clock) {
        clocks().registered.erase(document);
        return;
    }
    if (clocks().registered.insert_or_assign(document, clock).second)
        forgetWithDocument(document);
}
