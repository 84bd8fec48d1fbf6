#pragma once

#include "platform/Expected.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class Angle;
class AngleVideo;
class Angles;

// The angle editor's working copy of a project's angles and every edit made on it: angles added, renamed,
// hidden, reordered and deleted, video files dropped in, videos moved and trimmed on their rows. The project's
// own angles stay as they were until the editor writes the copy back, so a project closed meanwhile keeps what
// it stored. Every edit can be undone here, a drag as one step. Main thread.
class AngleEditorSession {
public:
    enum class Handle { none, left, right };

    // `videosFolder` is the package's "videos" folder; empty for a project that was never saved.
    AngleEditorSession(const Angles& project, QString videosFolder);
    ~AngleEditorSession();
    AngleEditorSession(const AngleEditorSession&) = delete;
    AngleEditorSession& operator=(const AngleEditorSession&) = delete;

    const std::shared_ptr<Angles>& angles() const { return m_angles; }
    std::shared_ptr<Angle> angle(int row) const;
    int angleCount() const;
    double duration() const;
    bool isChanged() const { return m_changed; }
    // The stored form of the copy, what the write-back puts into the project.
    QVariantList dictionaries() const;

    // "Angle <count + 1>"; nothing for a project without a folder.
    std::shared_ptr<Angle> addAngle();
    // An empty title keeps the old one; a few words become their pictures.
    void renameAngle(int row, const QString& title);
    void setVisible(int row, bool visible);
    void setAllVisible(bool visible);
    // `to` is the slot before which the angle lands, counted before the removal.
    void moveAngle(int from, int to);
    // The `to` of `moveAngle` for a row dragged from `from` and dropped onto row `row` (it takes that row's
    // place) or, with `onRow` false, into the gap above it (it lands between the two).
    static int dropSlot(int from, int row, bool onRow);
    // The last angle cannot go.
    Expected<bool> deleteAngle(int row);
    void removeVideo(const std::shared_ptr<AngleVideo>& video);

    // Where a dropped file's video comes from: a file in the package's "videos" folder is referenced where it
    // lies; any other is to be moved or copied to a free name there first (`needsTransfer`). Refused with a
    // message naming the file when FFmpeg cannot play it, and for a project that was never saved.
    struct DroppedFile {
        QString target;
        bool needsTransfer = false;
    };
    Expected<DroppedFile> placeDroppedFile(const QString& path) const;
    bool canAddVideos() const { return !m_videosFolder.isEmpty(); }
    // A file in the package's "videos" folder (see placeDroppedFile): onto the angle of `row` at `start` (after
    // its last video without one or when it would overlap one; at 0 in an empty angle), or as a new angle when
    // `row` is out of range. Refused with a message naming the file when FFmpeg cannot play it.
    Expected<std::shared_ptr<AngleVideo>> addVideoFile(
        const QString& path, int row, std::optional<double> start = std::nullopt);
    // A dropped file as a new angle placed before the angle at `slot` (the end when out of range).
    Expected<std::shared_ptr<AngleVideo>> addVideoFileAsAngle(const QString& path, int slot);
    // A video dragged from its row onto another angle's row, placed at `start` (after the last video when it
    // would overlap one).
    void moveVideoToAngle(const std::shared_ptr<AngleVideo>& video, int row, double start);
    // The keyboard's nudge of a video's start by `seconds`; a neighbour in its way stops it flush against it.
    void nudgeVideo(const std::shared_ptr<AngleVideo>& video, double seconds);

    // A mouse drag on a row: `handle` none moves the bar, left trims its start, right its end. `dragBy` takes
    // the distance from the press in seconds; `endDrag` makes the drag one undo step when it changed anything.
    void beginDrag(const std::shared_ptr<AngleVideo>& video, Handle handle);
    void dragBy(double seconds);
    void endDrag();

    // Takes in what the project's angles gained or lost since the copy was made or last took them in (a video
    // added from the File menu while the editor is open): angles the project gained join the copy at the end,
    // videos an angle gained join the copy's angle at their place, videos it lost leave it; the copy's own edits
    // of everything else stay. Earlier steps can no longer be undone, since undoing them would drop what came in.
    void takeInProjectChanges(const Angles& project);

    bool canUndo() const { return !m_undo.empty(); }
    void undo();

    // The shortest part of a video a trim leaves visible; a video showing less can be trimmed to one frame.
    static constexpr double minimumVisible = 5;

private:
    struct VideoState {
        std::shared_ptr<AngleVideo> video;
        double start, trimStart, trimEnd;
    };
    struct AngleState {
        std::shared_ptr<Angle> angle;
        QString title;
        bool visible;
        std::vector<VideoState> videos;
    };
    using Snapshot = std::vector<AngleState>;

    Snapshot snapshot() const;
    void restore(const Snapshot& state);
    void remember();
    void detach(const std::shared_ptr<AngleVideo>& video);
    double trimLimit(const AngleVideo& video, double otherTrim) const;

    // The project's angles as last taken in: each angle's videos by file name.
    struct TakenAngle {
        QUuid uuid;
        QStringList videos;
    };
    static std::vector<TakenAngle> taken(const Angles& project);

    std::shared_ptr<Angles> m_angles;
    QString m_videosFolder;
    std::vector<TakenAngle> m_taken;
    std::vector<Snapshot> m_undo;
    bool m_changed = false;

    std::shared_ptr<AngleVideo> m_dragged;
    Handle m_handle = Handle::none;
    Snapshot m_dragSnapshot;
    double m_dragStartTime = 0;
    double m_dragOriginalStart = 0;
};
