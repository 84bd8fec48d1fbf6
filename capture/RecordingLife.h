#pragma once

#include <QString>

#include <memory>
#include <optional>

class CameraEngineRecordingWriter;

// One engine's recording as one value: the delivering thread, the lock queue and the main thread each decide a
// picture, a block of sound or a command from one snapshot of it. Each change is a new value made from the last;
// `CameraRecorder` alone makes them.
struct RecordingLife {
    enum class Phase {
        idle,
        // A file is named and waits for its writer, made with the first picture (or sound when it has sound).
        arming,
        recording,
        // Asked to stop: what came before the stop is still written, then the writer finishes.
        stopping,
        // The writer failed while recording: nothing more is written until the next recording.
        failed,
    };

    Phase phase = Phase::idle;
    // Counts the recordings, so that what an earlier one left running (its wait for sound, its clock, its end)
    // does nothing to the next.
    int generation = 0;
    // The file of the recording, kept until its writer finished it.
    std::optional<QString> file;
    std::shared_ptr<CameraEngineRecordingWriter> writer;
    // The writer of this recording failed (the phase is failed, or stopping or idle after it).
    bool writeFailed = false;
    // The first written picture asked the main thread to start the recording clock.
    bool clockRequested = false;
    // The first picture started the wait for the first sound.
    bool audioWaitStarted = false;

    bool isCapturing() const { return phase == Phase::arming || phase == Phase::recording || phase == Phase::failed; }
    // Whether the sources hand the lock queue their pictures and sound.
    bool takesSamples() const { return file.has_value() && !writeFailed; }
    // Whether a sample on the lock queue makes the writer.
    bool needsWriter() const
    {
        return (phase == Phase::arming || phase == Phase::recording) && !writer && !writeFailed;
    }
    // Pictures that arrived before the stop are written: the writer leaves with the stop's turn on the lock queue.
    bool writesPictures() const { return writer && !writeFailed; }
    bool writesSound() const { return writer && !writeFailed && (phase == Phase::arming || phase == Phase::recording); }

    // The changes; each answers none when it does not apply to this life.
    // A new recording into `path` (none for a recording without video); none while one is captured.
    std::optional<RecordingLife> armed(const std::optional<QString>& path) const;
    // The writer made (or set) for the recording.
    RecordingLife withWriter(std::shared_ptr<CameraEngineRecordingWriter> newWriter) const;
    // The writer failed; none when it had already.
    std::optional<RecordingLife> failing() const;
    // The stop asked for; none when nothing is captured.
    std::optional<RecordingLife> stopped() const;
    // The stop's turn on the lock queue takes the writer out (into `taken`): a recording armed since gets its own.
    RecordingLife withoutWriter(std::shared_ptr<CameraEngineRecordingWriter>& taken) const;
    // The writer of recording `ended` finished its file; a recording armed since keeps its own.
    RecordingLife finished(int ended) const;
    // The first written picture of recording `of` asks for the clock; none when it was asked already.
    std::optional<RecordingLife> askingClock(int of) const;
    std::optional<RecordingLife> awaitingSound() const;
    RecordingLife soundWaitOver() const;
};
