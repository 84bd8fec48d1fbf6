// The live feed of the recording writer: its settings, the segment writer's start and stop, and the segments it
// hands back, which build the angle's part store.

#include "capture/VideoWriter.h"

#include "capture/OutputCodec.h"
#include "capture/VideoWriterError.h"
#include "capture/fMP4SegmentationData.h"

void VideoWriter::onLockQueue(std::function<void()> work)
{
    if (m_options.lockQueue)
        m_options.lockQueue(std::move(work));
    else
        work();
}

void VideoWriter::configureSegmentWriter(const LiveOutputPreset& preset)
{
    onLockQueue([self = shared_from_this(), preset] { self->configureSegmentWriterNow(preset); });
}

void VideoWriter::configureSegmentWriterNow(const LiveOutputPreset& preset)
{
    m_startSegmentWriter = true;
    if (preset.format) {
        const auto codec = preset.codec ? preset.codec : OutputCodecs::all().front();
        m_videoOutputSettingsSegmentWriter = preset.format->videoSettings(*codec);
        if (m_audioSettings) {
            m_audioOutputSettingsSegmentWriter = preset.format->audioSettings(m_audioSettings->channels);
            if (m_audioOutputSettingsSegmentWriter) {
                // The recording's rate, and no layout of the preset's own.
                m_audioOutputSettingsSegmentWriter->sampleRate = m_audioSettings->sampleRate;
                m_audioOutputSettingsSegmentWriter->channelLayout = AudioWriterSettings::ChannelLayout::unspecified;
            }
        }
    }
    if (m_segmentWriter)
        return;
    log(QStringLiteral("Setting up segment writer"));
    // Sound reaches the feed only through the recording's audio input: without one the feed has none.
    std::optional<AudioWriterSettings> audio;
    if (m_audioInputAdded && m_audioSettings)
        audio = m_audioOutputSettingsSegmentWriter ? m_audioOutputSettingsSegmentWriter : m_audioSettings;
    m_segmentWriter = SegmentAssetWriter::create(
        weak_from_this(), m_videoOutputSettingsSegmentWriter.value_or(m_videoSettings), audio, timeScale());
}

void VideoWriter::startSegmentWriterIfNeeded()
{
    if (!m_segmentWriter || m_segmentWriter->activeWriter() != SegmentAssetWriter::Writers::created)
        return;
    log(QStringLiteral("Starting segment writer"));
    m_segmentWriter->start();
}

void VideoWriter::finishSegmentWriter()
{
    onLockQueue([self = shared_from_this()] { self->finishSegmentWriterNow(); });
}

void VideoWriter::finishSegmentWriterNow(std::function<void()> stopped)
{
    const auto writer = m_segmentWriter;
    if (!writer) {
        if (stopped)
            stopped();
        return;
    }
    const auto active = writer->activeWriter();
    if ((active == SegmentAssetWriter::Writers::A || active == SegmentAssetWriter::Writers::B)
        && writer->hasWriter(active)) {
        // Held strongly: the part store must be finished even when the recording lets go of its writer first.
        writer->finish([self = shared_from_this(), writer, stopped = std::move(stopped)] {
            self->onLockQueue([self, writer, stopped] {
                self->segmentWriterStopped(writer);
                if (stopped)
                    stopped();
            });
        });
        return;
    }
    segmentWriterStopped(writer);
    if (stopped)
        stopped();
}

void VideoWriter::segmentWriterStopped(const std::shared_ptr<SegmentAssetWriter>& writer)
{
    // A feed configured again meanwhile keeps its own segment writer.
    if (writer != m_segmentWriter)
        return;
    log(QStringLiteral("Stopping segment writer"));
    writer->reset();
    m_startSegmentWriter = false;
    m_segmentWriter.reset();
    m_liveHeldTo.reset();
    // The playlist ends with the last part, which stays served: a player following live gets the whole stream.
    if (const auto store = std::exchange(m_segmentationData, nullptr)) {
        store->end();
        m_endedSegmentationData = store;
    }
}

void VideoWriter::holdLivePicture()
{
    if (!m_segmentWriter || m_lastPicture.isNull() || !m_clockStart || !m_lastVideoTime || !m_lastPictureArrival
        || m_finished)
        return;
    const double at = now();
    if (at - *m_lastPictureArrival < liveHoldAfter)
        return;
    // The seconds of the clock passed since the last picture, each opened by the picture before.
    const std::int64_t slot = m_timeline->slotEndingAt(at - *m_clockStart) + 1;
    for (const RecordingTimeline::Picture& repeat : m_timeline->repeatsBefore(slot)) {
        if (m_liveHeldTo && repeat.time <= *m_liveHeldTo)
            continue;
        m_segmentWriter->appendVideo(m_lastPicture, repeat.time, m_lastDecoded);
        m_liveHeldTo = repeat.time;
    }
}

void VideoWriter::failSegmentWriter(const SegmentAssetWriter& writer, SegmentAssetWriterError error)
{
    onLockQueue([self = shared_from_this(), source = &writer, error] {
        if (source != self->m_segmentWriter.get())
            return;
        const QString text = localizedDescription(error);
        self->liveFeedFailed(text, QStringLiteral("Segment writer: ") + text);
    });
}

void VideoWriter::handleSegment(const SegmentAssetWriter& writer, const QByteArray& data, AssetWriter::SegmentType type,
    const std::optional<AssetWriter::SegmentReport>& report)
{
    onLockQueue([self = shared_from_this(), source = &writer, data, type, report] {
        // Segments of a feed that was stopped meanwhile are no part of the current one.
        if (source == self->m_segmentWriter.get())
            self->receiveSegment(data, type, report);
    });
}

void VideoWriter::receiveSegment(
    const QByteArray& data, AssetWriter::SegmentType type, const std::optional<AssetWriter::SegmentReport>& report)
{
    const QString problem = localizedDescription(VideoWriterError::problemWithSegmentedData);
    if (m_path.isEmpty()) {
        liveFeedFailed(problem, QStringLiteral("Segment writer: No file url"));
        return;
    }
    if (type == AssetWriter::SegmentType::initialization) {
        if (m_segmentationData) {
            m_segmentationData->markDiscontinuity();
            return;
        }
        // A new feed of the same file keeps its parts in the ended one's folder.
        if (const auto ended = std::exchange(m_endedSegmentationData, nullptr))
            ended->finish();
        m_segmentationData = fMP4SegmentationData::initWithURL(data, m_path);
        if (!m_segmentationData) {
            liveFeedFailed(problem, QStringLiteral("Segment writer: Error creating fMP4SegmentationData"));
            return;
        }
        if (const auto target = m_delegate.lock())
            target->segmentationDataCreated(m_segmentationData, m_path);
        return;
    }
    if (m_segmentationData && report && !report->trackDurations.empty() && !data.isEmpty()) {
        m_segmentationData->appendSegment(data, report->trackDurations.front().seconds());
        return;
    }
    liveFeedFailed(problem, QStringLiteral("Segment writer: Error adding data to fMP4SegmentationData"));
}

void VideoWriter::liveFeedFailed(const QString& error, const QString& logLine)
{
    log(logLine);
    if (const auto target = m_delegate.lock())
        target->liveFeedFailed(error);
    finishSegmentWriterNow();
}
