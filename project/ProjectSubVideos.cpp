#include "platform/Dispatch.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"

void ProjectDocument::removeSubVideos(const SubVideoWindow* window)
{
    // Released on a later turn: the window asking is still closing.
    std::vector<std::shared_ptr<SubVideo>> removed;
    std::erase_if(m_subVideos, [&](const std::shared_ptr<SubVideo>& subVideo) {
        if (subVideo->windowController() != window)
            return false;
        removed.push_back(subVideo);
        return true;
    });
    if (!removed.empty())
        runOnMain([removed = std::move(removed)] {});
}

void ProjectDocument::playSelectedHighlights(bool fromReport)
{
    (void)fromReport; // the playlist panel's selection is not played from here
    if (!m_timeline)
        return;
    const bool eventMode = mode() == TimelineMode::event;
    const auto selected = m_timeline->collectSelectedHighlights(eventMode, true);
    if (selected.empty())
        return;
    playHighlights(SubVideo::Highlights(selected.begin(), selected.end()), false);
}

void ProjectDocument::playHighlights(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing)
{
    if (highlights.empty() || (resizing && highlights.size() != 1))
        return;
    m_subVideos.push_back(SubVideo::create(*this, std::move(highlights), resizing));
}
