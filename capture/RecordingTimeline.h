#pragma once

#include "media/MediaTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Where a recording's pictures and sound go in the file, given their times on the recording clock (seconds from
// the first picture). Pictures take the slot of the frame rate nearest their time: a slot with a picture already
// drops the next one, and slots left empty hold the picture before (a repeat in a player of constant rate), so
// every picture lies within half a frame of its time, whatever the source delivered or the encoder refused. The
// first picture written at or after each whole second is a key frame. Sound starts at zero like the pictures and
// is laid end to end while it stays within `soundTolerance` of its time; beyond it a gap becomes silence and an
// overlap is cut. What was dropped or inserted is logged once per episode (`log`), the totals at the end.
class RecordingTimeline {
public:
    // Adjustments closer together than this are one episode.
    static constexpr double episodeGap = 1.0;
    static constexpr double soundTolerance = 0.02;

    // `frameDuration` of the track (its time scale the track's); without a `fixedRate` the slots are the track's
    // ticks and nothing counts as repeated. `soundRate` 0 without sound.
    RecordingTimeline(MediaTime frameDuration, bool fixedRate, int soundRate, std::function<void(const QString&)> log);
    bool hasFixedRate() const { return m_fixedRate; }

    const MediaTime& frameDuration() const { return m_frameDuration; }

    struct Picture {
        std::int64_t slot = 0;
        MediaTime time;
        bool keyFrame = false;
        // The picture before, written again (counted as repeated).
        bool repeated = false;
    };
    // None: the slot is taken, the picture is dropped (and counted).
    std::optional<Picture> placePicture(double seconds);
    // Where the picture before is written again ahead of a picture placed at `slot`: a key frame at the first slot
    // of each whole second of a gap (a camera's absence), so that a player or the live feed can start anywhere in
    // it and the file's time is held by pictures, not by one long frame. None without a fixed rate.
    std::vector<Picture> repeatsBefore(std::int64_t slot) const;
    // The encoder took the picture.
    void pictureWritten(const Picture& picture);
    // The last written slot, and the slot where a picture ending the file at `seconds` starts.
    std::optional<std::int64_t> lastSlot() const { return m_lastSlot; }
    std::int64_t slotEndingAt(double seconds) const;
    MediaTime slotTime(std::int64_t slot) const;

    struct Sound {
        MediaTime time; // where the kept part starts, in the sound's output rate
        MediaTime trim; // of the block's start, in its own rate
        bool dropped = false; // all of it lies under what was written
    };
    Sound placeSound(double seconds, int frames, int sampleRate);
    void soundWritten(const Sound& sound, int frames, int sampleRate);
    // Sound the writer could not take: it becomes silence where the next sound, or the end, is placed.
    void soundRefused(double seconds, int frames, int sampleRate);
    // Where silence must run to so that the sound reaches the end of the last sound handed over, or the end of the
    // pictures where that is later; none when it does, or when no sound was handed over.
    std::optional<MediaTime> soundTail(const MediaTime& picturesEnd);

    // Logs the open episodes; the totals, for the end of the log, the pictures dropped before they reached the
    // time line (`droppedBefore`) counted with those it dropped.
    void finish();
    QStringList totals(std::int64_t droppedBefore = 0) const;

    std::int64_t picturesRepeated() const { return m_repeated.total; }
    std::int64_t picturesDropped() const { return m_dropped.total; }
    double silenceWritten() const { return m_silence.totalLength; }

private:
    struct Episode {
        QString what;
        bool counted = true; // pictures, or only a length of sound
        std::int64_t count = 0;
        double length = 0;
        double from = 0;
        double to = 0;
        std::int64_t total = 0;
        double totalLength = 0;
    };
    void note(Episode& episode, std::int64_t count, double length, double at);
    void close(Episode& episode);
    double soundSeconds(std::int64_t frames, int sampleRate) const { return double(frames) / sampleRate; }

    MediaTime m_frameDuration;
    bool m_fixedRate = true;
    int m_soundRate = 0;
    std::function<void(const QString&)> m_log;
    std::optional<std::int64_t> m_lastSlot;
    std::int64_t m_lastKeySecond = -1;
    // In frames of the output rate, fractional where the sound is resampled.
    double m_soundNext = 0;
    bool m_soundPlaced = false;
    double m_soundHandedEnd = 0;
    double m_soundRefused = 0;
    Episode m_repeated { QStringLiteral("Repeated pictures to keep the clock") };
    Episode m_dropped { QStringLiteral("Dropped pictures to keep the clock") };
    Episode m_silence { QStringLiteral("Wrote silence to keep the clock"), false };
    Episode m_cut { QStringLiteral("Cut overlapping sound to keep the clock"), false };
};
