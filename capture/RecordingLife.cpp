/*
 * Computes the next state of a recording from the current one, leaving the current one untouched.
 * Each transition works on a copy; those returning an optional give none when the step doesn't
 * apply, so the caller must store the result for it to take effect. A recording is armed, gets its
 * writer, is stopped, gives the writer up and is finished.
 */
#include "capture/RecordingLife.h"

#include "capture/CameraEngineDelegate.h"

#include <utility>

std::optional<RecordingLife> RecordingLife::armed(const std::optional<QString>& path) const
{
    if (isCapturing())
        return std::nullopt;
    RecordingLife next = *this;
    // A writer still here belongs to the stopped recording before: the stop's turn takes it, before any picture
    // of this one reaches the lock queue.
    next.phase = writer && phase != Phase::stopping ? Phase::recording : Phase::arming;
    // Tells recordings apart: after generation 3 is followed by 4, a late finished(3) or
    // askingClock(3) changes nothing in the new one.
    ++next.generation;
    next.file = path;
    next.writeFailed = false;
    next.clockRequested = false;
    next.audioWaitStarted = false;
    return next;
}

RecordingLife RecordingLife::withWriter(std::shared_ptr<CameraEngineRecordingWriter> newWriter) const
{
    RecordingLife next = *this;
    next.writer = std::move(newWriter);
    if (next.writer && next.phase == Phase::arming)
        next.phase = Phase::recording;
    return next;
}

std::optional<RecordingLife> RecordingLife::failing() const
{
    if (writeFailed)
        return std::nullopt;
    RecordingLife next = *this;
    // Set even when nothing is being captured; the phase then stays, so a stop under way can still
    // reach idle.
    next.writeFailed = true;
    if (isCapturing())
        next.phase = Phase::failed;
    return next;
}

std::optional<RecordingLife> RecordingLife::stopped() const
{
    if (!isCapturing())
        return std::nullopt;
    RecordingLife next = *this;
    next.phase = Phase::stopping;
    next.clockRequested = false;
    next.audioWaitStarted = false;
    return next;
}

RecordingLife RecordingLife::withoutWriter(std::shared_ptr<CameraEngineRecordingWriter>& taken) const
{
    RecordingLife next = *this;
    // Ownership passes to the caller in `taken`, though this state keeps its own reference until
    // it is replaced.
    taken = std::exchange(next.writer, nullptr);
    if (next.phase == Phase::recording)
        next.phase = Phase::arming;
    return next;
}

RecordingLife RecordingLife::finished(int ended) const
{
    RecordingLife next = *this;
    if (generation == ended && phase == Phase::stopping) {
        next.phase = Phase::idle;
        next.file.reset();
    }
    return next;
}

std::optional<RecordingLife> RecordingLife::askingClock(int of) const
{
    if (clockRequested || generation != of || phase != Phase::recording)
        return std::nullopt;
    RecordingLife next = *this;
    next.clockRequested = true;
    return next;
}

std::optional<RecordingLife> RecordingLife::awaitingSound() const
{
    if (audioWaitStarted || !needsWriter())
        return std::nullopt;
    RecordingLife next = *this;
    // Lets the wait start once; soundWaitOver(), a stop or a new arming clears it.
    next.audioWaitStarted = true;
    return next;
}

RecordingLife RecordingLife::soundWaitOver() const
{
    RecordingLife next = *this;
    next.audioWaitStarted = false;
    return next;
}
