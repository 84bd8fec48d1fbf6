#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Composition;
class CompositionAudioMixer;
class CompositionVideoRenderer;
struct VideoComposition;

// Reads a composition frame by frame: its video tracks drawn through a video composition at the composition's
// frame duration (32-bit ARGB pictures), and its audio tracks mixed into interleaved stereo float PCM. Keeps a
// snapshot of the composition's tracks, so the model may change meanwhile. The two outputs may be read on two
// threads at once, each on one.
class AssetReader {
public:
    enum class Status { Unknown, Reading, Completed, Failed, Cancelled };

    struct VideoSample {
        QImage image;
        MediaTime presentationTime;
    };
    struct AudioSample {
        std::vector<float> samples; // interleaved stereo
        int sampleRate = 0;
        MediaTime presentationTime;
        int frameCount() const { return int(samples.size() / 2); }
    };

    explicit AssetReader(const Composition& composition);
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    // False without video tracks or a render size, or once reading started.
    bool addVideoOutput(std::shared_ptr<const VideoComposition> videoComposition, int outputWidth);
    // False without audio tracks, with a rate of 0 or less, or once reading started.
    bool addAudioOutput(int sampleRate);
    bool startReading();
    void cancelReading();

    // Nothing when the output has ended, failed or is not there.
    std::optional<VideoSample> copyNextVideoSample();
    std::optional<AudioSample> copyNextAudioSample();
    // Passes over the next picture without drawing it; false when the output has ended.
    bool skipNextVideoSample();

    Status status() const { return m_status.load(); }
    std::optional<MediaError> error() const;
    MediaTime duration() const { return m_duration; }

private:
    void fail(MediaError error);
    void outputEnded();
    void endVideo();

    struct Track {
        std::int32_t trackID = 0;
        std::vector<CompositionSegment> segments;
    };
    std::vector<Track> m_videoTracks;
    std::vector<Track> m_audioTracks;
    MediaTime m_duration = MediaTime::zero();
    // Where the last media of each kind ends: an empty tail gives no samples.
    MediaTime m_videoEnd = MediaTime::zero();
    MediaTime m_audioEnd = MediaTime::zero();

    std::shared_ptr<const VideoComposition> m_videoComposition;
    int m_outputWidth = 0;
    std::unique_ptr<CompositionVideoRenderer> m_renderer;
    MediaTime m_frameDuration = MediaTime(1, 25);
    int64_t m_frameIndex = 0;
    bool m_videoEnded = true;

    int m_sampleRate = 0;
    std::unique_ptr<CompositionAudioMixer> m_mixer;
    int64_t m_audioFrames = 0;
    int64_t m_audioTotal = 0;
    bool m_audioEnded = true;

    std::atomic<Status> m_status { Status::Unknown };
    std::atomic<int> m_openOutputs { 0 };
    mutable std::mutex m_errorMutex;
    std::optional<MediaError> m_error;
};
