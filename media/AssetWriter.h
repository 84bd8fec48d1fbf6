#pragma once

#include "media/AssetWriterSettings.h"
#include "media/ExportSession.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "media/RecordingContainer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

struct AVFrame;
struct ExportOutput;

// Refused data while appending: the encoder or the file would not take it. After an encoder's refusal the writer
// keeps what it has, so it can still finish the file; after the file's, the writer has failed.
class AssetWriterAppendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a movie from pictures and sound handed to it: a video input and an optional audio input configured by
// their settings (H.264 or HEVC; AAC of 1 to 8 channels), encoded as they are appended. Configure on one thread,
// then append video and audio, each from one thread (the two may differ); an append returns once the encoder took
// the data, or, in real time, once the data is queued for the writer's own encoding thread.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
public:
    enum class Status { Unknown, Writing, Completed, Failed, Cancelled };
    using FileType = ExportSession::FileType;

    AssetWriter(QString path, FileType fileType);
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    const QString& outputPath() const { return m_path; }
    // The file at the output path, opened by the caller: the movie goes into it, the name is never opened.
    void setOutputDescriptor(std::shared_ptr<DescriptorOutput> output) { m_outputDescriptor = std::move(output); }
    // The movie's own time scale; 0 leaves it to the muxer.
    void setMovieTimescale(int timescale) { m_movieTimescale = timescale; }
    void setShouldOptimizeForNetworkUse(bool optimize) { m_optimizeForNetworkUse = optimize; }
    void setMetadata(std::vector<ExportSession::MetadataItem> items) { m_metadata = std::move(items); }
    // Writes the movie as fragments of about this length, opening the muxer with `options` (a container's), so
    // that the file stays readable up to its last whole fragment when the writer never finishes it. Invalid: one
    // movie header.
    void setMovieFragments(const MediaTime& interval, MuxerOptions options)
    {
        m_fragmentInterval = interval;
        m_fragmentOptions = std::move(options);
    }
    // A live source: appends queue their data for an encoding thread and never wait; an input whose queue is full
    // is not ready (`isReadyForMoreMediaData`) and refuses the data. Encoding failures then fail the writer.
    void setExpectsMediaDataInRealTime(bool realTime) { m_realTime = realTime; }
    // False while the input's real-time queue is full, or when the writer is not writing.
    bool isReadyForMoreMediaData(bool video) const;

    // Segment output (AssetWriterSegments.cpp): no file; a fragmented MPEG-4 movie handed to a handler as an
    // initialization segment (its header, at `startWriting`) and then media segments of about `interval`, each
    // opened by a key frame forced at every multiple of the interval. The handler runs on the thread that
    // encodes (the real-time thread, or the finishing one for the last segment). Set before `startWriting`.
    enum class SegmentType { initialization, separable };
    // The duration of each track of a media segment, video first.
    struct SegmentReport {
        std::vector<MediaTime> trackDurations;
    };
    using SegmentHandler
        = std::function<void(SegmentType type, const QByteArray& data, const std::optional<SegmentReport>& report)>;
    void setSegmentOutput(const MediaTime& interval, SegmentHandler handler);

    // `mediaTimescale` is the track's time scale; `frameDuration` the expected spacing of the pictures, for the
    // encoder's rate control. False for an unknown codec, a size of 0 or less, or a second input.
    bool canAddVideoInput(const VideoWriterSettings& settings) const;
    bool addVideoInput(const VideoWriterSettings& settings, int mediaTimescale, const MediaTime& frameDuration);
    // False without a format the writer can encode, or for a second input.
    bool canAddAudioInput(const AudioWriterSettings& settings) const;
    bool addAudioInput(const AudioWriterSettings& settings);

    // Opens the encoders and the file; false (with the error) when one cannot be.
    bool startWriting();

    // Throw AssetWriterAppendError when the data is refused; false when the writer is not writing.
    bool appendVideo(const QImage& picture, const MediaTime& presentationTime, bool forceKeyFrame);
    // The same for a decoded picture (a decoder's frame, shared: it is read, never changed), converted to the
    // encoder's form without a detour through 32-bit pixels.
    bool appendVideo(std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime, bool forceKeyFrame);
    // The picture that ends a real-time recording: taken even when the queue is full (one beyond its depth), since
    // the file is finished behind it anyway. Refused only when not writing.
    bool appendLastVideo(const QImage& picture, const MediaTime& presentationTime, bool forceKeyFrame = false);
    bool appendLastVideo(
        std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime, bool forceKeyFrame = false);
    // A key frame that a second of a real-time recording needs (its first picture, or the picture before written
    // again at its first slot): where the queue is full it waits in a small reserve beyond the queue's depth, so
    // that a busy encoder does not leave a second without a key frame. Refused when the reserve is full too, or
    // when not writing.
    bool appendKeyVideo(const QImage& picture, const MediaTime& presentationTime);
    bool appendKeyVideo(std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime);
    // Interleaved float samples of the input's channels; `trimAtStart` of the buffer's beginning is dropped. At a
    // `sampleRate` other than the input's (0: the input's) the sound is resampled to the input's rate.
    bool appendAudio(const std::vector<float>& samples, const MediaTime& presentationTime,
        const MediaTime& trimAtStart = MediaTime::zero(), int sampleRate = 0);
    // Silence from the end of the sound so far up to `end`, the sound that ends a real-time recording: taken even
    // when the queue is full. Only where sound is placed by its time.
    bool appendLastAudio(const MediaTime& end);
    // Sound goes where its presentation time says: a gap after what was appended becomes silence, an overlap is
    // cut from the new sound's start. Otherwise only the first time counts and the rest is laid end to end.
    void setPlacesSoundByTime(bool byTime) { m_soundByTime = byTime; }
    void markVideoFinished();
    void markAudioFinished();

    // Drains the encoders and closes the file on a thread of its own, which then runs `completion`.
    void finishWriting(std::function<void()> completion);
    // Stops writing and removes the file.
    void cancelWriting();

    Status status() const { return m_status.load(); }
    std::optional<MediaError> error() const;

    // The encoder refuses the picture appended after `pictures` were taken; -1 never.
    static void setVideoFailureAfterForTesting(int pictures);
    // While held, every writer's video encoder waits before each picture: a busy machine's encoder, whose
    // real-time queue fills and refuses pictures.
    static void holdVideoEncodingForTesting(bool hold);
    // Whether a picture waits at that hold (its writer's queue then takes nothing more from it).
    static bool videoEncodingWaitsForTesting();
    // While set, the real-time video input of every writer that writes a file refuses the pictures for which it
    // answers true, as a busy encoder's full queue does: `appendVideo` returns false. Pictures are numbered from 0
    // in the order they are offered to that writer; an empty function turns it off.
    static void setRefusalPatternForTesting(std::function<bool(std::int64_t pictureIndex)> refuse);
    // The same for the key frames a full queue would take into its reserve (`appendKeyVideo`), numbered from 0 in
    // the order they are offered: refused as when the reserve is full too.
    static void setKeyRefusalPatternForTesting(std::function<bool(std::int64_t keyIndex)> refuse);

private:
    struct Input;
    struct RealTimeQueue;
    // Either the picture or, when it is set, the decoded one.
    void encodeVideo(const QImage& picture, const std::shared_ptr<const AVFrame>& decoded,
        const MediaTime& presentationTime, bool forceKeyFrame);
    void encodeAudio(const std::vector<float>& samples, const MediaTime& presentationTime, const MediaTime& trimAtStart,
        int sampleRate);
    // An append's encoding; what it refuses fails the writer.
    void encodeOrFail(const std::function<void()>& work);
    // Where a real-time append may go when the queue is full: nowhere, into the key frames' reserve, or beyond.
    enum class Admission { queue, keyReserve, beyondDepth };
    // Runs `work` on the real-time thread while the writer still writes (encodeOrFail); false when the input's queue
    // is full. A picture holds `bytes` while it waits (0: a 32-bit picture of the movie's size); a sound lasts
    // `soundSeconds`: the audio queue holds a few seconds of sound, however its blocks are cut.
    bool enqueue(bool video, std::function<void()> work, Admission admission = Admission::queue, qsizetype bytes = 0,
        double soundSeconds = 0);
    bool appendVideoQueued(const QImage& picture, std::shared_ptr<const AVFrame> decoded,
        const MediaTime& presentationTime, bool forceKeyFrame, Admission admission);
    // The same for a decoded picture, which must be there.
    bool appendDecodedQueued(std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime,
        bool forceKeyFrame, Admission admission);
    // Lets the real-time thread run (or, `discard`, drop) what is queued, and joins it.
    void stopRealTimeQueue(bool discard);
    void fail(MediaError error);
    void failOnWriteError(const MediaError& error);
    bool isWriting() const { return m_status == Status::Writing; }
    void drain(Input& input);
    void writeAudioFrames(bool flushAll);
    // Encodes `frame` (null: the end) and writes what the encoder gives back, to the file or to segments.
    std::optional<MediaError> sendAndWrite(Input& input, AVFrame* frame);
    struct SegmentSink;
    bool openSegmentOutput();
    std::optional<MediaError> writeSegmented(Input& input, AVFrame* frame);
    // With the mux lock held: ends the open fragment and hands it over as a media segment.
    void cutSegment();
    void finishSegments();
    void deliverInitializationSegment();
    // Whether the picture at `pts` (video ticks) opens the next interval; it is then made a key frame.
    bool segmentStartsAt(int64_t pts);

    QString m_path;
    std::shared_ptr<DescriptorOutput> m_outputDescriptor;
    FileType m_fileType;
    int m_movieTimescale = 0;
    bool m_optimizeForNetworkUse = false;
    bool m_realTime = false;
    bool m_soundByTime = false;
    MediaTime m_fragmentInterval;
    MuxerOptions m_fragmentOptions;
    std::vector<ExportSession::MetadataItem> m_metadata;
    std::unique_ptr<ExportOutput> m_output;
    std::unique_ptr<Input> m_video;
    std::unique_ptr<Input> m_audio;
    std::unique_ptr<RealTimeQueue> m_queue;
    std::unique_ptr<SegmentSink> m_segments;
    std::atomic<std::int64_t> m_offeredPictures { 0 };
    std::atomic<std::int64_t> m_offeredKeys { 0 };
    std::mutex m_muxMutex;
    std::atomic<Status> m_status { Status::Unknown };
    mutable std::mutex m_errorMutex;
    std::optional<MediaError> m_error;
};
