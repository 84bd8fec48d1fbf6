#pragma once

#include "media/MediaAsset.h"
#include "media/MediaTime.h"
#include "media/TimeRange.h"
#include "platform/Error.h"
#include "platform/Expected.h"
#include "video/AssetError.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Angle;
class Composition;
class AngleVideoFieldColor;
class fMP4SegmentationData;

// One video file of a camera angle: where the file lies, where its used part sits on the project time line
// (`start`, negative when the file begins before the project's zero), how much is cut off at either end, and
// what the last health check of the file found. A placeholder (`fakeVideo`) stands for a recording without a
// file of its own.
//
// Main thread, like the angle lists that hold videos; the health check runs on its own queue and hands its
// result back to the main thread.
class AngleVideo : public std::enable_shared_from_this<AngleVideo> {
public:
    // Opens the file at `path`. A file missing there but present in the "deleted" folder beside it is moved
    // back first; nothing when it is in neither place (or cannot be moved back). A file that exists but
    // cannot be read gives a video of length 0, which is never checked.
    static std::shared_ptr<AngleVideo> open(
        const QString& path, double start, double trimStart, double trimEnd, bool waitWithVideoCheck = false);
    // A placeholder of `duration` seconds. It has no picture of its own: it plays as an empty span.
    static std::shared_ptr<AngleVideo> placeholder(double start, double duration, double trimStart, double trimEnd);
    // Whether a video read from its entry starts its file check and field-colour detection.
    enum class Checks { run, skip };
    // Reads a stored entry; the file is the entry's file name (its last component only) in `folder`.
    // Nothing when the entry lacks "filename" or "start", or when the file is missing.
    static std::shared_ptr<AngleVideo> fromDictionary(
        const QVariantMap& entry, const QString& folder, Checks checks = Checks::run);
    // A video file a package names is used only where it resolves inside the package to a regular file (or is
    // not there at all, to be missed or moved back): a link out of it, a FIFO or a device is refused and logged.
    static bool isUsableInPackage(const QString& path);
    QVariantMap dictionaryRepresentation() const;

    std::weak_ptr<Angle> angle;
    // The file; for a placeholder the test picture among the resources (its name when it is missing).
    QString url;
    // Null for a placeholder and for a file that could not be read.
    std::shared_ptr<const MediaAsset> asset;
    // Why the file could not be read, when it could not.
    std::optional<MediaError> loadError;
    double start = 0;
    // Length of the whole file.
    double originalDuration = 0;
    std::optional<std::int32_t> originalTimescale;
    double trimStart = 0;
    double trimEnd = 0;
    std::int64_t filesize = 0;
    bool fakeVideo = false;
    // State of the angle editor's synchronisation view.
    bool selected = false;
    bool isDragging = false;
    double draggingOffset = 0;
    bool needsConversion = false;
    std::vector<AssetError> foundIssues;
    // 1 once a check found no issue; absent while unknown.
    std::optional<int> videoSuccessfullyChecked;
    // The playing-field colours of the file, when detected or picked.
    std::shared_ptr<AngleVideoFieldColor> fieldColor;
    // A field-colour file is there but could not be read: no detection replaces it, only the analyst's own save.
    bool fieldColorFileUnread = false;
    // A repair of the file runs (video export).
    bool tryingToFix = false;
    float fixProgress = 0;
    std::optional<QString> fixError;
    // The live part store of the recording being written into this file, while its live feed runs.
    std::shared_ptr<fMP4SegmentationData> segmentationData;

    QString fileName() const;
    // originalDuration - trimStart - trimEnd.
    double usedDuration() const { return originalDuration - trimStart - trimEnd; }
    // End on the project time line.
    double end() const { return start + usedDuration(); }
    // The part of the file to place into a composition, in file time; the part before the project's zero is
    // left out. A picture at file time p shows at project time origin() + p.
    TimeRange timeRange() const;
    // One frame of the file's video (1/25 s without video).
    MediaTime nominalFrameDuration() const;
    // What to play: the file's asset (null for a placeholder).
    std::shared_ptr<const MediaAsset> playableAsset() const { return asset; }
    // The playback form as a composition: the whole file without trims, or for a placeholder the test picture
    // stretched over its visible length. Nothing when there is no media (an unreadable file, no test picture).
    std::shared_ptr<Composition> trimmedAsset() const;
    // The file position shown at project time `projectTime`.
    MediaTime fileTime(const MediaTime& projectTime) const;
    // Where the file's time zero lies on the project time line.
    MediaTime origin() const;

    std::shared_ptr<AngleVideo> nextVideoInAngle() const;
    std::shared_ptr<AngleVideo> previousVideoInAngle() const;

    // Reopens the file (after it was moved or rewritten) and measures it again.
    void reloadAsset();
    void updateFileSize();
    // Checks the file in the background unless a verdict is known; posts "angleVideoHasFoundIssue" or
    // "angleVideoFoundNoIssues" with the video as object on the main thread.
    void startVideoCheck();
    // The file of the video's field colours: "<name>.fieldColor" in the package's "fieldColors" folder (made by
    // the first write). Empty for a placeholder.
    QString fieldColorPath() const;
    // The analyst's colours: marks the record custom (never detected again, the file check skipped), writes
    // it and has the angle rebuild its keying cubes. A write failure is logged and returned; the record stays in
    // use.
    Expected<bool, Error> saveFieldColor();
    // A detection's result: stored as detected by the current version, written, and the angle's cubes rebuilt.
    void storeDetectedFieldColor(std::shared_ptr<AngleVideoFieldColor> record);
    // Detects the colours in the background unless the video is a placeholder or empty, or its record is the
    // analyst's or holds colours of a detection (version above 0). The result arrives on the main thread.
    void detectFieldColorsIfNeeded();

    QString debugDescription() const;

private:
    AngleVideo() = default;
    void openAsset();
    void finishCheck(const std::vector<AssetError>& issues);
    Expected<bool, Error> writeFieldColor() const;

    mutable std::optional<MediaTime> m_nominalFrameDuration;
};
