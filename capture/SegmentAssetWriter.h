#pragma once

#include "media/AssetWriter.h"
#include "media/AssetWriterSettings.h"
#include "media/MediaTime.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SegmentAssetWriter;
struct AVFrame;

enum class SegmentAssetWriterError { UnableToSetupSegmenter };
QString localizedDescription(SegmentAssetWriterError error);

// Who receives a segment writer's segments: the recording writer of the angle.
class SegmentAssetWriterDelegate {
public:
    virtual ~SegmentAssetWriterDelegate() = default;
    // On the thread that encodes; `writer` tells segments of an earlier live feed from the current one's.
    virtual void handleSegment(const SegmentAssetWriter& writer, const QByteArray& data, AssetWriter::SegmentType type,
        const std::optional<AssetWriter::SegmentReport>& report)
        = 0;
    // A writer could not be set up.
    virtual void failSegmentWriter(const SegmentAssetWriter& writer, SegmentAssetWriterError error) = 0;
};

// The live feed's second encoding of an angle: the samples the recording takes, encoded again with the live
// settings into fragmented MPEG-4 segments of one second, each handed to the delegate. It has two writer slots so
// that it can replace its writer by a fresh one (`switchWriters`, which marks a discontinuity in the stream); a
// writer here never needs replacing, so nothing switches on its own. The slots are guarded by a lock of their
// own: the finishing writer empties its slot from its finishing thread.
class SegmentAssetWriter : public std::enable_shared_from_this<SegmentAssetWriter> {
public:
    // `created`: configured, not started; `none`: stopped.
    enum class Writers { A, B, none, created };

    static std::shared_ptr<SegmentAssetWriter> create(std::weak_ptr<SegmentAssetWriterDelegate> delegate,
        VideoWriterSettings videoOutputSettings, std::optional<AudioWriterSettings> audioOutputSettings,
        std::optional<std::int32_t> timeScale);

    static MediaTime segmentInterval() { return MediaTime(60000, 60000); }

    const VideoWriterSettings& videoOutputSettings() const { return m_videoOutputSettings; }
    const std::optional<AudioWriterSettings>& audioOutputSettings() const { return m_audioOutputSettings; }
    const std::optional<std::int32_t>& timeScale() const { return m_timeScale; }
    Writers activeWriter() const;
    // Unknown unless a writer is active; Completed when the active slot is empty.
    AssetWriter::Status status() const;
    bool hasWriter(Writers which) const;
    bool hasAudioInput(Writers which) const;
    // Whether the active writer takes another sample of the kind now.
    bool isReadyForMoreMediaData(bool video) const;

    // Sets up writer A and starts it: its initialization segment reaches the delegate before this returns.
    void start();
    // Replaces the active writer by a fresh one, started once the old one has finished; samples are dropped
    // meanwhile.
    void switchWriters();
    // Times on one clock for pictures and sound: the current writer's time line starts at its first picture.
    // `decoded`, when given, is encoded in place of `picture` (which may then be a smaller display copy).
    void appendVideo(const QImage& picture, const MediaTime& time, std::shared_ptr<const AVFrame> decoded = nullptr);
    // Interleaved float samples in the channel count of the audio settings; dropped before the first picture.
    void appendAudio(const std::vector<float>& samples, const MediaTime& time, int sampleRate);
    // Ends the active writer; `completion` runs on its finishing thread once the last segment was handed over,
    // or at once when no writer is active.
    void finish(std::function<void()> completion);
    // Drops the writers and the delegate without finishing anything.
    void reset();

private:
    SegmentAssetWriter() = default;
    struct Slot {
        std::shared_ptr<AssetWriter> writer;
        bool audio = false;
    };
    // With the lock held. Null (and the delegate told) when the video input cannot be added.
    std::shared_ptr<AssetWriter> setUpWriter(Writers which);
    Slot* slot(Writers which);
    const Slot* slot(Writers which) const;
    std::shared_ptr<SegmentAssetWriterDelegate> delegate() const;

    // Its own lock: segments reach the delegate while a writer starts or finishes under the slots' lock.
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<SegmentAssetWriterDelegate> m_delegate;
    VideoWriterSettings m_videoOutputSettings;
    std::optional<AudioWriterSettings> m_audioOutputSettings;
    std::optional<std::int32_t> m_timeScale;

    mutable std::mutex m_mutex;
    Writers m_activeWriter = Writers::created;
    Slot m_writerA;
    Slot m_writerB;
    std::optional<MediaTime> m_firstVideoTime;
    std::optional<MediaTime> m_lastVideoTime;
    std::int64_t m_lastKeySecond = -1;
    bool m_isSwitchingWriters = false;
    bool m_receivedVideo = false;
};
