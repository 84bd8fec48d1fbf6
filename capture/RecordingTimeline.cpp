/*
 * Does the arithmetic of the file's clock: it finds a slot for each picture and a start and cut
 * for each block of sound, and adds up the corrections. Placing and confirming are separate steps:
 * `placePicture` and `placeSound` leave the write positions alone, and `pictureWritten` and
 * `soundWritten` move them, so a sample the encoder refused takes up no room. At the end
 * `soundTail` comes before `finish` and `totals`, because it can add silence that those two
 * report. Nothing here locks, so calls must not overlap.
 */
#include "capture/RecordingTimeline.h"

#include <algorithm>
#include <cmath>

namespace {

QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

} // namespace

RecordingTimeline::RecordingTimeline(
    MediaTime frameDuration, bool fixedRate, int soundRate, std::function<void(const QString&)> log)
    : m_frameDuration(frameDuration)
    , m_fixedRate(fixedRate)
    , m_soundRate(soundRate)
    , m_log(std::move(log))
{
}

MediaTime RecordingTimeline::slotTime(std::int64_t slot) const
{
    // Whole ticks, so no rounding builds up: with a frame of 1001/30000, slot 30 is exactly
    // 30030/30000.
    return MediaTime(slot * m_frameDuration.value(), m_frameDuration.timescale());
}

std::int64_t RecordingTimeline::slotEndingAt(double seconds) const
{
    // A hair below a whole number of frames is that number.
    return std::int64_t(std::floor(seconds / m_frameDuration.seconds() + 1e-6)) - 1;
}

std::optional<RecordingTimeline::Picture> RecordingTimeline::placePicture(double seconds)
{
    const double frame = m_frameDuration.seconds();
    // At 25 pictures a second, 0.05 s is 1.25 frames and goes to slot 1. Times before zero go to
    // slot 0.
    const std::int64_t slot = std::max<std::int64_t>(0, std::llround(seconds / frame));
    if (m_lastSlot && slot <= *m_lastSlot) {
        note(m_dropped, 1, frame, seconds);
        return std::nullopt;
    }
    Picture picture;
    picture.slot = slot;
    picture.time = slotTime(slot);
    // Judged by the slot's time, not the arrival: at 25 pictures a second 0.99 s lands in slot 25,
    // at 1.0 s, and is a key frame. The small addend keeps a quotient just under a whole second
    // from counting as the second before.
    picture.keyFrame = std::int64_t(std::floor(picture.time.seconds() + 1e-9)) > m_lastKeySecond;
    return picture;
}

std::vector<RecordingTimeline::Picture> RecordingTimeline::repeatsBefore(std::int64_t slot) const
{
    std::vector<Picture> repeats;
    if (!m_fixedRate || !m_lastSlot)
        return repeats;
    const double frame = m_frameDuration.seconds();
    // Example at 25 pictures a second: the last picture is in slot 30, the last key second is 1
    // and the next picture is for slot 90. Seconds 2 and 3 give repeats at slots 50 and 75; second
    // 4 would be slot 100, so the loop ends.
    std::int64_t second = std::max(m_lastKeySecond, std::int64_t(std::floor(slotTime(*m_lastSlot).seconds() + 1e-9)));
    for (;;) {
        ++second;
        // The first slot starting at or after the second.
        const std::int64_t first = std::int64_t(std::ceil(double(second) / frame - 1e-6));
        // A picture placed exactly on this slot opens the second itself and needs no repeat.
        if (first >= slot)
            break;
        if (first <= *m_lastSlot)
            continue;
        repeats.push_back({ first, slotTime(first), true, true });
    }
    return repeats;
}

void RecordingTimeline::pictureWritten(const Picture& picture)
{
    if (picture.repeated)
        note(m_repeated, 1, m_frameDuration.seconds(), picture.time.seconds());
    // Counts the empty slots in between, so it must run before `m_lastSlot` moves. In the example
    // of slots 30, 50, 75 and 90, the two repeats count 1 each and the holes 19, 24 and 14: 59 in
    // all, the slots between 30 and 90.
    if (m_fixedRate && m_lastSlot && picture.slot > *m_lastSlot + 1) {
        const std::int64_t held = picture.slot - *m_lastSlot - 1;
        note(m_repeated, held, double(held) * m_frameDuration.seconds(), slotTime(*m_lastSlot + 1).seconds());
    }
    m_lastSlot = picture.slot;
    // Moves only with a written picture: when a key frame is refused, the next picture placed
    // becomes one.
    if (picture.keyFrame)
        m_lastKeySecond = std::int64_t(std::floor(picture.time.seconds() + 1e-9));
}

RecordingTimeline::Sound RecordingTimeline::placeSound(double seconds, int frames, int sampleRate)
{
    Sound sound;
    const double rate = m_soundRate;
    const double target = std::max(0.0, seconds) * rate;
    // Sound from before the first picture is cut like an overlap.
    const double from = seconds * rate;
    // In frames of the output rate, positive for a hole and negative for an overlap. At 48000 with
    // sound written up to 1.0 s, a block at 1.01 s is 480 frames late, within the 960 tolerated,
    // and is laid at 48000. One at 1.5 s starts at 72000, after half a second of silence.
    const double gap = from - m_soundNext;
    // The first sound starts at its own time, as the first picture does; later ones lie end to end within the
    // tolerance, which absorbs the jitter of times taken at arrival.
    const double tolerance = m_soundPlaced ? soundTolerance * rate : 0.0;
    double start = m_soundNext;
    std::int64_t trim = 0;
    // The first sound's few milliseconds from the first picture are where it starts, not a correction.
    const bool counted = std::abs(gap) > soundTolerance * rate;
    if (gap > tolerance) {
        start = target;
        if (counted)
            note(m_silence, 0, (target - m_soundNext) / rate, m_soundNext / rate);
    } else if (gap < -tolerance) {
        // Converts the overlap to the block's own rate: 2400 frames at 48000 are 0.05 s, or 2205
        // frames at 44100. Rounding up keeps the remainder from starting under sound already
        // written; `start` stays at the end of that sound.
        trim = std::int64_t(std::ceil(-gap / rate * sampleRate));
        if (trim >= frames) {
            sound.dropped = true;
            if (counted)
                note(m_cut, 0, soundSeconds(frames, sampleRate), seconds);
            return sound;
        }
        if (counted)
            note(m_cut, 0, soundSeconds(trim, sampleRate), seconds);
    }
    sound.time = MediaTime(std::llround(start), m_soundRate);
    sound.trim = MediaTime(trim, sampleRate);
    return sound;
}

void RecordingTimeline::soundWritten(const Sound& sound, int frames, int sampleRate)
{
    // The trim's value is a count of source frames. A whole block of 1024 frames at 44100 takes
    // about 1114.56 frames at 48000, hence the double.
    const double kept = double(frames - sound.trim.value()) * m_soundRate / sampleRate;
    m_soundNext = double(sound.time.value()) + kept;
    m_soundPlaced = true;
    m_soundHandedEnd = std::max(m_soundHandedEnd, m_soundNext);
}

void RecordingTimeline::soundRefused(double seconds, int frames, int sampleRate)
{
    // `m_soundNext` stays put, so the next block finds a gap where this one was.
    m_soundRefused += soundSeconds(frames, sampleRate);
    m_soundHandedEnd = std::max(m_soundHandedEnd, (seconds + soundSeconds(frames, sampleRate)) * m_soundRate);
}

std::optional<MediaTime> RecordingTimeline::soundTail(const MediaTime& picturesEnd)
{
    // Sound still on its way at the stop is as lost as the pictures that were: both end at the stop.
    const double end = std::max(m_soundHandedEnd, picturesEnd.seconds() * m_soundRate);
    // At 48000, sound ending at 9.5 s under pictures ending at 10 s lacks 24000 frames and is
    // filled up to 480000. A shortfall of 0.02 s or less is left.
    if (m_soundHandedEnd <= 0 || end - m_soundNext <= soundTolerance * m_soundRate)
        return std::nullopt;
    note(m_silence, 0, (end - m_soundNext) / m_soundRate, m_soundNext / m_soundRate);
    m_soundNext = end;
    return MediaTime(std::llround(end), m_soundRate);
}

void RecordingTimeline::note(Episode& episode, std::int64_t count, double length, double at)
{
    if (episode.count > 0 || episode.length > 0) {
        // Measured from the end of the open episode. Its line is logged only when a later
        // adjustment or `finish` closes it, so it can appear well after the event.
        if (at - episode.to > episodeGap)
            close(episode);
    }
    if (episode.count == 0 && episode.length == 0)
        episode.from = at;
    episode.count += count;
    episode.length += length;
    // A repeat is noted before the empty slots ahead of it, so a later call may end earlier; the
    // larger end is kept.
    episode.to = std::max(episode.to, at + length);
    episode.total += count;
    episode.totalLength += length;
}

void RecordingTimeline::close(Episode& episode)
{
    if (episode.count == 0 && episode.length == 0)
        return;
    QString line = episode.what + QStringLiteral(": ");
    if (episode.counted)
        line += QString::number(episode.count) + QStringLiteral(" (") + secondsText(episode.length)
            + QStringLiteral(" s)");
    else
        line += secondsText(episode.length) + QStringLiteral(" s");
    line += QStringLiteral(" from ") + secondsText(episode.from) + QStringLiteral(" s to ") + secondsText(episode.to)
        + QStringLiteral(" s");
    if (m_log)
        m_log(line);
    // Only the open episode is cleared. `total` and `totalLength` run on for `totals`.
    episode.count = 0;
    episode.length = 0;
}

void RecordingTimeline::finish()
{
    close(m_repeated);
    close(m_dropped);
    close(m_silence);
    close(m_cut);
}

QStringList RecordingTimeline::totals(std::int64_t droppedBefore) const
{
    QStringList lines {
        QStringLiteral("Pictures repeated: %1").arg(m_repeated.total),
        QStringLiteral("Pictures dropped: %1").arg(m_dropped.total + droppedBefore),
    };
    if (m_soundRate > 0) {
        lines << QStringLiteral("Silence written: ") + secondsText(m_silence.totalLength) + QStringLiteral(" s");
        // Refused sound mostly turns up in the silence above as well, so the two lengths are not
        // to be added.
        if (m_soundRefused > 0)
            lines << QStringLiteral("Sound refused by the busy encoder, written as silence: ")
                    + secondsText(m_soundRefused) + QStringLiteral(" s");
    }
    return lines;
}
