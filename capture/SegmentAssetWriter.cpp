/*
 * Feeds live pictures and sound to one AssetWriter at a time and passes the segments it makes to a
 * delegate. Two slots take turns: `start` fills A, and `switchWriters` finishes the active writer
 * and fills the other slot from its completion. `m_mutex` guards the slots, the active marker and
 * the clock that the appends share with those completions. The delegate has a lock of its own, so
 * a segment can be delivered without taking `m_mutex`. Times are counted from the first picture
 * offered to each writer, and sound waits for that picture.
 */
#include "capture/SegmentAssetWriter.h"

#include "media/RecordingContainer.h"
#include "platform/Localized.h"

#include <cmath>

QString localizedDescription(SegmentAssetWriterError error)
{
    switch (error) {
    case SegmentAssetWriterError::UnableToSetupSegmenter:
        break;
    }
    return localized("Unable to setup the segment writer. Qorl Remote stream will no longer work.",
        "Error when the segment writer failed setup");
}

std::shared_ptr<SegmentAssetWriter> SegmentAssetWriter::create(std::weak_ptr<SegmentAssetWriterDelegate> delegate,
    VideoWriterSettings videoOutputSettings, std::optional<AudioWriterSettings> audioOutputSettings,
    std::optional<std::int32_t> timeScale)
{
    // The callbacks below hold weak_from_this, which is empty unless a shared_ptr owns the object.
    std::shared_ptr<SegmentAssetWriter> writer(new SegmentAssetWriter());
    writer->m_delegate = std::move(delegate);
    // Live parts are a second each: a key frame opens every one, and no picture waits for a later one.
    videoOutputSettings.allowFrameReordering = false;
    // `setUpWriter` makes a frame one tick of this scale long, so a scale of 30 asks for a key
    // frame at least every 30 pictures, one second. An interval the caller set is kept.
    if (!videoOutputSettings.maxKeyFrameInterval && timeScale && *timeScale > 0)
        videoOutputSettings.maxKeyFrameInterval = *timeScale;
    writer->m_videoOutputSettings = std::move(videoOutputSettings);
    writer->m_audioOutputSettings = std::move(audioOutputSettings);
    writer->m_timeScale = timeScale;
    return writer;
}

SegmentAssetWriter::Slot* SegmentAssetWriter::slot(Writers which)
{
    // Null for `none`, which callers test before use. The pointer leads into this object, so it is
    // used only while `m_mutex` is held.
    return which == Writers::A ? &m_writerA : which == Writers::B ? &m_writerB : nullptr;
}

const SegmentAssetWriter::Slot* SegmentAssetWriter::slot(Writers which) const
{
    return which == Writers::A ? &m_writerA : which == Writers::B ? &m_writerB : nullptr;
}

SegmentAssetWriter::Writers SegmentAssetWriter::activeWriter() const
{
    std::lock_guard lock(m_mutex);
    return m_activeWriter;
}

AssetWriter::Status SegmentAssetWriter::status() const
{
    std::lock_guard lock(m_mutex);
    const Slot* active = slot(m_activeWriter);
    if (!active)
        return AssetWriter::Status::Unknown;
    // `reset` empties the slots but leaves the marker, which then reads as Completed. Unknown
    // means that no slot is active, as after `finish`.
    return active->writer ? active->writer->status() : AssetWriter::Status::Completed;
}

bool SegmentAssetWriter::hasWriter(Writers which) const
{
    std::lock_guard lock(m_mutex);
    const Slot* found = slot(which);
    return found && found->writer;
}

bool SegmentAssetWriter::hasAudioInput(Writers which) const
{
    std::lock_guard lock(m_mutex);
    const Slot* found = slot(which);
    return found && found->writer && found->audio;
}

bool SegmentAssetWriter::isReadyForMoreMediaData(bool video) const
{
    std::lock_guard lock(m_mutex);
    const Slot* active = slot(m_activeWriter);
    return active && active->writer && active->writer->isReadyForMoreMediaData(video);
}

std::shared_ptr<AssetWriter> SegmentAssetWriter::setUpWriter(Writers which)
{
    // The caller holds `m_mutex`, as this reads and fills the slots. It neither starts the writer
    // nor makes it active; on failure it returns null.
    auto writer = std::make_shared<AssetWriter>(QString(), RecordingContainer::standard().segmentMuxer);
    writer->setSegmentOutput(segmentInterval(),
        [weak = weak_from_this()](AssetWriter::SegmentType type, const QByteArray& data,
            const std::optional<AssetWriter::SegmentReport>& report) {
            // The slot owns the writer and the writer owns this callback, so a strong reference
            // would be a cycle that keeps both alive. A segment that arrives after this object or
            // its delegate is gone is dropped.
            const auto self = weak.lock();
            if (!self)
                return;
            if (const auto delegate = self->delegate())
                delegate->handleSegment(*self, data, type, report);
        });
    writer->setShouldOptimizeForNetworkUse(true);
    writer->setExpectsMediaDataInRealTime(true);
    // Pictures and sound come on one clock: a gap in the sound is silence, so it stays with the pictures.
    writer->setPlacesSoundByTime(true);
    // Without a time scale, ticks are 1/90000 s and a frame is declared as 1/30 s. `appendVideo`
    // compares times with the same 90000, and the two must stay equal.
    int mediaTimescale = 90000;
    MediaTime frameDuration(1, 30);
    if (m_timeScale && *m_timeScale > 0) {
        writer->setMovieTimescale(*m_timeScale);
        mediaTimescale = *m_timeScale;
        frameDuration = MediaTime(1, *m_timeScale);
    }
    if (!writer->addVideoInput(m_videoOutputSettings, mediaTimescale, frameDuration)) {
        // With no usable new writer the active one is retired too, and the appends then find
        // nothing to write to. In a switch the old slot is already empty here, so only the marker
        // changes.
        if (Slot* active = slot(m_activeWriter)) {
            m_activeWriter = Writers::none;
            if (auto old = std::exchange(active->writer, nullptr))
                old->finishWriting({});
        }
        return nullptr;
    }
    // Sound the writer does not accept is no failure: the slot records it and `appendAudio` skips
    // the blocks while pictures go on.
    const bool audio = m_audioOutputSettings && writer->addAudioInput(*m_audioOutputSettings);
    if (Slot* stored = slot(which))
        *stored = { writer, audio };
    return writer;
}

void SegmentAssetWriter::start()
{
    bool failed = false;
    {
        std::lock_guard lock(m_mutex);
        m_firstVideoTime.reset();
        m_lastVideoTime.reset();
        m_lastKeySecond = -1;
        const auto writer = setUpWriter(Writers::A);
        failed = !writer;
        if (writer) {
            writer->startWriting();
            m_activeWriter = Writers::A;
        }
    }
    // Reported after the lock is released, so the delegate may call methods here that take it.
    if (failed) {
        if (const auto target = delegate())
            target->failSegmentWriter(*this, SegmentAssetWriterError::UnableToSetupSegmenter);
    }
}

void SegmentAssetWriter::switchWriters()
{
    std::shared_ptr<AssetWriter> finishing;
    Writers fresh = Writers::A;
    {
        std::lock_guard lock(m_mutex);
        if (m_isSwitchingWriters || m_activeWriter == Writers::none)
            return;
        // From here until `startFresh` clears the flag the appends drop their samples, and a
        // second switch does nothing. The marker stays on the old slot meanwhile, so that `finish`
        // can still set it to `none`.
        m_isSwitchingWriters = true;
        fresh = m_activeWriter == Writers::A ? Writers::B : Writers::A;
        if (const Slot* old = slot(fresh == Writers::A ? Writers::B : Writers::A))
            finishing = old->writer;
    }
    // The fresh writer starts once the old one handed over its last segment, so that its initialization segment
    // opens the next part; samples are dropped meanwhile.
    const auto startFresh = [weak = weak_from_this(), fresh] {
        const auto self = weak.lock();
        if (!self)
            return;
        bool failed = false;
        {
            std::lock_guard lock(self->m_mutex);
            *self->slot(fresh == Writers::A ? Writers::B : Writers::A) = {};
            // Finished meanwhile: nothing starts again.
            if (self->m_activeWriter == Writers::none) {
                // The flag is cleared on this path as well, or the appends would stay shut after a
                // later `start`.
                self->m_isSwitchingWriters = false;
                return;
            }
            const auto writer = self->setUpWriter(fresh);
            failed = !writer;
            if (writer) {
                writer->startWriting();
                self->m_activeWriter = fresh;
                // The fresh writer has its own zero: the next picture sets it, and sound waits for
                // that picture. The -1 makes that picture a key frame.
                self->m_receivedVideo = false;
                self->m_firstVideoTime.reset();
                self->m_lastVideoTime.reset();
                self->m_lastKeySecond = -1;
            }
            self->m_isSwitchingWriters = false;
        }
        if (failed) {
            if (const auto target = self->delegate())
                target->failSegmentWriter(*self, SegmentAssetWriterError::UnableToSetupSegmenter);
        }
    };
    // Called without `m_mutex`, because the completion takes it.
    if (finishing)
        finishing->finishWriting(startFresh);
    else
        startFresh();
}

void SegmentAssetWriter::appendVideo(
    const QImage& picture, const MediaTime& clockTime, std::shared_ptr<const AVFrame> decoded)
{
    std::lock_guard lock(m_mutex);
    if (m_isSwitchingWriters || !clockTime.isNumeric())
        return;
    // The first picture offered fixes zero for pictures and sound, even if the checks below then
    // turn it away.
    if (!m_firstVideoTime)
        m_firstVideoTime = clockTime;
    const MediaTime time = clockTime - *m_firstVideoTime;
    const Slot* active = slot(m_activeWriter);
    if (!active || !active->writer || active->writer->status() != AssetWriter::Status::Writing)
        return;
    // The encoder takes pictures only in order, at most one per tick of its time scale.
    const int timescale = m_timeScale && *m_timeScale > 0 ? *m_timeScale : 90000;
    // Both times are turned into ticks before they are compared: at a scale of 30, two pictures
    // that land on tick 3 leave only the first.
    if (m_lastVideoTime && time.ticksInTimeBase(1, timescale) <= m_lastVideoTime->ticksInTimeBase(1, timescale))
        return;
    // The first picture at or after each whole second opens a part, however few pictures the camera delivers:
    // it goes into the queue's reserve for key frames when the busy encoder's queue is full.
    const auto second = std::int64_t(std::floor(time.seconds() + 1e-9));
    // Of pictures at 0.9 s, 1.2 s and 1.4 s after a key frame at zero, only the one at 1.2 s is a
    // key frame. After a gap from 0.9 s to 3.2 s a single key frame stands for the skipped
    // seconds.
    const bool keyFrame = second > m_lastKeySecond;
    if (!keyFrame && !active->writer->isReadyForMoreMediaData(true))
        return;
    m_receivedVideo = true;
    AssetWriter& writer = *active->writer;
    // A decoded frame is preferred to the image when the caller has one.
    const bool taken = keyFrame ? (decoded ? writer.appendKeyVideo(decoded, time) : writer.appendKeyVideo(picture, time))
                                : (decoded ? writer.appendVideo(decoded, time, false) : writer.appendVideo(picture, time, false));
    // Time and second move only for a picture the writer took. After a refused key frame the next
    // picture is tried as one, so the part opens a little later instead of not at all.
    if (taken) {
        m_lastVideoTime = time;
        if (keyFrame)
            m_lastKeySecond = second;
    }
}

void SegmentAssetWriter::appendAudio(const std::vector<float>& samples, const MediaTime& clockTime, int sampleRate)
{
    std::lock_guard lock(m_mutex);
    if (m_isSwitchingWriters || !m_receivedVideo || !m_firstVideoTime || !clockTime.isNumeric())
        return;
    // The pictures' start is the sound's too; sound from before it is left out.
    const MediaTime time = clockTime - *m_firstVideoTime;
    // Judged by the block's start: one that begins 5 ms before zero is left out whole, not
    // trimmed.
    if (time < MediaTime::zero())
        return;
    const Slot* active = slot(m_activeWriter);
    // A block that meets a full queue is dropped. As the writer places sound by time, the hole
    // becomes silence and later sound keeps its place.
    if (!active || !active->writer || !active->audio || active->writer->status() != AssetWriter::Status::Writing
        || !active->writer->isReadyForMoreMediaData(false))
        return;
    active->writer->appendAudio(samples, time, MediaTime::zero(), sampleRate);
}

void SegmentAssetWriter::finish(std::function<void()> completion)
{
    std::shared_ptr<AssetWriter> finishing;
    Writers which = Writers::none;
    {
        std::lock_guard lock(m_mutex);
        if (const Slot* active = slot(m_activeWriter)) {
            which = m_activeWriter;
            finishing = active->writer;
            // Cleared under the lock before the writer finishes: later appends find no active
            // slot, and a switch still waiting for its completion starts nothing.
            m_activeWriter = Writers::none;
        }
    }
    if (!finishing) {
        // With nothing to finish, the completion runs at once, inside this call.
        if (completion)
            completion();
        return;
    }
    finishing->finishWriting([weak = weak_from_this(), which, completion = std::move(completion)] {
        // The slot holds the writer until its end is reported. The lock is released before the
        // caller's completion runs, so that may call back in here, and it runs even when this
        // object is gone.
        if (const auto self = weak.lock()) {
            std::lock_guard lock(self->m_mutex);
            *self->slot(which) = {};
        }
        if (completion)
            completion();
    });
}

void SegmentAssetWriter::reset()
{
    {
        std::lock_guard lock(m_mutex);
        // Lets go of the writers without finishing them. The marker stays, but the appends find
        // its slot empty and return.
        m_writerA = {};
        m_writerB = {};
    }
    // The first lock is released before this one is taken, so the two are not nested here.
    // Segments that come later find no delegate.
    std::lock_guard lock(m_delegateMutex);
    m_delegate.reset();
}

std::shared_ptr<SegmentAssetWriterDelegate> SegmentAssetWriter::delegate() const
{
    std::lock_guard lock(m_delegateMutex);
    // Gives a strong reference, which keeps the delegate alive for the length of the call made on
    // it, or null once it is gone or `reset` cleared it.
    return m_delegate.lock();
}
