/*
 * Puts a wrapped clip on the composition's axis while its content stays in the wrapped highlight.
 * Two time axes meet here: m_start belongs to the composition, whereas videoStart, videoEnd and
 * timeRange speak of the source. wrap assigns the starts by adding up playback lengths. Where the
 * answer depends on the clip's kind, the code checks highlightKind first and then casts
 * statically, so the reported kind must match the real type. Reads and changes of drawings pass
 * straight through, leaving no second copy to keep in step.
 */
#include "subvideo/SubVideoHighlight.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "playlist/PlaylistHighlight.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineHost.h"
#include "video/AngleLayout.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t entryTimescale = 600000;

// A start that is not a number counts as not below 0.
bool startsBeforeVideo(double start)
{
    return !std::isnan(start) && start < 0;
}

} // namespace

// The highlight must not be null, since the methods use it without a check.
SubVideoHighlight::SubVideoHighlight(std::shared_ptr<HighlightProtocol> highlight, double start)
    : m_highlight(std::move(highlight))
    , m_start(start)
{
}

// Clips whose playback lengths are 10 and 5 seconds get the starts 0 and 10. Null clips are left
// out and take up no time.
SubVideoHighlight::List SubVideoHighlight::wrap(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights)
{
    List entries;
    entries.reserve(highlights.size());
    // One null or one clip of another kind makes this false, and then the entries in the list are
    // wrapped again like other clips. An empty list counts as all entries and comes back empty.
    const bool allEntries = std::all_of(highlights.begin(), highlights.end(),
        [](const auto& clip) { return clip && clip->highlightKind() == Kind::subVideoHighlight; });
    if (allEntries) {
        // The kind check above is what permits the static cast. The same entry objects are
        // returned, so their starts, resize margins and removal marks survive.
        for (const auto& clip : highlights)
            entries.push_back(std::static_pointer_cast<SubVideoHighlight>(clip));
        return entries;
    }
    double start = 0;
    for (const auto& clip : highlights) {
        if (!clip)
            continue;
        entries.push_back(std::make_shared<SubVideoHighlight>(clip, start));
        // The wrapped clip's own playback length, not the entry's clamped one; end to end, as the composition.
        start += clip->durationIncludingStillFrames();
    }
    return entries;
}

std::vector<std::int32_t> SubVideoHighlight::usedVideoTrackIDs(const List& entries)
{
    // An entry's layout is its wrapped highlight's.
    return HighlightProtocol::usedVideoTrackIDs(
        std::vector<std::shared_ptr<HighlightProtocol>>(entries.begin(), entries.end()));
}

// A clip from -2 to 8 has the length 8, because the two seconds before the video do not count.
double SubVideoHighlight::duration() const
{
    if (startsBeforeVideo(m_highlight->start()))
        return m_highlight->end();
    return m_highlight->duration();
}

// Differs from duration() only by the still frames' holds, and end() is built on duration(). An
// entry with holds therefore ends, by end(), before its playback is over.
double SubVideoHighlight::playbackDuration() const
{
    if (startsBeforeVideo(m_highlight->start()))
        return m_highlight->end();
    return m_highlight->durationIncludingStillFrames();
}

// Clamped under the same condition as duration(), so for a clip from -2 to 8 the source range 0 to
// 8 matches the length 8.
double SubVideoHighlight::videoStart() const
{
    const double start = m_highlight->start();
    return startsBeforeVideo(start) ? 0 : start;
}

double SubVideoHighlight::videoEnd() const
{
    return m_highlight->end();
}

// The range lies in the source's time, so moving the entry with setStart does not change it.
TimeRange SubVideoHighlight::timeRange(bool resizing) const
{
    if (m_highlight->highlightKind() == Kind::playlistHighlight) {
        auto item = std::static_pointer_cast<PlaylistHighlight>(m_highlight);
        // A stand-alone item plays its own video: its range already is what a resize may reach.
        if (item->standaloneAngles && item->playlistDocument())
            return item->timeRange(resizing);
    }
    double start = videoStart();
    double end = videoEnd();
    // The margins widen the range only during a resize. With a clip from 3 to 10 and both margins
    // 5, the start stops at 0 instead of -2 and the end becomes 15; the end has no upper limit
    // here.
    if (resizing) {
        if (resizeStart)
            start = std::max(0.0, start - *resizeStart);
        if (resizeEnd)
            end += *resizeEnd;
    }
    return TimeRange::fromStartEnd(
        MediaTime::fromSeconds(start, entryTimescale), MediaTime::fromSeconds(end, entryTimescale));
}

// The result is null when the owning project is gone, so callers must check it.
std::shared_ptr<Angles> SubVideoHighlight::angles() const
{
    switch (m_highlight->highlightKind()) {
    case Kind::highlight:
        if (TimelineHost* project = std::static_pointer_cast<Highlight>(m_highlight)->document())
            return project->angles();
        return nullptr;
    case Kind::playlistHighlight: {
        auto item = std::static_pointer_cast<PlaylistHighlight>(m_highlight);
        // An item's own angles win over those of its project, even when the project is there.
        if (item->standaloneAngles)
            return item->standaloneAngles;
        if (PlaylistProjectHost* project = item->document())
            return project->angles();
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// An animated drawing that exists but holds no objects does not count.
bool SubVideoHighlight::hasDrawings() const
{
    if (!m_highlight->stillFramesInCurrentAngle().empty())
        return true;
    auto drawing = m_highlight->animatedDrawingInCurrentAngle();
    return drawing && !drawing->objects.empty();
}

std::optional<QString> SubVideoHighlight::documentURL() const
{
    QString url;
    switch (m_highlight->highlightKind()) {
    case Kind::highlight:
        if (TimelineHost* project = std::static_pointer_cast<Highlight>(m_highlight)->document())
            url = project->fileUrl();
        break;
    case Kind::playlistHighlight: {
        auto item = std::static_pointer_cast<PlaylistHighlight>(m_highlight);
        if (PlaylistProjectHost* project = item->document())
            url = project->fileUrl();
        // The playlist's own file stands in when the item's project is gone or has no file, so an
        // item can still lead to a document.
        if (url.isEmpty()) {
            if (PlaylistDocumentHost* playlistDocument = item->playlistDocument())
                url = playlistDocument->fileUrl();
        }
        break;
    }
    default:
        break;
    }
    // An empty path becomes nothing, so callers need to test only the optional.
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

// Sorts its own copy of the list; the highlight's stored order stays as it was.
StillFrameList SubVideoHighlight::stillFrames() const
{
    StillFrameList frames = m_highlight->stillFramesInCurrentAngle();
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
    return frames;
}

// "Previous" means the neighbour in the row's list order; start times are not compared to find it.
std::shared_ptr<Highlight> SubVideoHighlight::previousHighlightInRow() const
{
    if (m_highlight->highlightKind() != Kind::highlight)
        return nullptr;
    auto highlight = std::static_pointer_cast<Highlight>(m_highlight);
    auto row = highlight->row();
    if (!row)
        return nullptr;
    const auto& highlights = row->highlights();
    for (size_t index = 0; index < highlights.size(); ++index) {
        const auto& other = highlights[index];
        // The match is by equal start and end, not by object. Of two highlights with the same
        // times, the one earlier in the list is taken.
        if (other->start() == highlight->start() && other->end() == highlight->end())
            return index == 0 ? nullptr : highlights[index - 1];
    }
    return nullptr;
}

// This and the drawing setters below write to the wrapped highlight, so two entries around the
// same highlight show the same change.
void SubVideoHighlight::setStillFramesInAngle(StillFramesInAngle stillFrames)
{
    m_highlight->setStillFramesInAngle(std::move(stillFrames));
}

void SubVideoHighlight::modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change)
{
    m_highlight->modifyStillFramesInAngle(change);
}

const std::optional<AnimatedDrawingInAngle>& SubVideoHighlight::animatedDrawingInAngle() const
{
    return m_highlight->animatedDrawingInAngle();
}

void SubVideoHighlight::setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings)
{
    m_highlight->setAnimatedDrawingInAngle(std::move(drawings));
}

void SubVideoHighlight::modifyAnimatedDrawingInAngle(
    const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change)
{
    m_highlight->modifyAnimatedDrawingInAngle(change);
}

std::shared_ptr<const PlayerTrackingSettings> SubVideoHighlight::playerTrackingSettings() const
{
    return m_highlight->playerTrackingSettings();
}

void SubVideoHighlight::selectAngleLayout(const std::shared_ptr<AngleLayout>& layout)
{
    m_highlight->selectAngleLayout(layout);
}

// The shifts go on unchanged; the entry's own start and resize margins are not adjusted.
void SubVideoHighlight::retimeAnnotations(double startShift, double endShift, double length)
{
    m_highlight->retimeAnnotations(startShift, endShift, length);
}

// Other kinds give an empty list without being asked for their events.
std::vector<std::shared_ptr<const EventProtocol>> SubVideoHighlight::allEvents() const
{
    const Kind kind = m_highlight->highlightKind();
    if (kind == Kind::highlight || kind == Kind::playlistHighlight)
        return m_highlight->allEvents();
    return {};
}
