/*
 * Edits a private set of angles, made by writing the project's angles to their stored form and
 * reading them back. Edits made in one call check their arguments, call `remember` to push a
 * snapshot of the whole set, and then change the angles; `undo` puts the latest snapshot back. A
 * drag takes its snapshot in `beginDrag`, recomputes the timing from the pressed values in
 * `dragBy` and pushes the snapshot in `endDrag`, so these run in that order. `m_taken` separately
 * records what the project held, so that `takeInProjectChanges` can tell the project's changes
 * from the editor's own.
 */
#include "video/AngleEditorSession.h"

#include "media/AssetInspection.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <algorithm>

namespace {

// The whole title must match a key exactly, case included: "Goal" gains its picture, "goal" or
// "Goal 2" is returned as typed.
QString pictureTitle(const QString& title)
{
    static const QHash<QString, QString> pictures {
        { QStringLiteral("Unicorn"), QString::fromUcs4(U"\U0001F984") },
        { QStringLiteral("Bug"), QString::fromUcs4(U"\U0001F41B") },
        { QStringLiteral("Camera"), QString::fromUcs4(U"Camera \U0001F3A5") },
        { QStringLiteral("Lollipop"), QString::fromUcs4(U"\U0001F36D") },
        { QStringLiteral("Goal"), QString::fromUcs4(U"Goal \U0001F945") },
        { QStringLiteral("Soccer"), QString::fromUcs4(U"Soccer \u26BD") },
        { QStringLiteral("Football"), QString::fromUcs4(U"Football \u26BD") },
        { QStringLiteral("Hockey"), QString::fromUcs4(U"Hockey \U0001F3D1") },
    };
    return pictures.value(title, title);
}

} // namespace

// Members are initialised in the order the class declares them, `m_angles` before
// `m_videosFolder`, so the folder is still intact when the angles are read and is moved from only
// afterwards. Declaring them the other way round would read the angles with a moved-from string.
AngleEditorSession::AngleEditorSession(const Angles& project, QString videosFolder)
    : m_angles(Angles::fromDictionaries(project.dictionaryRepresentation(), videosFolder))
    , m_videosFolder(std::move(videosFolder))
{
    // The other methods dereference `m_angles` without a check, so it must not stay null when the
    // stored form yields nothing.
    if (!m_angles)
        m_angles = Angles::create(false);
    // Recorded from the project and not from the copy, so that a later difference means the
    // project changed.
    m_taken = taken(project);
}

std::vector<AngleEditorSession::TakenAngle> AngleEditorSession::taken(const Angles& project)
{
    std::vector<TakenAngle> angles;
    for (const auto& angle : project.items) {
        TakenAngle entry { angle->uuid, {} };
        for (const auto& video : angle->videos())
            entry.videos.append(video->fileName());
        angles.push_back(std::move(entry));
    }
    return angles;
}

// A three-way comparison: `m_taken` is the old state of the project, `project` the new one, and
// only the difference between them is applied to the copy. Angles are matched by uuid, videos by
// file name.
void AngleEditorSession::takeInProjectChanges(const Angles& project)
{
    const auto copyOf = [this](const QUuid& uuid) -> std::shared_ptr<Angle> {
        for (const auto& angle : m_angles->items) {
            if (angle->uuid == uuid)
                return angle;
        }
        return nullptr;
    };
    bool tookIn = false;
    for (const auto& angle : project.items) {
        const auto before = std::find_if(
            m_taken.begin(), m_taken.end(), [&](const TakenAngle& entry) { return entry.uuid == angle->uuid; });
        if (before == m_taken.end()) {
            // Read back from its stored form so that copy and project share no angle object; the
            // true flag takes the angle in without asking about missing videos.
            if (auto added = Angle::fromDictionary(m_videosFolder, angle->dictionary(), true)) {
                m_angles->append(added, true);
                tookIn = true;
            }
            continue;
        }
        // An angle deleted in the editor stays deleted.
        const auto copy = copyOf(angle->uuid);
        if (!copy)
            continue;
        // Starts as the old file names and loses one entry for each video still present, so a name
        // used twice is counted twice. With old names a, b and new names a, c: a is struck off, c
        // is added to the copy, and b is left over as lost.
        QStringList remaining = before->videos;
        for (const auto& video : angle->videos()) {
            if (remaining.removeOne(video->fileName()))
                continue;
            // At the project's place, or after the copy's last video where the copy's edits are in the way.
            if (auto added = AngleVideo::fromDictionary(video->dictionaryRepresentation(), m_videosFolder)) {
                copy->addVideo(added);
                tookIn = true;
            }
        }
        // What the project's angle lost (a replaced video) leaves the copy too.
        for (const QString& gone : remaining) {
            const auto& videos = copy->videos();
            const auto found = std::find_if(videos.begin(), videos.end(),
                [&](const std::shared_ptr<AngleVideo>& video) { return video->fileName() == gone; });
            // Not finding it means the editor had already removed that video itself, so nothing is
            // left to do.
            if (found != videos.end()) {
                detach(*found);
                tookIn = true;
            }
        }
    }
    // The present project becomes the new reference; without this the next call would add the same
    // videos again.
    m_taken = taken(project);
    if (tookIn)
        m_undo.clear();
}

AngleEditorSession::~AngleEditorSession() = default;

// Null for a row out of range. `addVideoFile` relies on this to recognise the request for a new
// angle.
std::shared_ptr<Angle> AngleEditorSession::angle(int row) const
{
    if (row < 0 || row >= angleCount())
        return nullptr;
    return m_angles->items[size_t(row)];
}

int AngleEditorSession::angleCount() const { return int(m_angles->items.size()); }

double AngleEditorSession::duration() const { return m_angles->duration(); }

QVariantList AngleEditorSession::dictionaries() const { return m_angles->dictionaryRepresentation(); }

// Holds the angle and video objects themselves, plus copies of the values listed here. Removed
// angles and videos therefore stay alive while a step refers to them, and an undo brings back the
// same objects. A new edit that changes any other field needs that field saved here and in
// `restore`.
AngleEditorSession::Snapshot AngleEditorSession::snapshot() const
{
    Snapshot state;
    for (const auto& angle : m_angles->items) {
        AngleState entry { angle, angle->title, angle->isVisible, {} };
        for (const auto& video : angle->videos())
            entry.videos.push_back({ video, video->start, video->trimStart, video->trimEnd });
        state.push_back(std::move(entry));
    }
    return state;
}

void AngleEditorSession::restore(const Snapshot& state)
{
    m_angles->items.clear();
    for (const auto& entry : state) {
        auto& angle = entry.angle;
        angle->title = entry.title;
        angle->isVisible = entry.visible;
        angle->removeAllVideos();
        for (const auto& saved : entry.videos)
            angle->addVideo(saved.video);
        // Placing may have moved a video; the saved timing holds.
        for (const auto& saved : entry.videos) {
            saved.video->start = saved.start;
            saved.video->trimStart = saved.trimStart;
            saved.video->trimEnd = saved.trimEnd;
        }
        // The starts were just written directly, past `addVideo`, so order and cached composition
        // have to be brought up to date by hand.
        angle->sortVideos();
        angle->dropComposition();
        angle->angles = m_angles;
        m_angles->items.push_back(angle);
    }
}

// Call it before the first change and after the last check that can refuse the edit; otherwise the
// step would hold the changed state, or a refused edit would leave a step that undoes nothing.
// `m_changed` stays set even when the edit is undone.
void AngleEditorSession::remember()
{
    m_undo.push_back(snapshot());
    m_changed = true;
}

void AngleEditorSession::undo()
{
    if (m_undo.empty())
        return;
    restore(m_undo.back());
    m_undo.pop_back();
}

std::shared_ptr<Angle> AngleEditorSession::addAngle()
{
    if (m_videosFolder.isEmpty())
        return nullptr;
    remember();
    // The number comes from the count, so titles can repeat: after deleting "Angle 1" of three,
    // the next one is "Angle 3" again. The uuid is what identifies an angle.
    const QString title
        = localized("Angle", "angle name") + QLatin1Char(' ') + QString::number(m_angles->items.size() + 1);
    auto angle = Angle::create(m_videosFolder, title, QUuid::createUuid());
    m_angles->append(angle, true);
    return angle;
}

void AngleEditorSession::renameAngle(int row, const QString& title)
{
    auto target = angle(row);
    if (!target || title.isEmpty())
        return;
    remember();
    target->title = pictureTitle(title);
}

void AngleEditorSession::setVisible(int row, bool visible)
{
    auto target = angle(row);
    // Setting the value it already has leaves no undo step.
    if (!target || target->isVisible == visible)
        return;
    remember();
    target->isVisible = visible;
}

void AngleEditorSession::setAllVisible(bool visible)
{
    remember();
    for (const auto& angle : m_angles->items)
        angle->isVisible = visible;
}

void AngleEditorSession::moveAngle(int from, int to)
{
    const int count = angleCount();
    // The slots directly before and after the row leave it where it is: for row 1 these are 1 and
    // 2. `to` may equal the count, which is the end of the list.
    if (from < 0 || from >= count || to < 0 || to > count || to == from || to == from + 1)
        return;
    remember();
    m_angles->moveItem(from, to);
}

// Refusing the last angle gives an error with a message, while a row out of range gives a plain
// false.
Expected<bool> AngleEditorSession::deleteAngle(int row)
{
    if (angleCount() == 1)
        return Error(localized("You need at least 1 angle in your project!",
            "error when user tries to delete the last angle from the project"));
    if (!angle(row))
        return false;
    remember();
    m_angles->items.erase(m_angles->items.begin() + row);
    return true;
}

void AngleEditorSession::removeVideo(const std::shared_ptr<AngleVideo>& video)
{
    auto owner = video ? video->angle.lock() : nullptr;
    if (!owner)
        return;
    remember();
    detach(video);
}

// Takes the video out by emptying its angle and adding the others again, without a snapshot, so
// callers that need an undo step call `remember` first. The video must belong to a living angle.
// `video` may be a reference into that angle's own list, so it must not be used once
// `removeAllVideos` has run.
void AngleEditorSession::detach(const std::shared_ptr<AngleVideo>& video)
{
    auto owner = video->angle.lock();
    // The working copy's layouts are never shown; the write-back regenerates the project's.
    auto kept = owner->videos();
    kept.erase(std::find(kept.begin(), kept.end(), video));
    owner->removeAllVideos();
    for (const auto& other : kept) {
        // `addVideo` puts the first video of an empty angle at 0, so a remaining video at 10 would
        // jump to 0 without its start being written back.
        const double start = other->start;
        owner->addVideo(other);
        other->start = start;
    }
    owner->sortVideos();
}

// `moveAngle` counts slots before the removal, so a downward drag needs one more to take the row's
// place: from 0 onto row 2 gives slot 3, and the angle ends at index 2. Upwards, from 3 onto row
// 1, slot 1 is already right.
int AngleEditorSession::dropSlot(int from, int row, bool onRow)
{
    return onRow && from < row ? row + 1 : row;
}

Expected<std::shared_ptr<AngleVideo>> AngleEditorSession::addVideoFileAsAngle(const QString& path, int slot)
{
    // Row -1 matches no angle, so the video gets a new one at the end.
    auto added = addVideoFile(path, -1);
    const int last = angleCount() - 1;
    // Placed within the same undo step as the drop.
    if (added && slot >= 0 && slot < last)
        m_angles->moveItem(last, slot);
    return added;
}

Expected<AngleEditorSession::DroppedFile> AngleEditorSession::placeDroppedFile(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const auto capabilities = inspectCapabilities(path);
    if (!capabilities || !capabilities->playable || !capabilities->readable)
        return Error(localized("The file “%@” cannot be opened as a video.", "angle editor drop", name));
    if (m_videosFolder.isEmpty())
        return Error(localized("Save the project before adding videos to it.", "angle editor drop"));
    const QString source = QFileInfo(path).absoluteFilePath();
    // Only the immediate parent folder counts; a file in a subfolder of the videos folder is
    // treated as lying outside.
    if (QFileInfo(source).absolutePath() == QFileInfo(m_videosFolder).absoluteFilePath())
        return DroppedFile { source, false };
    if (!QDir().mkpath(m_videosFolder))
        return Error(localized("The file “%@” could not be copied into the project.", "angle editor drop", name));
    const QString target = Functions::uniqueFileURL(m_videosFolder, name, 99);
    if (target.isEmpty())
        return Error(localized("The file “%@” could not be copied into the project.", "angle editor drop", name));
    // Nothing has been transferred yet: the caller puts the file at `target` and then passes that
    // path to `addVideoFile`.
    return DroppedFile { target, true };
}

Expected<std::shared_ptr<AngleVideo>> AngleEditorSession::addVideoFile(
    const QString& path, int row, std::optional<double> start)
{
    auto placed = placeDroppedFile(path);
    if (!placed)
        return placed.error();
    const QString name = QFileInfo(path).fileName();
    if (placed->needsTransfer)
        return Error(localized("The file “%@” is not in the project's videos folder.", "angle editor drop", name));
    const QString& target = placed->target;
    // Opened before `remember`, so a file that fails leaves neither an undo step nor an empty
    // angle behind.
    auto video = AngleVideo::open(target, 0, 0, 0);
    if (!video || !video->asset)
        return Error(localized("The file “%@” cannot be opened as a video.", "angle editor drop", name));
    remember();
    auto owner = angle(row);
    if (!owner) {
        const QString title
            = localized("Angle", "angle name") + QLatin1Char(' ') + QString::number(m_angles->items.size() + 1);
        owner = Angle::create(m_videosFolder, title, QUuid::createUuid());
        m_angles->append(owner, true);
    }
    // Set before `addVideo`, which reads the start to find the place and moves the video if it
    // overlaps another.
    video->start = start ? *start : owner->duration();
    owner->addVideo(video);
    return video;
}

void AngleEditorSession::moveVideoToAngle(const std::shared_ptr<AngleVideo>& video, int row, double start)
{
    auto target = angle(row);
    auto owner = video ? video->angle.lock() : nullptr;
    if (!target || !owner)
        return;
    remember();
    // Has to precede `addVideo`: `detach` finds the old angle through the video's back link, which
    // must still point there.
    detach(video);
    video->start = start;
    target->addVideo(video);
}

void AngleEditorSession::nudgeVideo(const std::shared_ptr<AngleVideo>& video, double seconds)
{
    auto owner = video ? video->angle.lock() : nullptr;
    if (!owner)
        return;
    remember();
    // Only the edge that moves is tested: a neighbour it would run into stops it flush against that neighbour.
    const double length = video->usedDuration();
    const double start = video->start + seconds;
    // The leading edge: the start when moving left, the end when moving right. A video at 10 to 20
    // nudged by 3 has its edge at 23; a neighbour at 22 to 30 holds that, so the start becomes 22
    // - 10 = 12.
    const double edge = seconds < 0 ? start : start + length;
    std::shared_ptr<AngleVideo> neighbour;
    for (const auto& other : owner->videos())
        if (other != video && other->start <= edge && edge <= other->end()) {
            neighbour = other;
            break;
        }
    if (!neighbour)
        video->start = start;
    else
        video->start = seconds < 0 ? neighbour->end() : neighbour->start - length;
    owner->sortVideos();
    owner->dropComposition();
}

void AngleEditorSession::beginDrag(const std::shared_ptr<AngleVideo>& video, Handle handle)
{
    m_dragged = video;
    m_handle = handle;
    m_dragSnapshot = snapshot();
    if (!video)
        return;
    // Holds a different quantity for each handle: the start trim, the end trim or the start.
    // `dragBy` must read it according to `m_handle`.
    m_dragStartTime
        = handle == Handle::left ? video->trimStart : handle == Handle::right ? video->trimEnd : video->start;
    m_dragOriginalStart = video->start;
}

// The largest value one trim may take while the other stays at `otherTrim`. With 60 seconds and 10
// trimmed at the other end, 50 are available and the limit is 45; with only 4 available it is 4
// less one frame. It is never negative, which keeps the range given to `std::clamp` valid.
double AngleEditorSession::trimLimit(const AngleVideo& video, double otherTrim) const
{
    const double frame = video.nominalFrameDuration().seconds();
    const double available = video.originalDuration - otherTrim;
    // A file with little left may be cut down to its last frame, never to nothing.
    const double keep = available > minimumVisible ? minimumVisible : frame;
    return std::max(0.0, available - keep);
}

// `seconds` is the whole distance since the press, not since the last call, so trims and starts
// are worked out from the values saved in `beginDrag` and do not accumulate.
void AngleEditorSession::dragBy(double seconds)
{
    auto video = m_dragged;
    auto owner = video ? video->angle.lock() : nullptr;
    if (!owner)
        return;
    const auto previous = video->previousVideoInAngle();
    const auto next = video->nextVideoInAngle();
    switch (m_handle) {
    case Handle::left: {
        video->trimStart = std::clamp(m_dragStartTime + seconds, 0.0, trimLimit(*video, video->trimEnd));
        // The picture stays where it is in project time.
        video->start = m_dragOriginalStart + (video->trimStart - m_dragStartTime);
        if (previous && previous->end() > video->start) {
            video->start = previous->end();
            // The trim follows the corrected start: with the same press values and a previous
            // video ending at 9, the start is 9 and the trim 2 + (9 - 10) = 1.
            video->trimStart = m_dragStartTime + (previous->end() - m_dragOriginalStart);
        }
        break;
    }
    case Handle::right: {
        // Subtracted because dragging the right edge to the right uncovers more of the file and so
        // shortens the end trim.
        video->trimEnd = std::clamp(m_dragStartTime - seconds, 0.0, trimLimit(*video, video->trimStart));
        if (next && next->start < video->end())
            video->trimEnd = video->start + video->originalDuration - video->trimStart - next->start;
        break;
    }
    case Handle::none: {
        const double length = video->usedDuration();
        const double start = m_dragStartTime + seconds;
        const double end = start + length;
        const auto& videos = owner->videos();
        const bool overlaps = std::any_of(videos.begin(), videos.end(), [&](const auto& other) {
            // Strict comparisons let videos touch: one ending at 10 does not overlap one starting
            // at 10.
            return other != video && other->start < end && start < other->end();
        });
        // A free place is taken even beyond a neighbour, so the order can change and needs
        // sorting. Otherwise the video stops flush: dragged to start 7 against a previous video
        // ending at 10, it lands at 10.
        if (!overlaps) {
            video->start = start;
            owner->sortVideos();
        } else if (previous && previous->end() > start) {
            video->start = previous->end();
        } else if (next && next->start < end) {
            video->start = next->start - length;
        }
        break;
    }
    }
    owner->dropComposition();
}

void AngleEditorSession::endDrag()
{
    if (m_dragged) {
        const auto now = snapshot();
        // Compares only what a drag can change; titles and visibility are left out. A press
        // without movement therefore adds no undo step.
        const auto same = [](const Snapshot& a, const Snapshot& b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].angle != b[i].angle || a[i].videos.size() != b[i].videos.size())
                    return false;
                for (size_t j = 0; j < a[i].videos.size(); ++j) {
                    const auto &x = a[i].videos[j], &y = b[i].videos[j];
                    if (x.video != y.video || x.start != y.start || x.trimStart != y.trimStart
                        || x.trimEnd != y.trimEnd)
                        return false;
                }
            }
            return true;
        };
        if (!same(now, m_dragSnapshot)) {
            // Pushes the state from before the press; calling `remember` here would store the
            // result of the drag instead.
            m_undo.push_back(std::move(m_dragSnapshot));
            m_changed = true;
        }
    }
    // Ends the drag, so a later `dragBy` does nothing, and releases the angles and videos the
    // snapshot held.
    m_dragged.reset();
    m_dragSnapshot.clear();
}
