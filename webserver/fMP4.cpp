/*
 * Turns a composition into HLS segments on background threads. `create` settles codecs, size,
 * rates and time scale from the first tracks, then `start` launches `run`, which sets up one
 * reader and one writer and feeds the pictures itself, while the sound gets a second thread. The
 * sound waits on `m_paced` so that it stays close to the pictures. The last pump to finish closes
 * the writer in `inputDone`, and the outcome reaches the delegate through `end`, at most once.
 * Segments go to the delegate straight from the writer's callback.
 */
#include "webserver/fMP4.h"

#include "export/VideoCompositionFrameTiming.h"
#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/RecordingContainer.h"
#include "media/TransformCompositionInstruction.h"
#include "media/TransformVideoCompositor.h"
#include "media/VideoComposition.h"
#include "services/Logging.h"
#include "video/VideoInformation.h"

#include <cmath>
#include <thread>

namespace {

// How far the sound may run ahead of the pictures: enough that a segment's sound is written before the key frame
// that closes it, little enough that the sound neither takes the pictures' processor time before the first segment
// nor lands segments ahead of its pictures.
const MediaTime audioLead(1, 2);

// The four characters packed with the first in the highest byte: 0x61616320. The trailing space is
// part of the code.
constexpr std::uint32_t aacFormat = (std::uint32_t('a') << 24) | (std::uint32_t('a') << 16) | (std::uint32_t('c') << 8) | ' ';

// The media track behind a composition track's first segment with media.
const MediaTrack* transcodedSourceTrack(const CompositionTrack& track)
{
    // Gaps carry no asset and are passed over, as is a segment whose asset lacks the named track.
    for (const auto& segment : track.segments())
        if (segment.asset)
            if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                return source;
    return nullptr;
}

// The composition's first video track filling `size`, at the frame rate of that track.
std::shared_ptr<VideoComposition> transcodedPictures(const Composition& composition, const CompositionTrack& track, QSize size)
{
    auto pictures = std::make_shared<VideoComposition>();
    pictures->renderSize = size;
    pictures->instructions = { TransformCompositionInstruction::scalingSegments(
        TimeRange(MediaTime::zero(), composition.duration()), track.trackID(), track.segments(), size) };
    pictures->makeCompositor = [] { return std::make_shared<TransformVideoCompositor>(); };
    applyFrameTiming(&composition, MediaTime::invalid(), true, *pictures);
    return pictures;
}

} // namespace

const MediaTime& vodSegmentDuration()
{
    static const MediaTime duration(12000, 6000);
    return duration;
}

// The settings are complete before `start`, so the threads read them without a lock. `start` calls
// `shared_from_this`, which needs the shared pointer made here to exist already.
std::shared_ptr<fMP4> fMP4::create(const std::shared_ptr<Composition>& asset, std::weak_ptr<fMP4Delegate> delegate)
{
    std::shared_ptr<fMP4> transcoder(new fMP4());
    transcoder->m_asset = asset;
    transcoder->m_delegate = std::move(delegate);
    VideoWriterSettings& video = transcoder->m_videoCompressionSettings;
    video.codec = QStringLiteral("avc1");
    // 1280 x 720 stays when there is no video track or the natural size is empty.
    video.width = 1280;
    video.height = 720;
    AudioWriterSettings& audio = transcoder->m_audioCompressionSettings;
    audio.formatID = aacFormat;
    audio.sampleRate = 44100;
    // The reader mixes every source to stereo.
    audio.channels = 2;
    if (asset) {
        const auto videoTracks = asset->tracks(MediaTrack::Kind::Video);
        if (!videoTracks.empty()) {
            if (formatDescriptionText(*videoTracks.front()) == QLatin1String("vide/hvc1"))
                video.codec = QStringLiteral("hvc1");
            if (!asset->naturalSize().isEmpty()) {
                video.width = asset->naturalSize().width();
                video.height = asset->naturalSize().height();
            }
            // Only a time base of the form 1/n with n of at least 600 is taken over: 1/24000 gives
            // 24000, while 1/25 and 1001/24000 keep the default of 90000.
            if (const MediaTrack* source = transcodedSourceTrack(*videoTracks.front()))
                if (source->timeBaseNumerator == 1 && source->timeBaseDenominator >= 600)
                    transcoder->m_mediaTimescale = source->timeBaseDenominator;
        }
        const auto audioTracks = asset->tracks(MediaTrack::Kind::Audio);
        if (!audioTracks.empty()) {
            transcoder->m_hasAudioTrack = true;
            if (const MediaTrack* source = transcodedSourceTrack(*audioTracks.front()))
                if (source->sampleRate > 0)
                    audio.sampleRate = source->sampleRate;
        }
    }
    transcoder->start();
    return transcoder;
}

fMP4::~fMP4() = default;

// The thread holds a reference to the transcoder, so it outlives an owner that drops it early.
void fMP4::start()
{
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void fMP4::run()
{
    // `m_asset` is weak; this reference keeps the composition alive through the whole set-up and
    // the video pump. A composition already gone ends as a failure, unless the transcoding was
    // cancelled.
    const auto asset = m_asset.lock();
    const auto videoTracks = asset ? asset->tracks(MediaTrack::Kind::Video) : std::vector<std::shared_ptr<CompositionTrack>> {};
    if (!asset || videoTracks.empty() || m_cancelled) {
        end(!m_cancelled);
        return;
    }
    {
        // A cancel from another thread stops the reader it finds.
        std::lock_guard lock(m_lock);
        // Checked again under the lock that `cancel` takes: either the flag is seen here, or
        // `cancel` finds the reader and stops it.
        if (m_cancelled) {
            end(false);
            return;
        }
        m_reader = std::make_shared<AssetReader>(*asset);
    }
    const QSize size(m_videoCompressionSettings.width, m_videoCompressionSettings.height);
    const auto pictures = transcodedPictures(*asset, *videoTracks.front(), size);
    if (!m_reader->addVideoOutput(pictures, size.width())) {
        end(true);
        return;
    }
    m_writer = std::make_shared<AssetWriter>(QString(), RecordingContainer::standard().segmentMuxer);
    // The callback holds the delegate weakly and the transcoder not at all, so the writer keeps
    // neither alive. Segments that arrive after the delegate is gone are dropped.
    m_writer->setSegmentOutput(vodSegmentDuration(),
        [weak = m_delegate](AssetWriter::SegmentType, const QByteArray& data, const std::optional<AssetWriter::SegmentReport>&) {
            if (const auto delegate = weak.lock())
                delegate->storeSegment(data);
        });
    m_writer->setShouldOptimizeForNetworkUse(true);
    if (!m_writer->addVideoInput(m_videoCompressionSettings, m_mediaTimescale, pictures->frameDuration)) {
        end(true);
        return;
    }
    // Without a way to read or write the sound, the stream goes without it.
    m_audio = m_hasAudioTrack && m_reader->addAudioOutput(int(std::lround(m_audioCompressionSettings.sampleRate)))
        && m_writer->addAudioInput(m_audioCompressionSettings);
    if (!m_reader->startReading()) {
        end(true);
        return;
    }
    if (!m_writer->startWriting()) {
        if (const auto error = m_writer->error())
            logInternalParts({ QStringLiteral("fMP4") }, error->localizedDescription());
        m_reader->cancelReading();
        end(true);
        return;
    }
    // Set before either pump runs: a count raised later could let the first pump to finish close
    // the writer while the other still appends.
    m_openInputs = m_audio ? 2 : 1;
    if (m_audio)
        std::thread([self = shared_from_this()] { self->pumpAudio(); }).detach();
    pumpVideo();
}

void fMP4::pumpVideo()
{
    try {
        while (!m_cancelled && m_writer->status() == AssetWriter::Status::Writing) {
            auto sample = m_reader->copyNextVideoSample();
            // No sample means the reader has nothing more to give, for whatever reason;
            // `inputDone` looks at its status to tell a failure from the end.
            if (!sample)
                break;
            m_writer->appendVideo(sample->image, sample->presentationTime, false);
            videoReached(sample->presentationTime, false);
        }
        m_writer->markVideoFinished();
    } catch (const std::exception& error) {
        pumpFailed("videoInput", QString::fromUtf8(error.what()));
    }
    // Reached after an exception too. Without it the sound pump could wait forever for a picture
    // that never comes.
    videoReached(MediaTime::zero(), true);
    inputDone();
}

void fMP4::pumpAudio()
{
    try {
        while (!m_cancelled && m_writer->status() == AssetWriter::Status::Writing) {
            auto sample = m_reader->copyNextAudioSample();
            if (!sample)
                break;
            // The sample is held here until the pictures catch up. A refusal still leads to
            // `markAudioFinished` and `inputDone`, so the count reaches zero.
            if (!waitForVideo(sample->presentationTime))
                break;
            m_writer->appendAudio(sample->samples, sample->presentationTime, MediaTime::zero(), sample->sampleRate);
        }
        m_writer->markAudioFinished();
    } catch (const std::exception& error) {
        pumpFailed("audioInput", QString::fromUtf8(error.what()));
    }
    inputDone();
}

// The state changes under `m_paceLock`, so the waiting pump cannot miss a change between testing
// its condition and going to sleep.
void fMP4::videoReached(const MediaTime& time, bool ended)
{
    {
        std::lock_guard lock(m_paceLock);
        if (ended)
            m_videoEnded = true;
        else
            m_videoTime = time;
    }
    m_paced.notify_all();
}

// Whether the sound at `audioTime` may be written: once the pictures came within `audioLead` of it or ended;
// false when the transcoding stops meanwhile.
bool fMP4::waitForVideo(const MediaTime& audioTime)
{
    std::unique_lock lock(m_paceLock);
    // At the start `m_videoTime` is 0, so sound before 0.5 s passes at once. A sample at exactly
    // 0.5 s waits for a picture later than 0, such as one at 0.04 s, which moves the limit to 0.54
    // s.
    m_paced.wait(lock, [&] { return m_videoEnded || m_cancelled || m_failed || audioTime < m_videoTime + audioLead; });
    // True also when the pictures have ended, so that sound longer than the pictures is written to
    // its end.
    return !m_cancelled && !m_failed;
}

void fMP4::pumpFailed(const char* input, const QString& reason)
{
    logInternalParts({ QStringLiteral("fMP4"), QString::fromLatin1(input) }, reason);
    {
        std::lock_guard lock(m_paceLock);
        m_failed = true;
    }
    m_paced.notify_all();
    // The other pump stops at its next sample.
    m_reader->cancelReading();
}

// Each pump calls this once as its last step. The decrement is atomic, so exactly one call finds
// zero and goes on to close the writer.
void fMP4::inputDone()
{
    if (--m_openInputs > 0)
        return;
    if (m_reader->status() == AssetReader::Status::Failed) {
        if (const auto error = m_reader->error())
            logInternalParts({ QStringLiteral("fMP4"), QStringLiteral("reader") }, error->localizedDescription());
        // Needs no `m_paceLock`: both pumps are done, so nobody waits on the flag.
        m_failed = true;
    }
    if (m_cancelled || m_failed || m_writer->status() != AssetWriter::Status::Writing) {
        // A cancel takes precedence: errors that it brings about in the reader or writer are not
        // reported as a failure.
        const bool failed = !m_cancelled && (m_failed || m_writer->status() == AssetWriter::Status::Failed);
        m_writer->cancelWriting();
        end(failed);
        return;
    }
    // The writer hands over its last segment before this completion runs.
    m_writer->finishWriting([self = shared_from_this()] {
        self->end(self->m_writer->status() != AssetWriter::Status::Completed && !self->m_cancelled);
    });
}

// Only raises the flag, stops the reader and wakes the sound pump; the end is reported by `run` or
// `inputDone` once they notice. `m_lock` is taken before `m_paceLock`, an order that other code
// needing both must keep.
void fMP4::cancel()
{
    {
        std::lock_guard lock(m_lock);
        {
            std::lock_guard pace(m_paceLock);
            m_cancelled = true;
        }
        if (m_reader)
            m_reader->cancelReading();
    }
    m_paced.notify_all();
}

void fMP4::end(bool failed)
{
    // The first report wins, and later ones are ignored.
    if (m_ended.exchange(true))
        return;
    if (const auto delegate = m_delegate.lock())
        delegate->transcoderEnded(*this, failed);
}
