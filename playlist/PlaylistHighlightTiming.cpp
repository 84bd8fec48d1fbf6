/*
 * Works out an item's lengths, its time range and its angle layout. An item of a stand-alone
 * playlist has its own angles and measures from the start of its video, while a project item uses
 * the project's layouts and timeline. Trimming is kept as fractions of the length and turned into
 * seconds only when asked for. Layout changes apply at once, with the matching stored preset
 * looked up in the background and added to the package later.
 */
#include "playlist/PlaylistHighlight.h"

#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/Playlist.h"
#include "services/CoreDataController.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr std::int32_t playlistTimescale = 600000;

MediaTime playlistTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, playlistTimescale);
}
} // namespace

// Returns null when the playlist has no stand-alone document with a file, when the video can't be
// added, or when its duration is zero. Only the last part of videoFile is used, so the file is
// expected in the package's videos folder.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initStandaloneVideo(
    const QString& videoFile, const QString& name, const std::shared_ptr<Playlist>& playlist)
{
    auto* standalone = playlist ? playlist->playlistDocument() : nullptr;
    if (!standalone || standalone->fileUrl().isEmpty())
        return nullptr;
    auto item = make();
    item->m_name = name;
    item->m_color = Qt::black;
    item->m_playlist = playlist;
    item->m_playlistDocument = standalone;

    auto angles = Angles::create(true);
    angles->delegate = standalone->anglesDelegate();
    auto angle = Angle::create(QDir(standalone->fileUrl()).filePath("videos"), QStringLiteral("Angle 1"),
        QUuid::createUuid(), {}, 0);
    angles->append(angle);
    if (!angle->appendVideoFile(QFileInfo(videoFile).fileName()))
        return nullptr;
    // Must be set before angleLayouts() is called below, which looks here first.
    item->standaloneAngles = angles;
    item->m_end = angles->duration();
    if (item->m_end == 0)
        return nullptr;
    item->m_angleLayout = item->angleLayouts()->firstLayout();
    item->finishConstruction();
    return item;
}

std::shared_ptr<AngleLayouts> PlaylistHighlight::angleLayouts() const
{
    if (standaloneAngles && standaloneAngles->layouts())
        return standaloneAngles->layouts();
    if (auto* project = document(); project && project->angleLayouts())
        return project->angleLayouts();
    // Callers can rely on a non-null result. This fallback is made anew on each call, so changes
    // to it are not kept.
    return std::make_shared<AngleLayouts>();
}

std::shared_ptr<AngleLayout> PlaylistHighlight::angleLayout() const
{
    if (!m_angleLayout)
        return nullptr;
    const auto layouts = angleLayouts();
    // Prefers the matching layout from the current list over the stored pointer, and falls back to
    // the stored one when the list is empty or has no match.
    const auto listed = layouts->items.empty() ? nullptr : layouts->counterpart(m_angleLayout);
    return listed ? listed : m_angleLayout;
}

void PlaylistHighlight::setAngleLayout(const std::shared_ptr<AngleLayout>& layout)
{
    // Only the UUID and a weak pointer go to the background thread; the preset is stored back on
    // the main thread, if the item still exists.
    if (standaloneAngles && playlistDocument() && layout) {
        // The stored preset of the layout travels into the package; a built-in layout matches none.
        startOnThreadPool([weak = weak_from_this(), uuid = layout->uuid] {
            // The standard text form is upper-case; presets stored in lower case are found too.
            const auto database = CoreDataController::shared();
            const QString text = uuid.toString(QUuid::WithoutBraces);
            auto found = database->fetch<AngleLayoutPreset>(QStringLiteral("uuid"), text.toUpper());
            // Qt writes UUIDs in lower case, so `text` is the lower-case form. This second search
            // runs only when the first one worked but matched nothing.
            if (found && found->empty())
                found = database->fetch<AngleLayoutPreset>(QStringLiteral("uuid"), text);
            if (!found || found->empty())
                return;
            runOnMain([weak, preset = found->front()] {
                if (auto item = weak.lock())
                    item->storeAngleLayoutPreset(preset);
            });
        });
    }
    m_angleLayout = layout;
    if (auto list = playlist(); list && list->shouldSave) {
        list->shouldSave = true;
        list->scheduleSave(true);
    }
}

void PlaylistHighlight::storeAngleLayoutPreset(const AngleLayoutPreset& preset)
{
    auto* standalone = playlistDocument();
    if (!standalone)
        return;
    auto& stored = standalone->storedAngleLayouts();
    for (const auto& each : stored) {
        // Compared as UUIDs, not as text, so a difference in case doesn't store the same preset
        // twice.
        if (QUuid::fromString(each.uuid) == QUuid::fromString(preset.uuid))
            return;
    }
    stored.push_back(preset);
    standalone->saveDocument();
}

std::optional<MediaTime> PlaylistHighlight::videoAssetDuration() const
{
    // The outer optional says whether the length was worked out yet, the inner one whether there
    // is any: an item without its own angles caches "none".
    if (!m_videoAssetDuration) {
        if (standaloneAngles)
            m_videoAssetDuration = std::optional<MediaTime>(playlistTime(standaloneAngles->duration()));
        else
            m_videoAssetDuration = std::optional<MediaTime>();
    }
    return *m_videoAssetDuration;
}

double PlaylistHighlight::clipDuration() const
{
    if (const auto length = videoAssetDuration(); length && trimmed.isInForce()) {
        const double seconds = length->seconds();
        // With a 20 second video trimmed from 0.25 to 0.75 this is 15 - 5 = 10 seconds; m_start
        // cancels out.
        return (m_start + seconds * trimmed.end) - (m_start + seconds * trimmed.start);
    }
    return m_end - m_start;
}

// Adds the still frames of the current layout only: a 10 second clip with two 3 second frames
// gives 16. Without a layout, the first entry of the map is used.
double PlaylistHighlight::totalDuration() const
{
    double total = clipDuration();
    const StillFrameList* frames = nullptr;
    if (m_angleLayout) {
        const auto found = m_stillFramesInAngle.find(m_angleLayout->uuid);
        if (found != m_stillFramesInAngle.end())
            frames = &found->second;
    } else if (!m_stillFramesInAngle.empty()) {
        frames = &m_stillFramesInAngle.begin()->second;
    }
    if (frames) {
        for (const auto& frame : *frames)
            total += frame->durationSeconds();
    }
    return total;
}

// A stand-alone clip counts from zero: 0 to 20 trimmed from 0.25 to 0.75 gives 5 to 15, or 0 to 20
// with ignoreTrim. Other items return m_start to m_end, and trimming plays no part.
TimeRange PlaylistHighlight::timeRange(bool ignoreTrim) const
{
    if (standaloneAngles && playlistDocument()) {
        const double length = m_end - m_start;
        if (!ignoreTrim && trimmed.isInForce())
            return TimeRange::fromStartEnd(playlistTime(trimmed.start * length), playlistTime(length * trimmed.end));
        return TimeRange(MediaTime::zero(), playlistTime(length));
    }
    return TimeRange::fromStartEnd(playlistTime(m_start), playlistTime(m_end));
}
