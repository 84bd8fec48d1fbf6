/*
 * Writes the composition to a file by pulling rendered samples from a reader and pushing them into
 * a writer. compressFile chooses the settings, opens both ends and starts one thread for video
 * and, if there is sound, one for audio. Each thread runs until its samples end, marks its input
 * finished and reports to the main thread; when both have reported, the writer closes the file and
 * checkWrittenFile judges it. One PipelineRun is shared by all these steps and kept alive by their
 * captures. The completion runs only for an accepted file, while failures and progress go through
 * finish.
 */
#include "export/AudioExportCodec.h"
#include "export/ExportSettings.h"
#include "export/VideoCompositionFrameTiming.h"
#include "export/VideoExporter.h"
#include "export/VideoExporterError.h"
#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "media/Composition.h"
#include "media/DescriptorOutput.h"
#include "media/MediaAsset.h"
#include "media/PauseGate.h"
#include "media/VideoComposition.h"
#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SoftwareMetadata.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <thread>

// State of one run of the reader and writer road. The fill steps run on a video and an audio thread, each
// touching only its own counters; the done flags change on the main thread only.
struct VideoExporter::PipelineRun {
    std::shared_ptr<AssetReader> reader;
    std::shared_ptr<AssetWriter> writer;
    std::optional<MediaTime> frameDuration; // D: the rendering's frame duration
    std::optional<MediaTime> outputFrameDuration; // D2: every second rendered frame
    // Length of the composition in seconds, the measure for both the progress and the final check
    // of the written file.
    double duration = 0;
    bool hasAudio = false;
    // Set from the start when the run has no audio, so that the video alone can complete it.
    bool audioDone = false;
    bool videoDone = false;
    // Makes sure that finishWriting is started once, even if both inputs report in quick
    // succession.
    bool finishing = false;
    // Set when a fill step failed: the other one stops too, so the writer finishes what it has.
    std::atomic<bool> stopped { false };
    std::function<void()> completion;
};

namespace {

// In seconds, and inclusive: for a 100 s composition a file of 105 s passes and one of 105.1 s
// raises the question.
constexpr double pipelineDurationTolerance = 5.0;
// Value over timescale, so a tenth of a second.
const MediaTime pipelinePrimingTrim(100000000, 1000000000);

VideoExporter::ErrorPointer pipelineDocumentError(DocumentError code)
{
    return std::make_shared<DocumentFailure>(code);
}

// The media track behind the composition's first audio track, for its channels and rate.
const MediaTrack* firstAudioSourceTrack(const Composition& composition)
{
    // Looks at the first audio track only and takes the first segment that has an asset and whose
    // source track is found there, skipping empty segments. The pointer is borrowed from that
    // asset, so the composition must outlive its use; null means that no source was found.
    const auto tracks = composition.tracks(MediaTrack::Kind::Audio);
    if (tracks.empty())
        return nullptr;
    for (const auto& segment : tracks.front()->segments())
        if (segment.asset)
            if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                return source;
    return nullptr;
}


} // namespace

// Places a picture on the output grid and returns it with the time of the next slot. The duration
// is one unit of its timescale here, so the timescale is the number of pictures per second and
// index % timescale forces one key frame a second: with a step of 1/25 the pictures 0, 25, 50 are
// key frames.
std::pair<VideoExporter::RetimedPicture, MediaTime> VideoExporter::retimedSample(
    const QImage& image, const MediaTime& time, const MediaTime& duration, std::int64_t index)
{
    const bool key = duration.timescale() > 0 && index % duration.timescale() == 0;
    return { RetimedPicture { image, time, duration, key }, time + duration };
}

// Sets up a run and returns while its threads still work. basedOn selects the settings: none for
// the custom ones, "FixAngleVideo" for a repair, otherwise the name of a preset. Any step that
// fails ends the job through finish and leaves the completion uncalled.
void VideoExporter::compressFile(
    const QString& outputPath, const std::optional<QString>& basedOn, std::function<void()> completion)
{
    logInternal(className(), QStringLiteral("compressFile ") + basedOn.value_or(QStringLiteral("nil")));
    if (!hasValidRenderSize()) {
        finish(pipelineDocumentError(DocumentError::VideoFileNotValid), Status::Failed, 0);
        return;
    }
    // Captures the bare this, which is enough because it is called only before compressFile
    // returns.
    auto cannotCreate = [this] { finish(pipelineDocumentError(DocumentError::CanNotCreateFile), Status::Failed, 0); };
    auto run = std::make_shared<PipelineRun>();
    run->completion = std::move(completion);
    run->duration = m_composition->duration().seconds();
    run->reader = std::make_shared<AssetReader>(*m_composition);
    if (m_composition->tracks(MediaTrack::Kind::Video).empty()) {
        cannotCreate();
        return;
    }
    const bool hasAudioTracks = !m_composition->tracks(MediaTrack::Kind::Audio).empty();

    // Settings and frame duration by family.
    const QSize size = renderSize();
    const MediaTrack* audioTrack = firstAudioSourceTrack(*m_composition);
    VideoWriterSettings videoSettings;
    std::optional<AudioWriterSettings> audioSettings;
    if (!basedOn || *basedOn == QLatin1String("FixAngleVideo")) {
        videoSettings = ExportSettings::exportVideoSettings(size);
        // A repair keeps the sound of a job that exports it, whatever the custom settings say of audio.
        audioSettings = basedOn && effectiveExportWithAudio() ? ExportSettings::keptAudioSettings(audioTrack)
                                                              : ExportSettings::exportAudioSettings(audioTrack);
        if (!basedOn) {
            const qint64 fps
                = Preferences::getInt(PreferenceIdentifier::Export::Video::videoExportFrameRateFps, 0);
            // A rate of 0 or less counts as the setting off: the composition keeps its own timing.
            if (Preferences::getBool(PreferenceIdentifier::Export::Video::videoExportFrameRate, false) && fps > 0
                && fps <= 1000)
                run->frameDuration = MediaTime(1, int32_t(fps * 2));
        } else if (firstVideoFrameRate(*m_composition) < 25) {
            // Slow sources are written at 25 pictures per second, again half of the rendered rate.
            run->frameDuration = MediaTime(1, 50);
        } else {
            // A repair cures too few key frames: without the re-timing's forced ones, a key frame each second.
            videoSettings.maxKeyFrameInterval = std::max(1, int(std::lround(firstVideoFrameRate(*m_composition))));
        }
    } else {
        auto settings = ExportSettings::presetExportSettings(*basedOn, audioTrack, size);
        videoSettings = settings.video;
        audioSettings = settings.audio;
        if (*basedOn == QLatin1String(ExportSettings::hestavelPreset)) {
            if (!effectiveExportWithAudio())
                audioSettings.reset();
            // Rendered at 50 and written at 25 pictures per second; the other presets keep the
            // composition's timing.
            run->frameDuration = MediaTime(1, 50);
        }
    }
    if (audioSettings && audioSettings->formatID && AudioExportCodecs::writtenAsAacLc(*audioSettings->formatID))
        logInternal(className(), QStringLiteral("The low-delay AAC variants cannot be encoded here: writing AAC-LC"));
    // The reader's video output and the spacing below both come from this composition, so it must
    // be made after the frame duration has been settled.
    auto videoComposition = makeVideoComposition(run->frameDuration);
    if (!run->reader->addVideoOutput(videoComposition, videoSettings.width)) {
        cannotCreate();
        return;
    }
    // Needs both settings and tracks. Every later use of *audioSettings depends on this flag,
    // because the settings may be empty.
    run->hasAudio = audioSettings && hasAudioTracks;
    if (run->hasAudio && !run->reader->addAudioOutput(int(std::lround(audioSettings->sampleRate)))) {
        cannotCreate();
        return;
    }
    // The file is written under a temporary name: its type and title come from the target.
    const bool mpeg4 = QFileInfo(m_url).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0;
    run->writer = std::make_shared<AssetWriter>(
        outputPath, mpeg4 ? AssetWriter::FileType::Mpeg4 : AssetWriter::FileType::QuickTimeMovie);
    // Zero stands for "no re-timing" in the lines below. Otherwise it is even, either fps * 2 or
    // 50, so timescale / 2 is exact.
    const int timescale = run->frameDuration ? run->frameDuration->timescale() : 0;
    if (timescale > 0)
        run->writer->setMovieTimescale(timescale);
    run->writer->setShouldOptimizeForNetworkUse(true);
    if (m_temporary && outputPath == m_temporary->path())
        run->writer->setOutputDescriptor(DescriptorOutput::duplicate(m_temporary->descriptor()));
    if (!title)
        title = QFileInfo(m_url).completeBaseName();
    run->writer->setMetadata(softwareMetadataItems(title));
    // At 30 fps the timescale is 60, so the spacing is 1/30 and the media counts in 60ths, where
    // each picture lasts two units. Without re-timing the spacing is the composition's own, with
    // at least 600 units to the second.
    const MediaTime spacing = run->frameDuration ? MediaTime(1, timescale / 2) : videoComposition->frameDuration;
    const int mediaTimescale = timescale > 0 ? timescale : std::max(600, spacing.timescale());
    if (!run->writer->addVideoInput(videoSettings, mediaTimescale, spacing)
        || (run->hasAudio && !run->writer->addAudioInput(*audioSettings))) {
        cannotCreate();
        return;
    }
    // The writer starts first, so a reader that fails to start has to cancel it again.
    if (!run->writer->startWriting()) {
        if (auto error = run->writer->error())
            logInternal(className(), error->localizedDescription());
        cannotCreate();
        return;
    }
    if (!run->reader->startReading()) {
        run->writer->cancelWriting();
        cannotCreate();
        return;
    }
    // Published only after both ends have started; the failures above leave these members as they
    // were.
    m_assetReader = run->reader;
    m_assetWriter = run->writer;
    m_pipeline = run;
    startStuckCheck();
    // Must be set before the threads start, since the video thread reads it to choose between
    // re-timing and passing frames through.
    if (run->frameDuration)
        run->outputFrameDuration = MediaTime(1, timescale / 2);
    // The detached threads hold the exporter and the run by shared pointer, so both live until the
    // last fill step is over.
    auto self = shared_from_this();
    if (run->hasAudio)
        std::thread([self, run] { self->appendAudioSamples(run); }).detach();
    else
        run->audioDone = true;
    std::thread([self, run] { self->appendVideoSamples(run); }).detach();
}

void VideoExporter::reportPipelineProgress(const std::shared_ptr<PipelineRun>& run, const MediaTime& time)
{
    // Held between 0 and 1, as a time on the re-timed grid can pass the end; 30 s of 120 s gives
    // 0.25, and an empty composition stays at 0.
    const float progress = run->duration > 0 ? float(std::clamp(time.seconds() / run->duration, 0.0, 1.0)) : 0.0f;
    finish(nullptr, Status::Exporting, progress);
}

// Without an output frame duration each picture is passed on with its own time. With one, the
// pictures are laid on an even grid: at a step of 1/25 the frames rendered at 0, 20, 40, 60 and 80
// ms are read, skipped, read, skipped, read, and those read are written at 0, 40 and 80 ms.
void VideoExporter::appendVideoSamples(const std::shared_ptr<PipelineRun>& run)
{
    AssetWriter& writer = *run->writer;
    try {
        MediaTime time = MediaTime::zero();
        std::int64_t frameCounter = 0;
        std::int64_t appended = 0;
        while (!run->stopped && writer.status() != AssetWriter::Status::Cancelled) {
            // The gate gets the same conditions that end the loop. They are not tested again right
            // after it, so a sample may still be read, but it is appended only while the writer is
            // writing.
            m_pauseGate->pass([&] { return run->stopped || writer.status() == AssetWriter::Status::Cancelled; });
            if (run->outputFrameDuration && frameCounter % 2 == 1) {
                // Every second rendered frame is dropped unseen, so it need not be drawn.
                ++frameCounter;
                if (!run->reader->skipNextVideoSample())
                    break;
                continue;
            }
            auto sample = run->reader->copyNextVideoSample();
            // An empty sample ends the loop whatever its cause; checkWrittenFile looks at the
            // reader's status later.
            if (!sample)
                break;
            const MediaTime presentation = sample->presentationTime;
            if (!run->outputFrameDuration) {
                reportPipelineProgress(run, presentation);
                if (writer.status() == AssetWriter::Status::Writing)
                    writer.appendVideo(sample->image, presentation, false);
                continue;
            }
            const MediaTime& step = *run->outputFrameDuration;
            // The grid begins at the first picture's time, not necessarily at zero.
            if (time == MediaTime::zero())
                time = presentation;
            ++frameCounter;
            auto [picture, next] = retimedSample(sample->image, time, step, appended);
            time = next;
            reportPipelineProgress(run, time);
            if (writer.status() != AssetWriter::Status::Writing)
                continue;
            writer.appendVideo(picture.image, picture.presentationTime, picture.forceKeyFrame);
            ++appended;
            // With a step of 40 ms, slot 40 and a picture from 120 ms: it is written at 40, the
            // next slot is 80, and 120 - 80 reaches the step, so it is written at 80 too. A
            // picture is repeated once at most; a wider gap is closed by repeats of the pictures
            // that follow.
            if (presentation - time >= step) {
                // The source runs ahead of the grid: the picture is shown once more.
                auto [repeat, after] = retimedSample(sample->image, time, step, appended);
                time = after;
                reportPipelineProgress(run, time);
                writer.appendVideo(repeat.image, repeat.presentationTime, repeat.forceKeyFrame);
                ++appended;
            }
        }
    } catch (const std::exception& error) {
        fillStepFailed(run, true, QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        fillStepFailed(run, true, QString());
        return;
    }
    // The input is marked before it is reported, because the report may lead straight to
    // finishWriting.
    writer.markVideoFinished();
    inputDone(run, true);
}

void VideoExporter::appendAudioSamples(const std::shared_ptr<PipelineRun>& run)
{
    AssetWriter& writer = *run->writer;
    try {
        bool first = true;
        while (!run->stopped && writer.status() != AssetWriter::Status::Cancelled) {
            m_pauseGate->pass([&] { return run->stopped || writer.status() == AssetWriter::Status::Cancelled; });
            auto sample = run->reader->copyNextAudioSample();
            if (!sample)
                break;
            // The encoder's priming: the first buffer's start is cut.
            const MediaTime trim = first ? pipelinePrimingTrim : MediaTime::zero();
            first = false;
            if (writer.status() == AssetWriter::Status::Writing)
                writer.appendAudio(sample->samples, sample->presentationTime, trim);
        }
    } catch (const std::exception& error) {
        fillStepFailed(run, false, QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        fillStepFailed(run, false, QString());
        return;
    }
    writer.markAudioFinished();
    inputDone(run, false);
}

// Called on the thread of the fill step that threw. Unless the writer itself has failed, the job
// is not ended here: the input is closed and reported as usual, and the file goes on to
// checkWrittenFile. If a 600 s job broke off at 200 s, the difference of 400 s leads to the
// duration question there.
void VideoExporter::fillStepFailed(const std::shared_ptr<PipelineRun>& run, bool video, const QString& reason)
{
    run->stopped = true;
    if (run->writer->status() == AssetWriter::Status::Failed) {
        // The file refused data: nothing more can be written, so the job ends now. The reader stops too, so the
        // other fill step is not left waiting for samples.
        run->reader->cancelReading();
        auto error = run->writer->error();
        finish(error ? targetError(*error) : pipelineDocumentError(DocumentError::CanNotCreateFile),
            Status::Failed, 0);
    }
    if (video)
        run->writer->markVideoFinished();
    else
        run->writer->markAudioFinished();
    logInternalParts({ video ? QStringLiteral("Video") : QStringLiteral("Audio"),
                         reason.isEmpty() ? (video ? QStringLiteral("Unknown video error")
                                                   : QStringLiteral("Unknown audio error"))
                                          : reason },
        QStringLiteral("compressFile(outputURL:basedOn:completion:)"));
    const QString text = (video ? localized("Video export error", "error exporting video in video exporter")
                                : localized("Audio export error", "error exporting audio in video exporter"))
        + QStringLiteral(": ")
        + (reason.isEmpty() ? localized("Unknown reason", "something went wrong.. but we have no idea why")
                            : withTargetName(reason));
    // The alert never holds up the writer: it is shown on the main thread while the file is finished.
    runOnMain([text] {
        Functions::showAlertAsync(text, { localized("Ok", "default ok button") }, AlertStyle::critical, nullptr, {});
    });
    inputDone(run, video);
}

void VideoExporter::inputDone(const std::shared_ptr<PipelineRun>& run, bool video)
{
    // Both flags are set and tested on the main thread, so the check for "both done" needs no
    // lock.
    auto self = shared_from_this();
    runOnMain([self, run, video] {
        (video ? run->videoDone : run->audioDone) = true;
        self->finishWritingIfDone(run);
    });
}

void VideoExporter::finishWritingIfDone(const std::shared_ptr<PipelineRun>& run)
{
    // Called once per input; the first call usually returns here because the other input is still
    // running. A job that has already finished is left alone.
    if (!run->audioDone || !run->videoDone || run->finishing || m_finished)
        return;
    run->finishing = true;
    if (run->writer->status() != AssetWriter::Status::Writing) {
        // A writer that failed while draining would leave the job to the stuck check.
        if (run->writer->status() == AssetWriter::Status::Failed) {
            auto error = run->writer->error();
            finish(error ? targetError(*error) : pipelineDocumentError(DocumentError::CanNotCreateFile),
                Status::Failed, 0);
        }
        // A cancelled writer also ends here, with nothing reported.
        return;
    }
    auto self = shared_from_this();
    run->writer->finishWriting([self, run] { self->checkWrittenFile(run); });
    // Both fill steps are over by now, so nobody waits for another sample.
    run->reader->cancelReading();
}

void VideoExporter::checkWrittenFile(const std::shared_ptr<PipelineRun>& run)
{
    // A broken reader looks like the end of the samples to the fill loops, so a file can be closed
    // properly and still be cut short. That is why the reader is checked before the file.
    if (run->reader->status() == AssetReader::Status::Failed) {
        auto error = run->reader->error();
        finish(error ? targetError(*error) : pipelineDocumentError(DocumentError::CanNotCreateFile),
            Status::Failed, 0);
        return;
    }
    const QString path = run->writer->outputPath();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) {
        finish(std::make_shared<VideoExporterFailure>(VideoExporterError::FileNotFound), Status::Failed, 0);
        return;
    }
    // The checks go from cheap to costly: existence, size, then loading the file as media to learn
    // its duration.
    if (file.size() == 0) {
        finish(pipelineDocumentError(DocumentError::VideoFileNotValid), Status::Failed, 0);
        return;
    }
    auto written = MediaAsset::load(path);
    if (!written) {
        finish(pipelineDocumentError(DocumentError::VideoFileNotValid), Status::Failed, 0);
        return;
    }
    const double writtenSeconds = (*written)->duration().seconds();
    const double difference = std::abs(writtenSeconds - run->duration);
    if (difference <= pipelineDurationTolerance) {
        if (run->completion)
            run->completion();
        return;
    }
    const QString text = localized("The exported file does not have the same duration %@ as the selected video for "
                                   "export %@. We detected a difference of %@. Do you want to continue? This may "
                                   "result in a broken video file!",
        "Video exporter, export is not the same duration as the source file. args = export duration, original "
        "duration, difference in duration");
    QString message = text;
    // Each pass fills the first placeholder that is left, so the arguments must keep the order of
    // the sentence: written duration, expected duration, difference.
    for (const QString& argument : { Functions::timeString(writtenSeconds), Functions::timeString(run->duration),
             Functions::timeString(difference) })
        message.replace(message.indexOf(QStringLiteral("%@")), 2, argument);
    message += QStringLiteral("\n\n")
        + localized("If this keeps happening, please send the source video to our support team for analysis.",
            "Video exporter, note after a duration difference");
    auto self = shared_from_this();
    // Asked on the main thread without blocking the writer's thread; the check goes on from the answer.
    runOnMain([self, run, message] {
        Functions::showAlertAsync(message,
            { localized("Continue", "continue button"), localized("Cancel", "Cancel button") }, AlertStyle::critical,
            nullptr, [self, run](bool continueExport) {
                if (continueExport) {
                    if (run->completion)
                        run->completion();
                    return;
                }
                // Declining ends the job as cancelled, not failed, though it still carries the
                // duration error.
                self->finish(std::make_shared<VideoExporterFailure>(VideoExporterError::IncorrectDuration),
                    Status::Cancelled, 0);
            });
    });
}
