#pragma once

#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "media/MediaTrack.h"
#include "platform/Expected.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A media file as probed once: duration and tracks. Immutable after loading, so one asset may be
// shared across threads; decoding opens the file again (FrameGrabber).
//
// Asset time 0 is the file's time zero (`mediaOrigin`: its first picture, else its earliest presentation), so a
// transport stream that starts its clock at 1.4 s still starts at 0 here.
class MediaAsset {
public:
    using Result = Expected<std::shared_ptr<const MediaAsset>, MediaError>;

    // Probes on the calling thread; an unchanged local file probed before is not probed again (MediaProbeMemo).
    static Result load(const QString& path);
    // Probes on a worker thread; `completion` runs on the main thread.
    static void loadAsync(const QString& path, std::function<void(Result)> completion);

    const QString& path() const { return m_path; }
    // The same facts for a byte-for-byte copy of the file at `path` (no second probe of what is known).
    std::shared_ptr<const MediaAsset> relocated(const QString& path) const;
    QString formatName() const { return m_formatName; }
    // The longest track; indefinite when the file gives no length (a live stream).
    MediaTime duration() const { return m_duration; }
    // Start of the file's clock in microseconds (what asset time 0 is in the file).
    int64_t startTimeMicroseconds() const { return m_startTimeMicroseconds; }

    const std::vector<MediaTrack>& tracks() const { return m_tracks; }
    std::vector<MediaTrack> tracks(MediaTrack::Kind kind) const;
    // The stream FFmpeg thinks best of that kind, or nothing.
    const MediaTrack* preferredTrack(MediaTrack::Kind kind) const;
    const MediaTrack* track(int trackID) const;

    bool hasVideo() const { return preferredTrack(MediaTrack::Kind::Video) != nullptr; }
    bool hasAudio() const { return preferredTrack(MediaTrack::Kind::Audio) != nullptr; }
    // Of the preferred video track; empty without video.
    QSize naturalSize() const;
    int rotationDegrees() const;
    double nominalFrameRate() const;
    // One frame of the asset's video, as frameDuration(const MediaAsset&) gives it, computed once at loading.
    MediaTime frameDuration() const { return m_frameDuration; }

private:
    MediaAsset() = default;
    static Result probe(const QString& path);

    QString m_path;
    QString m_formatName;
    MediaTime m_duration = MediaTime::indefinite();
    int64_t m_startTimeMicroseconds = 0;
    std::vector<MediaTrack> m_tracks;
    int m_preferredVideo = -1;
    int m_preferredAudio = -1;
    MediaTime m_frameDuration = MediaTime(1, 25);
};
