#pragma once

#include "media/AssetWriterSettings.h"
#include "media/MediaTime.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class AssetReader;
class AssetWriter;
class Composition;

// The length of an on-demand segment: 2 s at time scale 6000.
const MediaTime& vodSegmentDuration();

class fMP4;

// The owner of a transcoder: it stores the segments and drops the transcoder once it has ended.
class fMP4Delegate {
public:
    virtual ~fMP4Delegate() = default;
    // Every segment, the initialization segment first; on the thread that encodes.
    virtual void storeSegment(const QByteArray& data) = 0;
    // The transcoder finished, was cancelled or failed (set-up, reading, encoding or the writer); any thread.
    virtual void transcoderEnded(const fMP4& transcoder, bool failed) = 0;
};

// Re-encodes a composition into fragmented MPEG-4 segments of `vodSegmentDuration` for HLS: its video drawn frame
// by frame (H.264, or HEVC when its first video track is HEVC, at its natural size or 1280 x 720) and its sound
// mixed to stereo AAC at the rate of its first audio track (44.1 kHz without one), each opened by a forced key
// frame. Starts at once on threads of its own; reports only its end.
class fMP4 : public std::enable_shared_from_this<fMP4> {
public:
    static std::shared_ptr<fMP4> create(const std::shared_ptr<Composition>& asset, std::weak_ptr<fMP4Delegate> delegate);
    ~fMP4();
    fMP4(const fMP4&) = delete;
    fMP4& operator=(const fMP4&) = delete;

    const VideoWriterSettings& videoCompressionSettings() const { return m_videoCompressionSettings; }
    const AudioWriterSettings& audioCompressionSettings() const { return m_audioCompressionSettings; }
    // Stops reading and writing; the end is reported as usual. Any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    fMP4() = default;
    void start();
    void run();
    void pumpVideo();
    void pumpAudio();
    // The video pump's progress, which the audio pump follows (see pumpAudio).
    void videoReached(const MediaTime& time, bool ended);
    bool waitForVideo(const MediaTime& audioTime);
    // A pump's exception: logged, and both inputs end.
    void pumpFailed(const char* input, const QString& reason);
    void inputDone();
    void end(bool failed);

    std::weak_ptr<Composition> m_asset;
    std::weak_ptr<fMP4Delegate> m_delegate;
    VideoWriterSettings m_videoCompressionSettings;
    AudioWriterSettings m_audioCompressionSettings;
    bool m_hasAudioTrack = false;
    int m_mediaTimescale = 90000;
    std::shared_ptr<AssetReader> m_reader;
    std::shared_ptr<AssetWriter> m_writer;
    bool m_audio = false;
    std::atomic<int> m_openInputs { 0 };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_failed { false };
    std::atomic<bool> m_ended { false };
    std::mutex m_lock;
    std::mutex m_paceLock;
    std::condition_variable m_paced;
    MediaTime m_videoTime = MediaTime::zero();
    bool m_videoEnded = false;
};
