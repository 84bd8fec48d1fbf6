#pragma once

#include "media/MediaTime.h"
#include "platform/RandomUuid.h"
#include "platform/WeakHost.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlightItemType.h"
#include "playlist/PlaylistHighlightPlaybackMode.h"
#include "playlist/PlaylistProjectHost.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/TrimRange.h"
#include "timeline/HighlightProtocol.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Angles;
class Event;
class SportDetector;
class Playlist;
struct RemotePlaylistHighlight;

// One item of a playlist: a clip of video (highlight), a group header holding further items, a still picture
// (image) or a title slide, with its own copies of times, events, comment, angles, still frames and drawings.
//
// Contract (main thread, except the dictionary reader, which playlist loaders run on their loading thread for a
// playlist nobody edits yet):
// - The playlist's list or the parent header's `children` own an item; `parent`, `playlist`, the documents and
//   each event's `highlight` are weak. A header's start and end are +infinity; an image or title slide runs from
//   0 for its display duration.
// - The setters of name, events, comment, start, end and the still frames carry their side effects once per
//   change (event-viewer cache, companion apps, "updateAndSavePlaylist"); the `store…` members only store.
// - The undoable edits register their inverse with `undoManager()` through the same public operation, so redo
//   needs nothing of its own; without an undo manager the edit is made all the same.
// - Nothing done while an item is made or read reaches companion apps: `remoteDispatchEnabled` is off until the
//   maker is done.
class PlaylistHighlight : public HighlightProtocol, public std::enable_shared_from_this<PlaylistHighlight> {
    struct Made {};

public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    using EventList = std::vector<std::shared_ptr<PlaylistEvent>>;
    using UpdateCount = std::function<void()>;

    explicit PlaylistHighlight(Made);
    ~PlaylistHighlight() override;
    PlaylistHighlight(const PlaylistHighlight&) = delete;
    PlaylistHighlight& operator=(const PlaylistHighlight&) = delete;

    // --- constructors
    // A clip: start the smaller, end the larger time; one event per project event; with a project, the angle
    // layout of its sub-video pane, else of its main pane.
    static std::shared_ptr<PlaylistHighlight> initHighlight(const QString& name, const QColor& color,
        const std::optional<QString>& comment, const std::vector<std::shared_ptr<Event>>* projectEvents, double start,
        double end, PlaylistProjectHost* document, PlaylistDocumentHost* playlistDocument,
        const std::shared_ptr<Playlist>& playlist);
    static std::shared_ptr<PlaylistHighlight> initHeader(
        const QString& name, int state, const QColor& color, const std::shared_ptr<Playlist>& playlist);
    // Without a picture identity, an item of a playlist with a document gets a new one and its file is written.
    static std::shared_ptr<PlaylistHighlight> initImage(const std::optional<QImage>& image,
        const std::optional<QUuid>& imageUUID, const QString& name, const QColor& color,
        const std::shared_ptr<Playlist>& playlist, double duration);
    static std::shared_ptr<PlaylistHighlight> initTitleSlide(const QString& name,
        const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const std::optional<PlaylistTitleSlideData>& data,
        const QColor& color, const std::shared_ptr<Playlist>& playlist, double duration);
    // A companion app's item. Only clips and headers are taken (a peer sends no picture data); a clip needs finite
    // times with start <= end, a header gets infinite ones; an identity already in the playlist is refused. The
    // refusals are logged.
    static std::shared_ptr<PlaylistHighlight> initFromRemote(const RemotePlaylistHighlight& record,
        PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist);
    // A clip over `videoFile`, which already lies in the "videos" folder of the playlist's stand-alone package;
    // nothing without such a package or when the video does not open or is empty.
    static std::shared_ptr<PlaylistHighlight> initStandaloneVideo(
        const QString& videoFile, const QString& name, const std::shared_ptr<Playlist>& playlist);

    // For a clip with stand-alone angles whose sport is Default: detects the sport of those angles; the answer
    // (version 1, confidence 0 when none) is stored later on the main thread while the item lives.
    void detectSport();

    // --- stored state
    SportDetectorType detectedSport = SportDetectorType::Default;
    qint64 detectedSportVersion = 0;
    double detectedSportConfidence = 0;
    QUuid uuid = randomUuid();
    bool isVisible = true;
    bool isSelected = false;
    PlaylistHighlightItemType type = PlaylistHighlightItemType::Highlight;
    bool presentationEnabled = true;
    PlaylistHighlightPlaybackMode presentationPlaybackMode = PlaylistHighlightPlaybackMode::Normal;
    float presentationSpeed = 1.0f;
    bool presentationPauseAfterHighlight = false;
    bool important = false;
    // For a header: 1 expanded, 0 collapsed.
    int state = 1;
    bool remoteDispatchEnabled = false;
    std::optional<QString> originalProjectName;
    std::shared_ptr<Angles> standaloneAngles;
    // The detector of the item's own sport detection; the item's end cancels a run still going.
    std::shared_ptr<SportDetector> sportsDetector;
    std::optional<QImage> image;
    std::optional<QUuid> imageUUID;
    TrimRange trimmed;
    std::optional<PlaylistTitleSlideData> titleSlideData;
    // The title-slide layout with its own copy of the style, stored as {"name", "config", "items"}.
    std::shared_ptr<PlaylistTitleSlideLayout> titleSlideLayout;

    // --- links
    const ItemList& children() const { return m_children; }
    // Replaces a header's children in a new order: no undo, no announcement (sorting).
    void storeChildren(ItemList children) { m_children = std::move(children); }
    std::shared_ptr<PlaylistHighlight> parent() const { return m_parent.lock(); }
    void setParent(const std::shared_ptr<PlaylistHighlight>& parent) { m_parent = parent; }
    std::shared_ptr<Playlist> playlist() const { return m_playlist.lock(); }
    void setPlaylist(const std::shared_ptr<Playlist>& playlist) { m_playlist = playlist; }
    PlaylistProjectHost* document() const { return m_document.get(); }
    void setDocument(PlaylistProjectHost* document) { m_document = document; }
    PlaylistDocumentHost* playlistDocument() const { return m_playlistDocument.get(); }
    void setPlaylistDocument(PlaylistDocumentHost* document) { m_playlistDocument = document; }
    // The undo manager of the playlist's project, else of its stand-alone document; none without a playlist.
    UndoManager* undoManager() const;

    // --- observed fields
    QString name() const override { return m_name; }
    void setName(const QString& name);
    QColor color() const override { return m_color; }
    void storeColor(const QColor& color) { m_color = color; }
    std::optional<QString> comment() const override { return m_comment; }
    void setCommentValue(const std::optional<QString>& comment);
    const EventList& events() const { return m_events; }
    void setEventList(EventList events);
    double start() const override { return m_start; }
    void setStartValue(double start);
    double end() const override { return m_end; }
    void setEndValue(double end);
    // Names of the untimed events, in order.
    QStringList event() const;

    // --- annotations
    const StillFramesInAngle& stillFramesInAngle() const override { return m_stillFramesInAngle; }
    void setStillFramesInAngle(StillFramesInAngle stillFrames) override;
    void modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change) override;
    const std::optional<AnimatedDrawingInAngle>& animatedDrawingInAngle() const override
    {
        return m_animatedDrawingInAngle;
    }
    void setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings) override;
    void modifyAnimatedDrawingInAngle(
        const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change) override;
    // The item's layout, or the listed layout that took its place once the angles were made again.
    std::shared_ptr<AngleLayout> angleLayout() const override;
    void storeAngleLayout(std::shared_ptr<AngleLayout> layout) { m_angleLayout = std::move(layout); }
    // Stores the layout; a stand-alone item carries the layout's stored preset into its package (once per preset);
    // asks the playlist to save.
    void setAngleLayout(const std::shared_ptr<AngleLayout>& layout);
    // The stand-alone angles' layouts, else the project's, else an empty list.
    std::shared_ptr<AngleLayouts> angleLayouts() const override;

    // --- the clip interface
    HighlightProtocol::Kind highlightKind() const override { return Kind::playlistHighlight; }
    QString rowName() const override { return m_name; }
    QString numberedName() const override { return displayTitle(); }
    double durationIncludingStillFrames() const override { return totalDuration(); }
    std::shared_ptr<const PlayerTrackingSettings> playerTrackingSettings() const override;
    void selectAngleLayout(const std::shared_ptr<AngleLayout>& layout) override { setAngleLayout(layout); }
    void editComment(const std::optional<QString>& comment) override { setComment(comment); }
    void setStartAndEnd(double start, double end) override { resize(start, end); }
    void saveDocument() override { savePlaylist(); }
    std::vector<std::shared_ptr<const EventProtocol>> allEvents() const override;
    // Tagging in a sub-video panel: "Add event" (undoable), nothing when the item has that event already.
    void addClipEvent(const QString& name) override;
    void addClipTimedEvent(const QString& name, double relativeTime) override;

    // Passes the item as edited to the remote server of its shared project playlist.
    void notifyRemoteEdit();
    void savePlaylist();

    // --- undoable edits
    void rename(const QString& name);           // "Change highlight name"
    void setColor(const QColor& color);         // "Change highlight colour"
    void setComment(const std::optional<QString>& comment); // "Change highlight comment"
    void addEvent(const std::shared_ptr<PlaylistEvent>& event);    // "Add event", at the end
    void removeEvent(const std::shared_ptr<PlaylistEvent>& event); // "Remove event"
    void setEvents(EventList events);                               // "update events"
    void resize(double a, double b);                               // "Resize highlight"
    // "Add highlight": -1 appends; other indexes are clamped to the children.
    void insertChild(const std::shared_ptr<PlaylistHighlight>& item, int index);
    void appendChild(const std::shared_ptr<PlaylistHighlight>& item) { insertChild(item, -1); }
    // "Remove highlight"; nothing for an item that is not a child.
    void removeChild(const std::shared_ptr<PlaylistHighlight>& item);
    // "Move highlight", one undo step: under `newParent` (none: the playlist's top level) at `index` (none: the end).
    void move(const std::shared_ptr<PlaylistHighlight>& newParent, std::optional<int> index);
    // Out of its header or playlist. The still-frame files stay: the project highlight the item came from shares
    // them and undo gives the item back; the playlist clean-up removes files nobody uses.
    void removeFromParent();
    // Removes the clips outside 0...length (through the tree of a header); true when any was removed.
    bool removeIfOutsideVideo(double length);

    // --- silent event edits (readers, the clip interface)
    void addEventNamed(const QString& name);
    void addEventAtTime(const QString& name, double time);
    void addProjectEvents(const std::vector<std::shared_ptr<Event>>& events);

    // --- tree queries and titles
    // Enclosing headers, outermost first.
    ItemList ancestors() const;
    bool containsDescendant(const std::shared_ptr<PlaylistHighlight>& item) const;
    // 0 when the item is in no list.
    int indexInParent() const;
    // Index among the clips of its siblings; 0 when it is no clip or has no siblings.
    int displayIndex() const;
    // Parent name and " - ", the number and ". " (not for images), the name.
    QString displayTitle() const;
    // Parent name and ": " ("overlayShowParentName"), "#" number ". " ("playlistDisplayIndex"), the name.
    QString overlayTitle() const override;

    // --- timing
    // The stand-alone video's length, computed on first use and kept (also when absent).
    std::optional<MediaTime> videoAssetDuration() const;
    double clipDuration() const;
    // The clip plus the still frames of the current layout.
    double totalDuration() const;
    // At timescale 600000; a stand-alone item's range lies in its own video, trimmed unless `ignoreTrim`.
    TimeRange timeRange(bool ignoreTrim) const override;

    // --- dictionary form
    // `reduced` (the cloud upload) leaves out pictures, presentation keys and annotations; `embedImages` writes an
    // image's picture as base64 "image" instead of "imageUUID". Children are always written with both off.
    QVariantMap dictionary(bool reduced = false, bool embedImages = false) const;
    // The same dictionary as JSON, as playlist files store it.
    QJsonObject jsonObject(bool reduced = false, bool embedImages = false) const;
    // The clipboard form: adds "imagePath", the picture file of an image item of a saved project.
    QVariantMap dictionaryWithImages() const;
    // Nothing when the dictionary makes no item or the import was stopped; such an entry is logged. "imagePath" is
    // honoured only with `trustImagePath` (records from this process's own clipboard): a file, export or peer
    // could name any picture on disk. Reading registers no undo and marks no document edited.
    static std::shared_ptr<PlaylistHighlight> importJSON(const QVariantMap& dictionary,
        PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
        const UpdateCount& updateCount = {}, bool trustImagePath = false);
    static std::shared_ptr<PlaylistHighlight> importJSON(const QJsonObject& dictionary,
        PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
        const UpdateCount& updateCount = {}, bool trustImagePath = false);
    // Written and read back with the item's own links; nothing without a playlist and a document.
    std::shared_ptr<PlaylistHighlight> duplicate(bool copyStillFrameFiles) const;

    // --- package files
    // The package the item's files live in: the playlist's project, else its stand-alone document; empty without.
    QString packageFolder() const;
    // Writes the image item's picture into its package, or, without a picture, moves the file to the Trash.
    void writeImageFile() const;
    // Writes image pictures (of a header: of its tree) into `package`/images.
    void copyImagesFolder(const QString& package) const;
    // Title-slide pictures from `source`/titleSlides to `target`/titleSlides; a picture there is kept.
    void copyTitleSlideImages(const QString& source, const QString& target);
    void storeTitleSlideImage() const;
    void storeTitleSlideFiles() const;
    // Still-frame files from `source`/stillFrames to `target`/stillFrames, each copy under a new identity.
    void copyStillFrames(const QString& source, const QString& target);

private:
    static std::shared_ptr<PlaylistHighlight> make();
    void finishConstruction();
    // The playlist and the documents it belongs to.
    void linkToPlaylist(const std::shared_ptr<Playlist>& playlist);
    void nameOrEventsChanged();
    void postUpdateAndSave() const;
    bool sharedOnRemote() const;
    void announceDescendants(bool added) const;
    static std::shared_ptr<PlaylistHighlight> importHeader(const QJsonObject& dictionary,
        PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
        const UpdateCount& updateCount, bool trustImagePath);
    static std::shared_ptr<PlaylistHighlight> importImage(const QJsonObject& dictionary,
        PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
        bool trustImagePath);
    static std::shared_ptr<PlaylistHighlight> importTitleSlide(
        const QJsonObject& dictionary, const std::shared_ptr<Playlist>& playlist);
    static std::shared_ptr<PlaylistHighlight> importClip(const QJsonObject& dictionary,
        PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist);
    void importCommonKeys(const QJsonObject& dictionary, PlaylistDocumentHost* playlistDocument,
        PlaylistProjectHost* document);
    void storeAngleLayoutPreset(const AngleLayoutPreset& preset);

    QString m_name;
    QColor m_color;
    std::optional<QString> m_comment;
    EventList m_events;
    double m_start = 0;
    double m_end = 0;
    ItemList m_children;
    std::weak_ptr<PlaylistHighlight> m_parent;
    std::weak_ptr<Playlist> m_playlist;
    WeakHost<PlaylistProjectHost> m_document;
    WeakHost<PlaylistDocumentHost> m_playlistDocument;
    std::shared_ptr<AngleLayout> m_angleLayout;
    StillFramesInAngle m_stillFramesInAngle;
    std::optional<AnimatedDrawingInAngle> m_animatedDrawingInAngle;
    mutable std::optional<std::optional<MediaTime>> m_videoAssetDuration;
    // Set once construction is done: changes of name and events are observed from then on.
    bool m_observing = false;
};
