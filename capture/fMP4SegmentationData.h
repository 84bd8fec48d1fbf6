#pragma once

#include "media/MediaTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One part of a live stream: where it lies in the stream's bytes (the initialization segment first, then every
// part without gap) and how long it plays.
struct fMP4SegmentationPart {
    double duration = 0; // seconds, rounded to 1/100000
    std::int64_t start = 0;
    std::int64_t count = 0;
    bool keyFrame = false;

    bool operator==(const fMP4SegmentationPart&) const = default;
};

// Who follows a part store: told of every part written and of the store's end.
class fMP4SegmentationDelegate {
public:
    virtual ~fMP4SegmentationDelegate() = default;
    // Part `totalMediaSequenceCount` can now be fetched.
    virtual void segmentAdded(std::int64_t totalMediaSequenceCount) = 0;
    // The stream has ended: its playlist is final, its parts stay served.
    virtual void streamEnded() = 0;
    // The store has finished: the live stream goes away.
    virtual void unregister() = 0;
};

// The length of one live part: 1 s.
const MediaTime& liveSegmentDuration();

// The live parts of one recording angle for low-latency HLS: the initialization segment in memory, each media
// segment ("part") in a file of its own named after its first byte ("<start>.mp4", the recording container's
// segment suffix), the newest 300 kept, and the
// media playlist over them. Parts are appended on one thread while any thread reads; the store's lock is never
// held while it calls its delegate, so the delegate may read the store. When the feed ends the store is ended: its
// playlist closes with its last part and an end tag, and its parts stay until it is finished (the project's next
// recording, a new feed of the same recording, or the document's close), so a player following live gets the
// whole stream and can tell its end from a failure.
class fMP4SegmentationData {
public:
    static constexpr int maximumParts = 300;
    // A delta playlist still lists this many of the newest parts.
    static constexpr int skipParts = 10;

    // Nothing for empty data or a folder that cannot be made. The parts of "<package>/videos/<name>.<suffix>" lie in
    // "<package>/segmentationData/<name>".
    static std::shared_ptr<fMP4SegmentationData> initWithURL(const QByteArray& initData, const QString& recordingPath);
    static QString folderFor(const QString& recordingPath);

    // Stores the next part and tells the delegate once its file is written; a part whose file cannot be written
    // is still counted and listed.
    void appendSegment(const QByteArray& data, double duration);
    // A further initialization segment: the next part opens a discontinuity.
    void markDiscontinuity();
    // The media playlist (CRLF lines); a delta playlist with `skip`. Empty once finished.
    QString playlist(bool skip) const;
    // No part is added any more; then tells the delegate. Once only.
    void end();
    // Tells the delegate, then deletes the folder with its parts; the store stays finished.
    void finish();

    void setDelegate(std::weak_ptr<fMP4SegmentationDelegate> delegate);
    std::shared_ptr<fMP4SegmentationDelegate> delegate() const;

    const QByteArray& initData() const { return m_initData; }
    std::int64_t initCount() const { return m_initCount; }
    const QString& url() const { return m_url; }
    // The file of the part that starts at byte `start`.
    QString partPath(std::int64_t start) const;
    bool finished() const;
    bool ended() const;
    std::int64_t totalMediaSequenceCount() const;
    std::int64_t currentDataCount() const;
    std::vector<fMP4SegmentationPart> parts() const;
    std::vector<std::int64_t> discontinued() const;
    static double holdBack();
    // A playlist's number: the shortest decimal that reads back to the same value, always with a point (3.0,
    // 0.96667).
    static QString playlistNumber(double value);
    static double canSkipUntil();

private:
    fMP4SegmentationData(QByteArray initData, QString url);
    void trimParts();

    const QByteArray m_initData;
    const std::int64_t m_initCount;
    const QString m_url;
    mutable std::mutex m_mutex;
    std::weak_ptr<fMP4SegmentationDelegate> m_delegate;
    std::int64_t m_currentDataCount;
    std::int64_t m_totalMediaSequenceCount = 0;
    std::vector<fMP4SegmentationPart> m_parts;
    std::vector<std::int64_t> m_discontinued;
    bool m_ended = false;
    bool m_finished = false;
};
