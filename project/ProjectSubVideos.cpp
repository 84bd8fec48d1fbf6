/*
 * Opens sub videos for a project's highlights and keeps the highlight scheme they use as a project
 * setting. The timeline's selection comes first, and the playlist tab stands in only when that is
 * empty and no report asked. Each opened sub video joins the project's list.
 */
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/SubVideo.h"
#include "project/ToolPane.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"

void ProjectDocument::saveSubVideoEdits()
{
    // Edits that arrive while the project closes start no save from here.
    if (!isClosing())
        saveDocument();
}

void ProjectDocument::playSelectedHighlights(bool fromReport)
{
    const bool eventMode = mode() == TimelineMode::event;
    const auto selected
        = m_timeline ? m_timeline->collectSelectedHighlights(eventMode, true) : Timeline::HighlightList {};
    if (!selected.empty()) {
        playHighlights(SubVideo::Highlights(selected.begin(), selected.end()), false);
        return;
    }
    // Nothing in the timeline: the menu's command plays the shown playlist tab's selection; a report's does not.
    if (fromReport)
        return;
    if (ProjectWindows* windows = ProjectWindows::shared())
        if (ToolPane* tools = windows->toolPane(*this))
            tools->playSelectedPlaylistItems();
}

void ProjectDocument::playHighlights(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing)
{
    // Resizing works on exactly one highlight: with two, nothing opens.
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
    // An unchanged scheme causes no save. No path is stored as an invalid QVariant.
    if (subVideoHighlightschemeURL() == path)
        return;
    setSetting(QString::fromLatin1(subVideoHighlightschemeKey), path ? QVariant(*path) : QVariant());
    saveDocument();
}
