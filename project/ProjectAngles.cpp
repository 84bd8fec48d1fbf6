/*
 * Holds a project's angles and keeps the stored settings, the current layouts and the video state
 * icon in step with them. New files are opened on a work queue, and the result returns to the main
 * thread, where the angles are changed. Until then m_pendingAppends carries a changed start or a
 * cancellation to the append, and m_pendingStores keeps segmentation data for a video that has not
 * joined yet. Edits to the set of videos end with settleLayouts and then storeAngles, so the
 * layouts are valid when the project is saved. Queued work holds only a weak pointer and does
 * nothing to the angles once this object is gone.
 */
#include "project/ProjectAngles.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "project/ProjectSportDetection.h"
#include "project/ProjectWindows.h"
#include "services/Functions.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString latin1Key(const char* name)
{
    return QString::fromLatin1(name);
}

// One spelling for a file, whichever way its path was made.
QString cleanFilePath(const QString& path)
{
    // This works on the text of the path: "/p/videos/../videos/a.mp4" becomes "/p/videos/a.mp4",
    // while symbolic links are not resolved. Paths used as keys or compared must both pass through
    // here.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ProjectAngles::ProjectAngles(ProjectDocument& document)
    : m_document(document)
    , m_angles(Angles::create(true))
{
    // The observers name no sender and so hear about videos and angles of other projects too; each
    // handler therefore checks ownership first.
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(
        latin1Key(NotificationName::angleVideoHasFoundIssue), nullptr, [this](const Notification& notification) {
            // Only this project's videos; a check whose video is gone names none.
            if (!notification.object || !ownsVideo(notification.object))
                return;
            updateVideoStateIcon(true);
            storeAngles();
        }));
    m_observers.push_back(center.addObserver(
        latin1Key(NotificationName::angleVideoFoundNoIssues), nullptr, [this](const Notification& notification) {
            // Keep the verdict for the next save, so the file is not checked again after reopening.
            if (notification.object && ownsVideo(notification.object))
                refreshStoredAngles();
        }));
    // A changed angle of this project (its turn) is written into the settings and saved.
    m_observers.push_back(center.addObserver(
        latin1Key(NotificationName::angleUpdated), nullptr, [this](const Notification& notification) {
            if (ownsAngle(notification.object))
                storeAngles();
        }));
}

// The handlers capture a bare `this`, so they must be removed before the object goes.
ProjectAngles::~ProjectAngles()
{
    for (const ObserverToken& token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

// The pointer is only compared, not read, so an object that belongs to another project simply
// finds no match.
bool ProjectAngles::ownsVideo(const void* video) const
{
    for (const auto& candidate : m_angles->allVideos())
        if (candidate.get() == video)
            return true;
    return false;
}

bool ProjectAngles::ownsAngle(const void* angle) const
{
    return angle
        && std::any_of(m_angles->items.begin(), m_angles->items.end(),
            [angle](const std::shared_ptr<Angle>& candidate) { return candidate.get() == angle; });
}

QString ProjectAngles::videosFolder() const
{
    return videosFolder(m_document.fileUrl());
}

QString ProjectAngles::videosFolder(const QString& package)
{
    // An empty package must stay empty: joined with the folder name it would give a path relative
    // to the working directory.
    return package.isEmpty() ? QString() : QDir(package).filePath(latin1Key(ProjectDocument::videosFolderName));
}

void ProjectAngles::loadAngles(const Angle::MissingVideosQuestion& question)
{
    if (m_document.fileUrl().isEmpty())
        return;
    // A project read for another part of the application leaves its videos unexamined.
    const AngleVideo::Checks checks
        = m_document.isLoadingForExternalUse() ? AngleVideo::Checks::skip : AngleVideo::Checks::run;
    loadAngles(StoredProjectAngles::read(m_document.settings(), videosFolder(), question, checks));
}

// Replaces the whole set with the result of a read, then finds the current layouts again by their
// stored ids. The angles are appended before that, because the ids are looked up in the layouts of
// the new set.
void ProjectAngles::loadAngles(StoredProjectAngles read)
{
    if (m_document.fileUrl().isEmpty())
        return;
    m_angles->items.clear();
    m_angles->layouts()->items.clear();
    // Missing files add up over repeated loads, and the cancelled flag is only raised here, not
    // lowered.
    m_missingFilesCount += read.missingFilesCount;
    if (read.cancelledDueToMissingFiles)
        m_cancelledLoadingDueToMissingFiles = true;
    for (auto& angle : read.angles)
        m_angles->append(angle, false);
    // Angles read from the form `videos` are written back at once, so from then on the settings
    // hold an "angles" entry.
    if (read.form == StoredProjectAngles::Form::angles) {
        m_angles->missingVideos.clear();
        for (const auto& angle : m_angles->items)
            m_angles->missingVideos.append(angle->missingVideos);
    } else if (read.form == StoredProjectAngles::Form::videos) {
        storeAngles();
    }

    if (MainVideo* mainVideo = m_document.mainVideo())
        mainVideo->setMaxVideoTime(m_angles->duration());

    const auto& layouts = m_angles->layouts();
    const QUuid subVideo
        = QUuid::fromString(m_document.setting(QStringLiteral("currentSubVideoAngleLayout")).toString());
    // A missing or malformed setting parses to a null id and is skipped, as is an id that no
    // loaded layout has.
    if (!subVideo.isNull())
        if (auto layout = layouts->layout(subVideo))
            m_document.setCurrentSubVideoAngleLayout(layout);
    const QUuid current = QUuid::fromString(m_document.setting(QStringLiteral("currentAngleLayout")).toString());
    if (!current.isNull()) {
        if (auto layout = layouts->layout(current)) {
            m_document.setCurrentAngleLayout(layout);
            m_document.storeCurrentAngleLayout();
        }
    }
    // Also catches a current layout left from before this load whose id is not in the new set. The
    // first layout takes its place and is stored as the choice.
    if (!m_document.currentAngleLayout() || !layouts->layout(m_document.currentAngleLayout()->uuid)) {
        m_document.setCurrentAngleLayout(layouts->firstLayout());
        m_document.storeCurrentAngleLayout();
    }
    updateVideoStateIcon();
}

// Writes the angles into the settings without asking for a save itself; storeAngles adds that.
// "videos" receives the file names of the first angle only, ordered by start: videos starting at
// 0, 90 and 45 are listed as 0, 45, 90.
void ProjectAngles::refreshStoredAngles()
{
    const QVariantList entries = m_angles->dictionaryRepresentation();
    QVariantList names;
    bool hasAngle = !m_angles->items.empty();
    if (hasAngle) {
        auto videos = m_angles->items.front()->videos();
        // Sorts a local copy, so the angle's own list is untouched. The stable sort keeps videos
        // with the same start in their given order.
        std::stable_sort(
            videos.begin(), videos.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
        for (const auto& video : videos)
            names.append(video->fileName());
    }
    m_document.changeSettings([&](QVariantMap& settings) {
        settings.insert(QStringLiteral("angles"), entries);
        if (hasAngle)
            settings.insert(QStringLiteral("videos"), names);
    });
}

// Saving is switched off while the settings change, then put back to what the caller had before
// the one explicit save. A caller that had it off thus still has it off during saveDocument.
void ProjectAngles::storeAngles()
{
    const bool couldSave = m_document.shouldSave();
    m_document.setShouldSave(false);
    refreshStoredAngles();
    m_document.setShouldSave(couldSave);
    m_document.saveDocument();
}

void ProjectAngles::replaceAngles(const QVariantList& entries)
{
    // Entries that cannot be turned into angles leave the project as it is, with no undo step.
    auto edited = Angles::fromDictionaries(entries, videosFolder());
    if (!edited)
        return;
    // Taken before the items are replaced, since the undo step below needs the old state.
    const QVariantList previous = m_angles->dictionaryRepresentation();
    m_angles->items = edited->items;
    // The items came from a temporary set and still refer to it, so each must be pointed at the
    // set that now holds it.
    for (const auto& angle : m_angles->items)
        angle->angles = m_angles;
    edited->items.clear();
    m_angles->checkVideos();
    for (const auto& video : m_angles->allVideos())
        video->detectFieldColorsIfNeeded();
    settleLayouts();
    storeAngles();
    if (UndoManager* undo = m_document.undoManager()) {
        std::weak_ptr<ProjectAngles> weak = weak_from_this();
        // Undo runs this same method with the old entries, which registers the opposite step in
        // turn and so provides redo. The weak pointer keeps the undo stack from holding the object
        // alive.
        undo->registerUndo(this, [weak, previous] {
            if (auto self = weak.lock())
                self->replaceAngles(previous);
        });
        undo->setActionName(localized("Edit Angles", "undo angle editor"));
    }
}

// A caller that already knows the verdict passes it and spares the scan; without one, a single
// video with a found issue is enough. In capture mode both the flag and the icon keep their state.
void ProjectAngles::updateVideoStateIcon(std::optional<bool> hasIssue)
{
    if (m_document.captureMode())
        return;
    if (!hasIssue) {
        const auto videos = m_angles->allVideos();
        hasIssue
            = std::any_of(videos.begin(), videos.end(), [](const auto& video) { return !video->foundIssues.empty(); });
    }
    m_angleVideoHasIssue = *hasIssue;
    showVideoState(m_document, *hasIssue);
}

// Rebuilds the layouts after a change to the videos. The current layout survives if its id is
// still present, otherwise the first one replaces it. The duration is passed to the main video
// last, once the set is settled.
void ProjectAngles::settleLayouts()
{
    m_angles->dropCompositions();
    m_angles->generateLayouts(false);
    const auto& layouts = *m_angles->layouts();
    const auto current = m_document.currentAngleLayout();
    auto replacement = current ? layouts.layout(current->uuid) : nullptr;
    if (!replacement)
        replacement = layouts.firstLayout();
    m_document.setCurrentAngleLayout(replacement);
    m_document.storeCurrentAngleLayout();
    // Only a project that had no current layout before gets its sub video layout set here; an
    // existing choice is left alone.
    if (!current && replacement)
        m_document.setCurrentSubVideoAngleLayout(replacement);
    m_document.refreshSubVideoAngleLayout();
    if (MainVideo* mainVideo = m_document.mainVideo())
        mainVideo->setMaxVideoTime(m_angles->duration());
}

void ProjectAngles::showError(const QString& message)
{
    Functions::showMessage(message, AlertStyle::informational, m_document.windowForSheet());
}

// Adds a recorded file to the angle at engineIndex, or to a new angle when there is none at that
// index. With two angles, 0 and 1 join an existing one, while 2 creates another. The capture
// offset is used only when joining.
void ProjectAngles::appendAngleAsync(const QString& fileName, const std::optional<QString>& cameraName,
    int engineIndex, double captureOffset, std::optional<double> start, std::function<void(const QString&)> failed)
{
    if (m_document.fileUrl().isEmpty())
        return;
    // The recording's own file: only its last component names it.
    const QString path = QDir(videosFolder()).filePath(QFileInfo(fileName).fileName());
    const bool joinsAngle = engineIndex >= 0 && engineIndex < int(m_angles->items.size());
    // A file still being recorded is not checked yet.
    const bool waitWithCheck = joinsAngle ? m_document.captureMode() : false;
    // Shared between the queued task and m_pendingAppends, so that placeRecording and
    // removeAngleVideos can still reach an append under way.
    auto pending = std::make_shared<PendingAppend>();
    pending->path = cleanFilePath(path);
    pending->start = start;
    m_pendingAppends.push_back(pending);
    std::weak_ptr<ProjectAngles> weak = weak_from_this();
    m_appendAngleQueue.async([weak, pending, path, cameraName, engineIndex, captureOffset, joinsAngle, waitWithCheck,
                                 failed = std::move(failed)] {
        // Discarded before its turn: the main thread has let it go already.
        if (pending->cancelled)
            return;
        // Opening probes the file: done here, off the main thread. The start is set on the main thread.
        auto video = AngleVideo::open(path, 0, joinsAngle ? captureOffset : 0, 0, waitWithCheck);
        runOnMain([weak, pending, video, cameraName, engineIndex, failed] {
            if (auto self = weak.lock())
                self->appendOpenedVideo(*pending, video, cameraName, engineIndex, failed);
        });
    });
}

void ProjectAngles::appendOpenedVideo(const PendingAppend& pending, std::shared_ptr<AngleVideo> video,
    const std::optional<QString>& cameraName, int engineIndex, const std::function<void(const QString&)>& failed)
{
    // The reference stays valid after this, because the calling lambda holds the object as well.
    std::erase_if(m_pendingAppends, [&](const auto& each) { return each.get() == &pending; });
    // Its recording was discarded since: its file neither joins nor is missed (the writer deleted it).
    if (pending.cancelled)
        return;
    const auto fail = [&](const QString& message) { failed ? failed(message) : showError(message); };
    const char* comment = "append video to project";
    // The index is tested again because angles may have come or gone while the file was being
    // opened.
    if (engineIndex >= 0 && engineIndex < int(m_angles->items.size())) {
        if (!video) {
            fail(localized("Error adding the video to the existing angle!", comment));
            return;
        }
        const auto& angle = m_angles->items[size_t(engineIndex)];
        // Without a given start the video goes after everything present: with a duration of 120 it
        // starts at 120.
        video->start = pending.start.value_or(m_angles->duration());
        angle->addVideo(video);
        // An angle's first video goes to its start: a recording's keeps its place on the clock, a camera that
        // came late after the others.
        if (pending.start && video->start != *pending.start) {
            video->start = *pending.start;
            angle->sortVideos();
            angle->dropComposition();
        }
        attachPendingStore(angle, *video);
    } else {
        // The fallback title counts from one, so index 2 becomes "Angle 3".
        const QString title = cameraName && !cameraName->isEmpty()
            ? *cameraName
            : localized("Angle", comment) + QLatin1Char(' ') + QString::number(engineIndex + 1);
        auto angle = Angle::create(videosFolder(), title, QUuid::createUuid());
        m_angles->append(angle, false);
        if (!video) {
            fail(localized("Error adding the video to the new angle!", comment));
            return;
        }
        video->start = 0;
        angle->addVideo(video);
        attachPendingStore(angle, *video);
        m_angles->dropCompositions();
        m_angles->generateLayouts(false);
    }
    settleLayouts();
    storeAngles();
    ProjectSportDetection::detectAutomatically(m_document);
}

// Covers a recording in either state: an append under way gets the start for when it arrives, and
// a video already in its angle is moved here. The move changes only memory and reaches the
// settings with the next store.
void ProjectAngles::placeRecording(const QString& path, int engineIndex, double start)
{
    assertMainThread("ProjectAngles::placeRecording");
    const QString wanted = cleanFilePath(QDir(videosFolder()).filePath(QFileInfo(path).fileName()));
    for (const auto& pending : m_pendingAppends) {
        if (pending->path == wanted)
            pending->start = start;
    }
    // Comes after the pending appends are updated, since a recording for a new angle has no valid
    // index yet.
    if (engineIndex < 0 || engineIndex >= int(m_angles->items.size()))
        return;
    const auto& angle = m_angles->items[size_t(engineIndex)];
    for (const auto& video : angle->videos()) {
        if (cleanFilePath(video->url) != wanted || video->start == start)
            continue;
        video->start = start;
        // The order depends on the start, so it is sorted again; the compositions were built with
        // the old start and have to go.
        angle->sortVideos();
        m_angles->dropCompositions();
        return;
    }
}

void ProjectAngles::attachPendingStore(const std::shared_ptr<Angle>& angle, AngleVideo& video)
{
    const auto found = m_pendingStores.find(cleanFilePath(video.url));
    if (found == m_pendingStores.end())
        return;
    // The entry is taken out of the map before the completion runs, so it is used once even if the
    // completion comes back here.
    const PendingStore pending = std::move(found->second);
    m_pendingStores.erase(found);
    video.segmentationData = pending.store;
    if (pending.completion)
        pending.completion(angle);
}

// Adds a placeholder video to the first angle, or to a new one if there is none. It passes through
// the append queue so that it takes its turn behind appends asked for earlier.
void ProjectAngles::appendVideoAsync(std::function<void(std::shared_ptr<Angle>)> completion)
{
    std::weak_ptr<ProjectAngles> weak = weak_from_this();
    m_appendAngleQueue.async([weak, completion = std::move(completion)] {
        runOnMain([weak, completion] {
            auto self = weak.lock();
            if (!self)
                return;
            auto& angles = *self->m_angles;
            std::shared_ptr<Angle> target;
            if (!angles.items.empty()) {
                // The placeholder begins where the present material ends: with a duration of 60 it
                // starts at 60.
                auto placeholder = AngleVideo::placeholder(angles.duration(), 0, 0, 0);
                target = angles.items.front();
                target->addVideo(placeholder);
            } else {
                target = Angle::create(self->videosFolder(), localized("Fake Angle", "fake video"), QUuid::createUuid(),
                    { AngleVideo::placeholder(0, 0, 0, 0) });
                angles.append(target, false);
            }
            // Called before the layouts settle and the angles are stored, so what it changes on
            // the angle is part of that store.
            if (completion)
                completion(target);
            ProjectDocument& document = self->m_document;
            // Saving is off while the layouts settle; storeAngles then writes the finished state
            // and saves it.
            const bool couldSave = document.shouldSave();
            document.setShouldSave(false);
            self->settleLayouts();
            document.setShouldSave(couldSave);
            self->storeAngles();
        });
    });
}

void ProjectAngles::removeAngleVideos(const QString& path)
{
    assertMainThread("ProjectAngles::removeAngleVideos");
    const QString discarded = cleanFilePath(path);
    // The appends asked so far are this recording's, wherever they are now: none places the file. One asked later
    // is of a new recording given the freed name.
    std::erase_if(m_pendingAppends, [&](const std::shared_ptr<PendingAppend>& pending) {
        if (pending->path != discarded)
            return false;
        // The queued task still holds the object after it leaves the list, and the flag is how it
        // learns to drop the file.
        pending->cancelled = true;
        return true;
    });
    // Segmentation data waiting for this file goes too, or a new recording with the same name
    // would receive it.
    m_pendingStores.erase(discarded);
    bool removed = false;
    for (const auto& angle : m_angles->items) {
        // A copy, so that removing a video does not disturb the loop.
        const auto videos = angle->videos();
        for (const auto& video : videos) {
            if (cleanFilePath(video->url) != discarded)
                continue;
            angle->removeVideo(video);
            removed = true;
        }
    }
    if (!removed)
        return;
    // Stored at once: the saved project never names the deleted file.
    settleLayouts();
    storeAngles();
}

void ProjectAngles::showVideoState(ProjectDocument& document, bool hasIssue)
{
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->showVideoState(
            document, hasIssue ? ProjectWindows::VideoState::issue : ProjectWindows::VideoState::ok);
}

// Gives the store to the video at `path` if it is already in an angle, otherwise keeps it until
// attachPendingStore picks it up. The completion runs with the angle in either case, but not if
// the recording is discarded while the store waits.
void ProjectAngles::attachSegmentationData(std::shared_ptr<fMP4SegmentationData> store, const QString& path,
    std::function<void(std::shared_ptr<Angle>)> completion)
{
    std::weak_ptr<ProjectAngles> weak = weak_from_this();
    // Behind the recording's own append on the same queue, whose result reaches the main thread first.
    m_appendAngleQueue.async([weak, store, path, completion = std::move(completion)] {
        runOnMain([weak, store, path, completion] {
            const auto self = weak.lock();
            if (!self)
                return;
            // The same cleaned spelling is used for the comparison and as the map key, since
            // attachPendingStore and removeAngleVideos look the entry up that way.
            const QString wanted = cleanFilePath(path);
            for (const auto& angle : self->m_angles->items) {
                for (const auto& video : angle->videos()) {
                    if (cleanFilePath(video->url) != wanted)
                        continue;
                    video->segmentationData = store;
                    if (completion)
                        completion(angle);
                    return;
                }
            }
            // The recording's start is still on its way to the project: its append takes the store.
            self->m_pendingStores[wanted] = { store, completion };
        });
    });
}
