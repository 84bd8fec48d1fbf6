// Still frames of the sub-video view: the picture on screen stored in the package, the hold added at the play head
// or taken out again, and the composition rebuilt around it.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "export/AngleLayoutPlayerItem.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoStillFrames.h"
#include "video/AngleLayout.h"
#include "video/ui/PlayerViewCustom.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>

#include <algorithm>

// Stores the picture on screen as a PNG in the package, adds or removes a hold at the play head,
// and rebuilds the composition so that playback matches the entries. Adding and removing both
// pause first, change the current entry and then call reloadComposition with the time to return
// to. followClipRanges ends in the same rebuild after clips were moved or trimmed; it needs the
// ranges that clipRanges gave before the change.
std::optional<QString> SubVideoView::stillFrameURL(const QUuid& uuid, bool createFolder) const
{
    QString package;
    if (m_mainDocument) {
        package = m_mainDocument->fileUrl();
    } else if (m_currentHighlight
        && dynamic_cast<const PlaylistHighlight*>(m_currentHighlight->highlight().get())) {
        // A stand-alone playlist's window: the playlist's package.
        package = m_currentHighlight->documentURL().value_or(QString());
    }
    if (package.isEmpty() || !QFileInfo(package).isDir())
        return std::nullopt;
    const QString folder = QDir(package).filePath(QString::fromLatin1(StillFrameTimeRange::folderName));
    if (!QFileInfo(folder).isDir()) {
        if (!createFolder || !QDir(package).mkdir(QString::fromLatin1(StillFrameTimeRange::folderName)))
            return std::nullopt;
    }
    return StillFrameTimeRange::filePath(package, uuid);
}

// The returned id also names the stored file. Nullopt means that nothing was stored, and
// addStillFrameAtCurrentTime then adds the hold without a picture.
std::optional<QUuid> SubVideoView::frameImagePNG()
{
    if (!m_player || !m_player->currentItem())
        return std::nullopt;
    std::optional<QImage> frame = frameForCurrentTime();
    if (!frame || frame->isNull())
        return std::nullopt;
    QImage picture = *frame;
    if (const auto layout = m_currentHighlight ? m_currentHighlight->angleLayout() : nullptr) {
        const QSize render = layout->renderSize();
        if (!render.isEmpty() && render != picture.size()) {
            // The centred part with the render size's aspect ratio, at the render size.
            const QSize fitted = render.scaled(picture.size(), Qt::KeepAspectRatio);
            const QRect crop(QPoint((picture.width() - fitted.width()) / 2, (picture.height() - fitted.height()) / 2),
                fitted);
            picture = picture.copy(crop).scaled(render, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    const QUuid uuid = QUuid::createUuid();
    const std::optional<QString> path = stillFrameURL(uuid, true);
    if (!path)
        return std::nullopt;
    // Encoded in memory first, so a failed encoding leaves no file behind.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        return std::nullopt;
    // Inside the package only: a still-frame folder that is a link out of it takes nothing.
    if (auto error = PackageFiles::write(*path, PackageFiles::packageOfEntry(*path), png)) {
        logInternal(QStringLiteral("SubVideoView"), error->localizedDescription());
        return std::nullopt;
    }
    return uuid;
}

bool SubVideoView::addStillFrameAtCurrentTime(double duration)
{
    // Written as a negated comparison so that a duration that is not a number is refused along
    // with zero and negative ones.
    if (m_tornDown || m_isResizing || !m_currentHighlight || !m_player || !(duration > 0))
        return false;
    // Paused before anything is read, so that the time, the picture and the drawings belong to the
    // same moment.
    pausePlayer();
    const double now = m_player->currentTime().seconds();
    const std::optional<QUuid> picture = frameImagePNG();
    std::vector<std::shared_ptr<DrawingObject>> objects;
    if (m_drawingView)
        objects = m_drawingView->drawingTool()->objects();
    // Holds are placed relative to the start of their entry, not of the composition.
    SubVideoStillFrames::addStillFrame(*m_currentHighlight, objects, picture, now - m_currentHighlight->start(), duration);
    reloadComposition(now);
    return true;
}

// A missing, zero or negative preference gives 5 seconds.
double SubVideoView::defaultStillFrameDuration()
{
    const double stored
        = Preferences::getDouble(QString::fromLatin1(PreferenceIdentifier::DrawingTool::DrawingToolStillFrameDuration), 0);
    return stored > 0 ? stored : 5.0;
}

bool SubVideoView::removeStillFrame(const StillFrameTimeRange& stillFrame)
{
    if (m_tornDown || !m_currentHighlight)
        return false;
    const StillFrameList stillFrames = m_currentHighlight->stillFrames();
    // Looked up by value, so the caller may pass a copy of the hold.
    const auto found = std::find_if(
        stillFrames.begin(), stillFrames.end(), [&](const auto& still) { return *still == stillFrame; });
    if (found == stillFrames.end())
        return false;
    // The span has to be worked out while the hold is still in the list; it is needed both for the
    // removal and for the play head afterwards.
    const auto [from, to] = SubVideoStillFrames::playbackSpan(stillFrames, size_t(found - stillFrames.begin()));
    pausePlayer();
    const double now = m_player ? m_player->currentTime().seconds() : 0;
    if (!SubVideoStillFrames::removeStillFrame(*m_currentHighlight, stillFrame, from, to))
        return false;
    // A play head inside the hold goes to where it began.
    const double start = m_currentHighlight->start();
    // Take an entry that starts at 10 with a hold from 4 to 9, which is 14 to 19 in the
    // composition. A play head at 12 stays, one at 16 goes to 14, and one at 25 moves up by the 5
    // seconds removed, to 20.
    reloadComposition(now > start + from && now < start + to ? start + from : now > start + to ? now - (to - from) : now);
    return true;
}

void SubVideoView::reloadComposition(double time)
{
    if (m_tornDown || m_highlights.empty() || !m_player)
        return;
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(m_highlights.begin(), m_highlights.end());
    AngleLayoutPlayerItem builder(std::move(highlights));
    auto item = builder.makeComposition(m_isResizing);
    // Without a new composition the old one stays in place, untouched.
    if (!item)
        return;
    // Playback is stopped before the swap and the rate is set to 0 again after it, so the rebuilt
    // composition waits, paused, at the given time.
    m_subVideoPlayer->setPlayWhenReady(false);
    m_player->setRate(0);
    const Entries entries = m_highlights;
    setHighlights(entries, std::move(item));
    attachVideoOutput();
    m_player->setRate(0);
    setPosition(time);
    // The new player told the bar its 0 before the seek, and the seek's own report is skipped: the bar shows the
    // time gone back to here.
    if (m_delegate)
        m_delegate->updatePosition(m_duration > 0 ? std::clamp(time, 0.0, m_duration) : std::max(time, 0.0));
    // The marks are set again because the rebuild can move the holds and drawings along the bar.
    updateStillFrameMarks();
    updateAnimatedDrawingMarks();
}

// One pair for each entry in order, 0 and 0 for an entry without a clip, so that an index here is
// also an index into m_highlights.
std::vector<std::pair<double, double>> SubVideoView::clipRanges() const
{
    std::vector<std::pair<double, double>> ranges;
    for (const auto& entry : m_highlights) {
        const auto& clip = entry->highlight();
        ranges.emplace_back(clip ? clip->start() : 0, clip ? clip->end() : 0);
    }
    return ranges;
}

void SubVideoView::followClipRanges(const std::vector<std::pair<double, double>>& before)
{
    const auto now = clipRanges();
    // Entries are compared by index, so a changed number of them cannot be followed and nothing
    // happens.
    if (now == before || now.size() != before.size() || !m_currentHighlight || !m_player)
        return;
    const auto shown = std::find(m_highlights.begin(), m_highlights.end(), m_currentHighlight);
    if (shown == m_highlights.end())
        return;
    const size_t index = size_t(shown - m_highlights.begin());
    const std::shared_ptr<SubVideoHighlight> entry = m_currentHighlight;
    // The play head's offset into its clip, moved by as much as the clip's start moved, in the entry's new place.
    const double offset = m_player->currentTime().seconds() - entry->start() + before[index].first - now[index].first;
    const std::vector<double> starts = layOut(m_highlights);
    // The start after the entry's own marks its end. With starts 20 and 25, an offset of 8 is cut
    // to 5, so a play head in a part that was trimmed away lands on the entry's edge.
    const double time = starts[index] + std::clamp(offset, 0.0, std::max(0.0, starts[index + 1] - starts[index]));
    reloadComposition(time);
}

