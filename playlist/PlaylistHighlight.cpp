/*
 * Makes playlist items and carries the side effects of changing them. The makers fill the fields
 * directly and call `finishConstruction` last, so observers hear nothing before that. Later
 * changes go through the setters, which store first and then tell whoever depends on the value:
 * name and events through `nameOrEventsChanged`, comment, start and end through
 * `notifyRemoteEdit`, still frames through a posted notification. The links to the playlist and
 * the documents are weak, so they are looked up at the time of use and may be gone by then.
 */
#include "playlist/PlaylistHighlight.h"

#include "detection/PlayerTracking.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "remote/RemotePlaylistHighlight.h"
#include "services/Logging.h"
#include "timeline/Event.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"

#include <limits>

PlaylistHighlight::PlaylistHighlight(Made) { }

PlaylistHighlight::~PlaylistHighlight() = default;

// The makers start here because `shared_from_this`, used by the remote edits, needs an item that a
// shared_ptr already owns.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::make()
{
    return std::make_shared<PlaylistHighlight>(Made {});
}

void PlaylistHighlight::linkToPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    m_playlist = playlist;
    // A null playlist clears only the playlist link; the document links keep the values they had.
    if (playlist) {
        m_document = playlist->document();
        m_playlistDocument = playlist->playlistDocument();
    }
}

void PlaylistHighlight::finishConstruction()
{
    // The observations of name and events are the setters' own side effects, from here on; switching the remote
    // link on last keeps construction from reaching companion apps.
    m_observing = true;
    remoteDispatchEnabled = true;
}

// Both documents come from the caller, not from the playlist, so a clip can have a document
// without having a playlist.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initHighlight(const QString& name, const QColor& color,
    const std::optional<QString>& comment, const std::vector<std::shared_ptr<Event>>* projectEvents, double start,
    double end, PlaylistProjectHost* document, PlaylistDocumentHost* playlistDocument,
    const std::shared_ptr<Playlist>& playlist)
{
    auto item = make();
    item->m_name = name;
    item->m_color = color;
    item->m_comment = comment;
    // Times may arrive in either order: 12 and 8 give a clip from 8 to 12. Two infinite times, as
    // for a remote header, pass through unchanged.
    item->m_start = std::min(start, end);
    item->m_end = std::max(start, end);
    item->m_document = document;
    item->m_playlistDocument = playlistDocument;
    item->m_playlist = playlist;
    if (projectEvents)
        item->addProjectEvents(*projectEvents);
    if (document) {
        item->m_angleLayout = document->currentSubVideoAngleLayout() ? document->currentSubVideoAngleLayout()
                                                                     : document->currentAngleLayout();
    }
    item->finishConstruction();
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initHeader(
    const QString& name, int state, const QColor& color, const std::shared_ptr<Playlist>& playlist)
{
    auto item = make();
    item->type = PlaylistHighlightItemType::Header;
    item->m_name = name;
    item->m_color = color;
    item->m_start = std::numeric_limits<double>::infinity();
    item->m_end = std::numeric_limits<double>::infinity();
    item->state = state;
    item->linkToPlaylist(playlist);
    item->finishConstruction();
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initImage(const std::optional<QImage>& image,
    const std::optional<QUuid>& imageUUID, const QString& name, const QColor& color,
    const std::shared_ptr<Playlist>& playlist, double duration)
{
    auto item = make();
    item->type = PlaylistHighlightItemType::Image;
    item->image = image;
    item->m_name = name;
    item->m_color = color;
    item->m_start = 0;
    item->m_end = duration;
    item->linkToPlaylist(playlist);
    bool write = false;
    // A given identity is kept and nothing is written. A new one is made only when a document
    // exists to hold the file; otherwise the picture stays in memory without an identity.
    if (imageUUID) {
        item->imageUUID = imageUUID;
    } else if (playlist && (playlist->playlistDocument() || playlist->document())) {
        item->imageUUID = QUuid::createUuid();
        write = true;
    }
    // Has to follow both the link to the playlist, which decides the package, and the choice of
    // the identity, which names the file.
    if (write)
        item->writeImageFile();
    item->finishConstruction();
    return item;
}

// Writes no file, unlike `initImage`, and keeps the passed layout object itself, shared with the
// caller.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initTitleSlide(const QString& name,
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const std::optional<PlaylistTitleSlideData>& data, const QColor& color,
    const std::shared_ptr<Playlist>& playlist, double duration)
{
    auto item = make();
    item->type = PlaylistHighlightItemType::TitleSlide;
    item->m_name = name;
    item->m_color = color;
    item->m_start = 0;
    item->m_end = duration;
    item->titleSlideLayout = layout;
    item->titleSlideData = data;
    item->linkToPlaylist(playlist);
    item->finishConstruction();
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::initFromRemote(
    const RemotePlaylistHighlight& record, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist)
{
    const QString place = QStringLiteral("initFromRemote");
    const auto kind = playlistHighlightItemTypeFromRaw(record.type);
    if (!kind || (*kind != PlaylistHighlightItemType::Highlight && *kind != PlaylistHighlightItemType::Header)) {
        logInternalParts({ QStringLiteral("PlaylistHighlight"), QStringLiteral("Refused remote item of kind ")
                                                                   + QString::number(record.type) },
            place);
        return nullptr;
    }
    // The finite test also refuses NaN. A clip from 5 to 5 passes, one from 5 to 4 does not.
    // Headers skip the test because their times are replaced below.
    if (*kind == PlaylistHighlightItemType::Highlight
        && !(std::isfinite(record.start) && std::isfinite(record.end) && record.start <= record.end)) {
        logInternalParts({ QStringLiteral("PlaylistHighlight"), QStringLiteral("Refused remote item with times ")
                                                                   + QString::number(record.start) + " - "
                                                                   + QString::number(record.end) },
            place);
        return nullptr;
    }
    if (playlist && playlist->containsUuid(record.uuid)) {
        logInternalParts({ QStringLiteral("PlaylistHighlight"),
                             QStringLiteral("Refused remote item already in the playlist ")
                                 + record.uuid.toString(QUuid::WithoutBraces).toUpper() },
            place);
        return nullptr;
    }
    const double infinity = std::numeric_limits<double>::infinity();
    const bool header = *kind == PlaylistHighlightItemType::Header;
    // Headers are built as clips too and get their real type below. The events are passed as null
    // because the record's own are added afterwards.
    auto item = initHighlight(record.name, record.color, record.comment, nullptr, header ? infinity : record.start,
        header ? infinity : record.end, document, nullptr, playlist);
    // `initHighlight` has already switched the link on; it goes off again until the record's
    // identity, type and events are in place.
    item->remoteDispatchEnabled = false;
    item->uuid = record.uuid;
    item->type = *kind;
    // Appended directly and not through `setEventList`, which would drop the event viewer cache.
    // Each event refers back to the item weakly, so the two do not keep each other alive.
    for (const auto& event : record.events)
        item->m_events.push_back(std::make_shared<PlaylistEvent>(event.name, event.time, item));
    item->remoteDispatchEnabled = true;
    return item;
}

// The item's own document links are not consulted: without a living playlist there is no undo,
// even if a document is still linked.
UndoManager* PlaylistHighlight::undoManager() const
{
    auto list = playlist();
    return list ? list->undoManager() : nullptr;
}

// --- observed fields

void PlaylistHighlight::nameOrEventsChanged()
{
    // Event viewers of a stand-alone playlist recompute; a playlist loader's thread leaves that to the main thread.
    if (m_observing) {
        // The item's own link comes first; a clip may have been made without one, and then the
        // playlist's document is used.
        WeakHost<PlaylistDocumentHost> standalone = m_playlistDocument;
        if (!standalone) {
            if (auto list = playlist())
                standalone = WeakHost<PlaylistDocumentHost>(list->playlistDocument());
        }
        if (standalone && isMainThread()) {
            standalone->dropEventViewerCache();
        } else if (standalone) {
            // Captures the weak link, not a plain pointer, because the document may be gone when
            // the main thread gets here.
            runOnMain([standalone] {
                if (auto* document = standalone.get())
                    document->dropEventViewerCache();
            });
        }
    }
    // A shared project item goes to companion apps.
    if (remoteDispatchEnabled && sharedOnRemote())
        document()->remoteDispatch()->playlistHighlightEdited(shared_from_this());
}

// The value is not compared with the old one, so setting the same name again still drops the cache
// and announces an edit.
void PlaylistHighlight::setName(const QString& name)
{
    m_name = name;
    nameOrEventsChanged();
}

void PlaylistHighlight::setEventList(EventList events)
{
    m_events = std::move(events);
    nameOrEventsChanged();
}

void PlaylistHighlight::setCommentValue(const std::optional<QString>& comment)
{
    m_comment = comment;
    notifyRemoteEdit();
}

// Start and end are not put in order here, so between this call and `setEndValue` the start may
// lie beyond the end. Each of the two calls announces its own edit.
void PlaylistHighlight::setStartValue(double start)
{
    m_start = start;
    notifyRemoteEdit();
}

void PlaylistHighlight::setEndValue(double end)
{
    m_end = end;
    notifyRemoteEdit();
}

QStringList PlaylistHighlight::event() const
{
    QStringList names;
    for (const auto& each : m_events) {
        if (!each->time)
            names << each->name;
    }
    return names;
}

void PlaylistHighlight::postUpdateAndSave() const
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateAndSavePlaylist), this);
}

void PlaylistHighlight::setStillFramesInAngle(StillFramesInAngle stillFrames)
{
    m_stillFramesInAngle = std::move(stillFrames);
    postUpdateAndSave();
}

// The change works on the stored value in place, and one notification follows however many edits
// it makes.
void PlaylistHighlight::modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change)
{
    change(m_stillFramesInAngle);
    postUpdateAndSave();
}

// Only stores: unlike the still-frame setters it posts no notification, so this call by itself
// asks for no save.
void PlaylistHighlight::setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings)
{
    m_animatedDrawingInAngle = std::move(drawings);
}

void PlaylistHighlight::modifyAnimatedDrawingInAngle(
    const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change)
{
    change(m_animatedDrawingInAngle);
}

// --- the remote link

bool PlaylistHighlight::sharedOnRemote() const
{
    auto* project = document();
    auto list = playlist();
    // Callers rely on a true result to use `document()` and its `remoteDispatch()` without testing
    // them again.
    return project && list && list->isShared() && project->remoteDispatch();
}

void PlaylistHighlight::notifyRemoteEdit()
{
    if (!remoteDispatchEnabled || !sharedOnRemote())
        return;
    const auto& dispatch = document()->remoteDispatch();
    // The queued work holds the item strongly, so it lives until it is sent, but the dispatcher
    // weakly, so waiting work does not keep that alive. The server is looked up only when the work
    // runs, and the item is passed as it is at that moment.
    dispatch->dispatchAsync([weakDispatch = std::weak_ptr<RemoteDispatch>(dispatch), item = shared_from_this()] {
        auto dispatch = weakDispatch.lock();
        if (dispatch && dispatch->remoteServer())
            dispatch->remoteServer()->playlistHighlightEdited(item);
    });
}

void PlaylistHighlight::savePlaylist()
{
    if (auto list = playlist()) {
        // The flag is raised before the save is scheduled; an item without a living playlist saves
        // nothing.
        list->shouldSave = true;
        list->scheduleSave(true);
    }
}

// --- the clip interface

std::shared_ptr<const PlayerTrackingSettings> PlaylistHighlight::playerTrackingSettings() const
{
    auto* project = document();
    // A project's sport takes precedence; the item's own detected sport counts only when there is
    // no project.
    return PlayerTracking(project ? project->detectedSport() : detectedSport).sharedSettings();
}

std::vector<std::shared_ptr<const EventProtocol>> PlaylistHighlight::allEvents() const
{
    // The list is new, but its pointers lead to the item's own events, seen through their
    // read-only base type.
    return { m_events.begin(), m_events.end() };
}
