#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "media/MediaTrack.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Composition;
class DescriptorOutput;
class PauseGate;
struct VideoComposition;

// Writes a composition into one movie file with a named preset. The pass-through preset copies the segments'
// packets as they are, their timestamps moved to the composition's time line; every other preset decodes the
// segments, has the video composition's compositor draw each output frame at its frame duration, and encodes the
// pictures with that preset's encoder and size, and the audio tracks mixed to stereo AAC.
//
// The session keeps a snapshot of the composition taken at creation, so the model may change meanwhile. It is
// configured on one thread before the export starts; status, progress and error may be read from any thread.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
public:
    // The numbers are the ones every end report carries.
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };
    enum class FileType { QuickTimeMovie, Mpeg4 };
    struct MetadataItem {
        enum class Key { Title, Description, Software };
        Key key;
        QString value;
    };
    // Volume by composition audio track; a track not named plays at 1.
    struct AudioMix {
        std::map<std::int32_t, float> volumes;
    };

    static constexpr const char* presetPassthrough = "ExportPresetPassthrough";
    static constexpr const char* presetHEVC3840x2160 = "ExportPresetHEVC3840x2160";
    static constexpr const char* presetHEVC1920x1080 = "ExportPresetHEVC1920x1080";
    static constexpr const char* preset1920x1080 = "ExportPreset1920x1080";
    static constexpr const char* preset1280x720 = "ExportPreset1280x720";
    static constexpr const char* presetHighestQuality = "ExportPresetHighestQuality";
    static constexpr const char* presetHEVCHighestQuality = "ExportPresetHEVCHighestQuality";
    static constexpr const char* presetMediumQuality = "ExportPresetMediumQuality";
    static constexpr const char* presetLowQuality = "ExportPresetLowQuality";
    static bool isKnownPreset(const QString& preset);

    // Null for an unknown preset or a composition without media.
    static std::shared_ptr<ExportSession> create(const Composition& composition, const QString& preset);
    ~ExportSession();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    const QString& preset() const { return m_preset; }
    void setOutputPath(const QString& path) { m_outputPath = path; }
    const QString& outputPath() const { return m_outputPath; }
    // The file at the output path, opened by the caller: the movie goes into it, the name is never opened.
    void setOutputDescriptor(std::shared_ptr<DescriptorOutput> output) { m_outputDescriptor = std::move(output); }
    void setOutputFileType(FileType type) { m_fileType = type; }
    FileType outputFileType() const { return m_fileType; }
    // Without one, the first video track is scaled to the render size.
    void setVideoComposition(std::shared_ptr<const VideoComposition> composition);
    void setAudioMix(AudioMix mix) { m_audioMix = std::move(mix); }
    // The index goes before the media, so a player can start before the whole file arrived.
    void setShouldOptimizeForNetworkUse(bool optimize) { m_optimizeForNetworkUse = optimize; }
    void setMetadata(std::vector<MetadataItem> items) { m_metadata = std::move(items); }
    // While the gate is paused the export waits between two pictures (or packets); a cancel still ends it.
    void setPauseGate(std::shared_ptr<PauseGate> gate) { m_pauseGate = std::move(gate); }

    // Runs on a thread of its own; `completion` runs there once the session ended (completed, failed or
    // cancelled). A second call does nothing. A failed or cancelled export leaves no file behind.
    void exportAsynchronously(std::function<void()> completion);
    void cancelExport();

    Status status() const { return m_status.load(); }
    // 0 to 1.
    float progress() const { return m_progress.load(); }
    // Seconds by which a copy's file starts before what it was asked for: the key-frame lead-ins of its segments,
    // summed. Zero for a re-encode and before the copy begins.
    double keyFrameLeadIn() const { return m_keyFrameLeadIn.load(); }
    std::optional<MediaError> error() const;

    // The picture size the preset writes for a render size: fitted inside the preset's size, never enlarged, even
    // sides (4:2:0 pictures); the pass-through preset keeps the size.
    static QSize outputSize(const QString& preset, const QSize& renderSize);

    // The next export fails as an encoder failure would, before it writes anything.
    static void failNextExportForTesting();

    struct Track {
        std::int32_t trackID = 0;
        MediaTrack::Kind kind = MediaTrack::Kind::Video;
        std::vector<CompositionSegment> segments;
        bool hasMedia() const;
    };

private:
    ExportSession() = default;
    void run();
    std::optional<MediaError> remux();
    std::optional<MediaError> transcode();
    void fail(MediaError error);
    bool isCancelled() const { return m_cancelled.load(); }
    void passPauseGate();

    QString m_preset;
    std::vector<Track> m_tracks;
    MediaTime m_duration = MediaTime::zero();
    QSize m_naturalSize;
    QString m_outputPath;
    std::shared_ptr<DescriptorOutput> m_outputDescriptor;
    FileType m_fileType = FileType::QuickTimeMovie;
    std::shared_ptr<const VideoComposition> m_videoComposition;
    AudioMix m_audioMix;
    bool m_optimizeForNetworkUse = false;
    std::vector<MetadataItem> m_metadata;
    std::shared_ptr<PauseGate> m_pauseGate;

    std::atomic<Status> m_status { Status::Unknown };
    std::atomic<float> m_progress { 0 };
    std::atomic<double> m_keyFrameLeadIn { 0 };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_started { false };
    mutable std::mutex m_errorMutex;
    std::optional<MediaError> m_error;
    std::function<void()> m_completion;
};
