#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"

void ProjectDocument::saveSubVideoEdits()
{
    if (!isClosing())
        saveDocument();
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
    m_subVideos.append(SubVideo::create(*this, std::move(highlights), resizing));
}

std::optional<QString> ProjectDocument::subVideoHighlightschemeURL() const
{
    return storedHighlightschemePath(setting(QString::fromLatin1(subVideoHighlightschemeKey)));
}

void ProjectDocument::setSubVideoHighlightscheme(const std::optional<QString>& path)
{
    if (subVideoHighlightschemeURL() == path)
        return;
    setSetting(QString::fromLatin1(subVideoHighlightschemeKey), path ? QVariant(*path) : QVariant());
    saveDocument();
}
