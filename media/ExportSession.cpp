/*
 * Writes a composition to a media file, either by copying its packets unchanged or by drawing,
 * mixing and encoding it anew. A session holds the tracks taken at creation, starts one detached
 * thread at most once, and on it picks the copying or the encoding path by preset; status and
 * error are settled before the completion runs. The copying path first lengthens segments back to
 * key frames, then merges one packet source per track by time. The encoding path takes pictures
 * from a queue filled on another thread and writes sound up to the end of each picture. Both add
 * their streams before the header, write packets after it, and poll the same cancel flag and pause
 * gate as they go.
 */
#include "media/ExportSession.h"

#include "media/Composition.h"
#include "media/CompositionAudioMixer.h"
#include "media/CompositionRequest.h"
#include "media/CompositionVideoRenderer.h"
#include "media/ExportOutput.h"
#include "media/ExportPictureQueue.h"
#include "media/FFmpegPointers.h"
#include "media/FormatContext.h"
#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "media/PauseGate.h"
#include "media/RenderContext.h"
#include "media/TransformCompositionInstruction.h"
#include "media/TransformVideoCompositor.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositor.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace {

// The box is a limit and not a target: outputSize() scales a larger picture down into it and
// leaves a smaller one at its size. The encoder is looked up by name when the export runs, so a
// row may name one that the linked libavcodec lacks; that export then fails with EncoderNotFound.
struct ExportPresetEncoding {
    const char* preset;
    const char* encoder;
    QSize box; // empty: the render size
    int64_t videoBitRate;
    const char* profile; // x264 profile, or null
    int audioSampleRate;
    int64_t audioBitRate;
};

// The writer settings of the presets (the bit rates are multiples of 1024 bit/s).
const ExportPresetEncoding exportPresetEncodings[] = {
    { ExportSession::presetHEVC3840x2160, "libx265", QSize(3840, 2160), 17500 * 1024, nullptr, 44100, 98304 },
    { ExportSession::presetHEVC1920x1080, "libx265", QSize(1920, 1080), 4000 * 1024, nullptr, 44100, 98304 },
    { ExportSession::preset1920x1080, "libx264", QSize(1920, 1080), 6000 * 1024, "high", 44100, 98304 },
    { ExportSession::preset1280x720, "libx264", QSize(1280, 720), 4000 * 1024, "main", 44100, 98304 },
    { ExportSession::presetHighestQuality, "libx264", QSize(), 6000 * 1024, "high", 44100, 98304 },
    { ExportSession::presetHEVCHighestQuality, "libx265", QSize(), 6000 * 1024, nullptr, 44100, 98304 },
    { ExportSession::presetMediumQuality, "libx264", QSize(568, 320), 900 * 1024, "main", 32000, 256000 },
    { ExportSession::presetLowQuality, "libx264", QSize(224, 128), 200 * 1024, "baseline", 24000, 32000 },
};

// Null for an unknown preset and for passthrough too, which has no row here; callers that accept
// passthrough have to test for it themselves. The result points into the static table and stays
// valid.
const ExportPresetEncoding* exportEncodingOf(const QString& preset)
{
    for (const auto& encoding : exportPresetEncodings)
        if (preset == QLatin1String(encoding.preset))
            return &encoding;
    return nullptr;
}

int exportEvenDown(double value)
{
    return std::max(2, int(std::floor(value / 2)) * 2);
}

// Asset ticks of a stream for an asset time (asset time 0 is the file's time zero, `mediaOrigin`).
int64_t exportFileTicks(const AVFormatContext* format, const AVStream* stream, const MediaTime& assetTime)
{
    // Files need not start at tick 0. With an origin of 1.4 s and a time base of 1/90000 the
    // origin is 126000 ticks, so asset time 2 s becomes 180000 + 126000 = 306000.
    const int64_t origin = av_rescale_q(mediaOrigin(format), AV_TIME_BASE_Q, stream->time_base);
    return assetTime.ticksInTimeBase(stream->time_base.num, stream->time_base.den) + origin;
}

// The job's opened inputs that no reader holds now, by path. Opening a file probes its streams, decoding pictures
// of each, which costs far more than the seek the next reader makes: a reader done with a file hands it on.
class ExportInputs {
public:
    Expected<FormatContextPointer, MediaError> take(const QString& path)
    {
        // A context taken from here stands wherever its last reader left it, so a taker that reads
        // packets must seek first. Two readers of one path at the same time get a context each,
        // because each needs its own read position.
        auto& idle = m_idle[path];
        if (idle.empty())
            return openFormatContext(path);
        FormatContextPointer context = std::move(idle.back());
        idle.pop_back();
        return context;
    }

    void giveBack(const QString& path, FormatContextPointer context)
    {
        // A null context is dropped, so that openSegment() can hand back its old file without
        // asking whether it had one.
        if (context)
            m_idle[path].push_back(std::move(context));
    }

private:
    // Not locked: remux() and the sources it makes use it from the export thread alone.
    std::map<QString, std::vector<FormatContextPointer>> m_idle;
};

// The packets of one composition track's segments, one after another, stamped on the composition's time line.
class ExportPacketSource {
public:
    // Keeps references to the output stream and the shared inputs, so both must outlive the
    // source. No file is opened until the first next().
    ExportPacketSource(const ExportSession::Track& track, AVStream* output, ExportInputs& inputs)
        : m_segments(track.segments)
        , m_output(output)
        , m_inputs(inputs)
    {
    }

    // The next packet in the output stream's time base; null at the end, an error when a file cannot be read.
    Expected<AVPacket*, MediaError> next()
    {
        // Each round of the outer loop works on one segment and the inner loop reads its packets.
        // Leaving the inner loop by break ends the segment; returning from it keeps the segment
        // open, and the next call reads on from there. The packet returned belongs to this object
        // and holds only until the next call.
        while (m_index < m_segments.size()) {
            const CompositionSegment& segment = m_segments[m_index];
            if (segment.isEmpty()) {
                ++m_index;
                continue;
            }
            if (!m_segmentOpen) {
                if (auto error = openSegment(segment))
                    return *error;
            }
            AVStream* input = m_format->streams[segment.sourceTrackID];
            while (true) {
                // Drops the data of the packet read before, whether it was skipped here or handed
                // out earlier.
                av_packet_unref(m_packet.get());
                const int result = av_read_frame(m_format.get(), m_packet.get());
                if (result < 0)
                    break;
                if (m_packet->stream_index != segment.sourceTrackID)
                    continue;
                // Some containers give only one of the two stamps. A packet with neither cannot be
                // placed in time and is left out.
                const int64_t dts = m_packet->dts != AV_NOPTS_VALUE ? m_packet->dts : m_packet->pts;
                if (dts == AV_NOPTS_VALUE)
                    continue;
                // The end is tested on the decoding time because that rises in file order, while
                // display times jump about where there are B-frames. The first packet at or past
                // the end therefore means that the rest of the stream is past it too. The end
                // itself is excluded.
                if (dts >= m_endTicks)
                    break;
                const bool picture = input->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
                // For the test below: with a segment starting at tick 48000, a sound packet at
                // 46976 lasting 1024 ends exactly at 48000 and is dropped, while one at 47104 ends
                // at 48128 and is kept, because its last 128 ticks belong to the segment.
                const int64_t pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : dts;
                // Sound that ends before the segment's start (where the seek landed; a recording's priming) is
                // none of the segment's.
                if (m_firstPacket && !picture && pts + std::max<int64_t>(m_packet->duration, 0) <= m_startTicks)
                    continue;
                // Fixes the offset for the whole segment from the first packet that was kept; the
                // packets after it reuse the offset, so their spacing stays as recorded.
                if (m_firstPacket) {
                    // A picture segment starts at the key frame at or before its start, which the lead-ins put
                    // at its place; sound keeps its own time from the segment's start, so that it stays with the
                    // picture to the sample. Later segments move on so that time never runs back.
                    m_firstPacket = false;
                    // With both time bases at 1/90000, a target of 10 s and a key frame at 2 s
                    // give 900000 - 180000 = 720000. Sound is measured from the segment's start
                    // instead: if its first packet begins 384 ticks before that start, it lands
                    // 384 ticks before the target, and the wanted sample falls exactly on it.
                    const MediaTime target = segment.targetRange.start();
                    int64_t offset = target.ticksInTimeBase(m_output->time_base.num, m_output->time_base.den)
                        - av_rescale_q(picture ? pts : m_startTicks, input->time_base, m_output->time_base);
                    // If the last packet went out at 1000 and this one would land at 990, the
                    // offset grows by 11 and it lands at 1001. The whole segment moves by that
                    // much. The test for the smallest value keeps the very first packet out of
                    // this, where there is nothing to run behind.
                    const int64_t outDts = av_rescale_q(dts, input->time_base, m_output->time_base) + offset;
                    if (m_lastDts != std::numeric_limits<int64_t>::min() && outDts <= m_lastDts)
                        offset += m_lastDts + 1 - outDts;
                    m_offset = offset;
                }
                // The offset is in output ticks, so the stamps must be rescaled before it is
                // added.
                av_packet_rescale_ts(m_packet.get(), input->time_base, m_output->time_base);
                if (m_packet->pts != AV_NOPTS_VALUE)
                    m_packet->pts += m_offset;
                if (m_packet->dts != AV_NOPTS_VALUE)
                    m_packet->dts += m_offset;
                // Rescaling to a coarser time base can round two decoding times to the same tick,
                // and muxers refuse times that do not rise. One tick more settles it; the display
                // time is then lifted too where it would fall before the decoding time, which
                // muxers refuse as well.
                if (m_packet->dts != AV_NOPTS_VALUE && m_lastDts != std::numeric_limits<int64_t>::min()
                    && m_packet->dts <= m_lastDts)
                    m_packet->dts = m_lastDts + 1;
                if (m_packet->pts != AV_NOPTS_VALUE && m_packet->dts != AV_NOPTS_VALUE && m_packet->pts < m_packet->dts)
                    m_packet->pts = m_packet->dts;
                if (m_packet->duration <= 0)
                    m_packet->duration = 1;
                m_lastDts = m_packet->dts != AV_NOPTS_VALUE ? m_packet->dts : m_lastDts;
                // remux() finds the packet's time base through this index, so it must be the
                // output's and no longer the input's. The byte position was one in the source file
                // and says nothing about the output.
                m_packet->stream_index = m_output->index;
                m_packet->pos = -1;
                return m_packet.get();
            }
            // Only the segment is closed. The file stays with this source, so a following segment
            // of the same file costs a seek and no opening.
            m_segmentOpen = false;
            ++m_index;
        }
        return nullptr;
    }

    // Seconds of the packet last handed out; 0 before the first.
    double lastSeconds() const
    {
        if (m_lastDts == std::numeric_limits<int64_t>::min())
            return 0;
        return double(m_lastDts) * m_output->time_base.num / m_output->time_base.den;
    }

private:
    std::optional<MediaError> openSegment(const CompositionSegment& segment)
    {
        const QString path = segment.asset->path();
        // The old file goes back before the new one is taken, so that a source of another track
        // can pick it up instead of opening it again.
        if (!m_format || m_path != path) {
            m_inputs.giveBack(m_path, std::move(m_format));
            auto opened = m_inputs.take(path);
            if (!opened)
                return opened.error();
            m_format = std::move(*opened);
            m_path = path;
        }
        // The track ID is used directly as the index of a stream in the file, so it has to be
        // checked against the file as it is now before any indexing.
        if (segment.sourceTrackID < 0 || segment.sourceTrackID >= int(m_format->nb_streams))
            return MediaError(MediaErrorCode::NoMediaTracks, path);
        AVStream* input = m_format->streams[segment.sourceTrackID];
        m_startTicks = exportFileTicks(m_format.get(), input, segment.sourceRange.start());
        m_endTicks = exportFileTicks(m_format.get(), input, segment.sourceRange.end());
        // Seeks backward so that a video copy begins with a picture that decodes by itself.
        // exportKeyFrameStart() makes the same seek to measure the lead-in; the two must stay
        // alike, or the lengthened segments no longer match the packets copied.
        av_seek_frame(m_format.get(), segment.sourceTrackID, m_startTicks, AVSEEK_FLAG_BACKWARD);
        m_segmentOpen = true;
        m_firstPacket = true;
        return std::nullopt;
    }

    std::vector<CompositionSegment> m_segments;
    AVStream* m_output;
    ExportInputs& m_inputs;
    size_t m_index = 0;
    FormatContextPointer m_format;
    QString m_path;
    // The one packet reused for each read; next() hands out a pointer to it.
    PacketPointer m_packet { av_packet_alloc() };
    bool m_segmentOpen = false;
    bool m_firstPacket = true;
    int64_t m_startTicks = 0;
    int64_t m_endTicks = 0;
    // Output ticks added to the rescaled stamps of the current segment, set by the first packet
    // kept from it.
    int64_t m_offset = 0;
    // Carried from segment to segment, which keeps time rising across cuts. The smallest value
    // means that no packet has gone out yet.
    int64_t m_lastDts = std::numeric_limits<int64_t>::min();
};

// Where a copied video segment really starts: the key frame at or before its start (the first packet the packet
// source reads there), in asset time. The segment's own start when the file cannot tell.
MediaTime exportKeyFrameStart(const CompositionSegment& segment, ExportInputs& inputs)
{
    const MediaTime start = segment.sourceRange.start();
    const QString path = segment.asset->path();
    auto opened = inputs.take(path);
    // Failing to open means no lead-in here; the packet source meets the same file later and
    // reports the error from there.
    if (!opened)
        return start;
    // Hands the file back on each way out from here on. It refers to `opened`, so it must be
    // declared after it in order to be destroyed before it.
    struct HandBack {
        ExportInputs& inputs;
        const QString& path;
        FormatContextPointer& context;
        ~HandBack() { inputs.giveBack(path, std::move(context)); }
    } handBack { inputs, path, *opened };
    if (segment.sourceTrackID < 0 || segment.sourceTrackID >= int((*opened)->nb_streams))
        return start;
    AVFormatContext* format = opened->get();
    const AVStream* stream = format->streams[segment.sourceTrackID];
    if (av_seek_frame(format, segment.sourceTrackID, exportFileTicks(format, stream, start), AVSEEK_FLAG_BACKWARD) < 0)
        return start;
    PacketPointer packet { av_packet_alloc() };
    while (av_read_frame(format, packet.get()) >= 0) {
        // Both values are copied first because av_packet_unref() resets the packet's fields.
        const bool ours = packet->stream_index == segment.sourceTrackID;
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        av_packet_unref(packet.get());
        if (!ours || pts == AV_NOPTS_VALUE)
            continue;
        // Asset time zero in file ticks, taken off to turn a file stamp into asset time. At
        // 1/90000, a key frame at 504000 with an origin of 126000 is 378000 ticks, or 4.2 s. The
        // minimum covers a first packet stamped after the segment's start, which would otherwise
        // give a negative lead-in.
        const int64_t origin = exportFileTicks(format, stream, MediaTime::zero());
        return MediaTime::minimum(
            start, MediaTime::fromTimeBase(pts - origin, stream->time_base.num, stream->time_base.den));
    }
    return start;
}

// A copy cannot start a video segment between key frames: it starts at the key frame before, so that segment
// runs longer by its lead-in. Every other track's segments get the same lead-in and all later segments move on
// by the lead-ins before them, so that sound keeps to its picture. Only one video track can lead.
std::vector<ExportSession::Track> withKeyFrameLeadIns(
    std::vector<ExportSession::Track> tracks, MediaTime& added, ExportInputs& inputs)
{
    // Set before the early returns, so that tracks returned unchanged go with a sum of zero.
    added = MediaTime::zero();
    const auto isVideo = [](const ExportSession::Track& track) {
        return track.kind == MediaTrack::Kind::Video && track.hasMedia();
    };
    if (std::count_if(tracks.begin(), tracks.end(), isVideo) != 1)
        return tracks;
    // Refers into `tracks`, whose segments are rewritten further down. The list of lead-ins
    // therefore keeps copies of the target ranges as they were, and the rewriting loop looks at
    // those only.
    const ExportSession::Track& video = *std::find_if(tracks.begin(), tracks.end(), isVideo);
    struct LeadIn {
        TimeRange target; // the video segment's place before the move
        MediaTime lead;
        MediaTime before; // the lead-ins of earlier segments
    };
    std::vector<LeadIn> leadIns;
    // With lead-ins of 0.8 s and 0.5 s on two segments, `before` is 0 and 0.8 and the sum is 1.3
    // s, by which the output runs longer than the composition.
    for (const CompositionSegment& segment : video.segments) {
        MediaTime lead = MediaTime::zero();
        if (!segment.isEmpty())
            lead = MediaTime::maximum(MediaTime::zero(), segment.sourceRange.start() - exportKeyFrameStart(segment, inputs));
        leadIns.push_back({ segment.targetRange, lead, added });
        added += lead;
    }
    if (added == MediaTime::zero())
        return tracks;
    // Starts less than a millisecond apart count as the same cut, since picture and sound times in
    // different time scales seldom round to equal values.
    const MediaTime sameStart = MediaTime::fromSeconds(0.001, 600000);
    for (ExportSession::Track& track : tracks) {
        for (CompositionSegment& segment : track.segments) {
            // Example: picture A fills 0 to 10 s with a lead-in of 0.8, picture B 10 to 20 s with
            // 0.5. B moves by 0.8 to 10.8 and grows by 0.5, ending at 21.3. Music starting at 4 s,
            // within A, moves by 0.8 to 4.8. Sound that starts with B but has only 0.2 s of source
            // before it reaches back 0.2 and moves by 1.1 to 11.1, so its old start is heard at
            // 11.3, where B's old start is seen.
            const MediaTime start = segment.targetRange.start();
            MediaTime shift = added; // after the last video segment
            MediaTime reach = MediaTime::zero();
            for (const LeadIn& leadIn : leadIns) {
                const MediaTime distance = start - leadIn.target.start();
                if (MediaTime::maximum(distance, -distance) < sameStart) {
                    // Starts with the picture: reaches back as far as the picture does, where its source allows.
                    if (!segment.isEmpty())
                        reach = MediaTime::minimum(leadIn.lead, segment.sourceRange.start());
                    shift = leadIn.before + leadIn.lead - reach;
                    break;
                }
                // Starts in a gap before this picture, so only the lead-ins of the pictures
                // already passed have moved it.
                if (start < leadIn.target.start()) {
                    shift = leadIn.before;
                    break;
                }
                // Starts while this picture runs, so it also moves by that picture's own lead-in.
                if (start < leadIn.target.end()) {
                    shift = leadIn.before + leadIn.lead;
                    break;
                }
            }
            // The source range grows at its front and the target range by the same amount, so both
            // change length together. Empty segments have a reach of zero and only move.
            if (!segment.isEmpty())
                segment.sourceRange
                    = TimeRange::fromStartEnd(segment.sourceRange.start() - reach, segment.sourceRange.end());
            segment.targetRange = TimeRange(start + shift, segment.targetRange.duration() + reach);
        }
    }
    return tracks;
}

// The stream belongs to the output's format context and is not freed here. A null stream means
// that the export has no track of this kind; transcode() tests for that throughout.
struct ExportCodecContext {
    CodecContextPointer context;
    AVStream* stream = nullptr;
};

} // namespace

bool ExportSession::Track::hasMedia() const
{
    return std::any_of(segments.begin(), segments.end(), [](const auto& segment) { return !segment.isEmpty(); });
}

bool ExportSession::isKnownPreset(const QString& preset)
{
    return preset == QLatin1String(presetPassthrough) || exportEncodingOf(preset);
}

std::shared_ptr<ExportSession> ExportSession::create(const Composition& composition, const QString& preset)
{
    if (!isKnownPreset(preset))
        return nullptr;
    quietExportEncoders();
    std::shared_ptr<ExportSession> session(new ExportSession);
    session->m_preset = preset;
    for (const auto& track : composition.tracks()) {
        Track copy { track->trackID(), track->kind(), track->segments() };
        // A time-code track is kept without media because the export reads only its kind and ID,
        // never its packets.
        if (copy.kind == MediaTrack::Kind::Timecode || copy.hasMedia())
            session->m_tracks.push_back(std::move(copy));
    }
    // A time code alone gives nothing to write, so there must be a picture or sound track as well.
    if (std::none_of(session->m_tracks.begin(), session->m_tracks.end(), [](const Track& track) {
            return track.kind == MediaTrack::Kind::Video || track.kind == MediaTrack::Kind::Audio;
        }))
        return nullptr;
    session->m_duration = composition.duration();
    session->m_naturalSize = composition.naturalSize();
    // Without a size of its own, the composition takes the first non-empty display size found
    // among its video segments. transcode() renders at this size when no video composition is
    // given.
    if (session->m_naturalSize.isEmpty())
        for (const auto& track : session->m_tracks)
            if (track.kind == MediaTrack::Kind::Video)
                for (const auto& segment : track.segments)
                    if (segment.asset && session->m_naturalSize.isEmpty())
                        if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                            session->m_naturalSize = source->displaySize();
    return session;
}

ExportSession::~ExportSession() = default;

// To be set before the export starts: transcode() reads the pointer on the export thread without a
// lock. Passthrough ignores it, as packets are copied without being drawn.
void ExportSession::setVideoComposition(std::shared_ptr<const VideoComposition> composition)
{
    m_videoComposition = std::move(composition);
}

std::optional<MediaError> ExportSession::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void ExportSession::fail(MediaError error)
{
    // The first error stays and later ones are dropped. The lock is needed because the export
    // thread writes here while other threads may call error().
    std::lock_guard lock(m_errorMutex);
    if (!m_error)
        m_error = std::move(error);
}

QSize ExportSession::outputSize(const QString& preset, const QSize& renderSize)
{
    if (renderSize.isEmpty())
        return renderSize;
    const ExportPresetEncoding* encoding = exportEncodingOf(preset);
    if (!encoding)
        return renderSize;
    // One factor serves both sides, so the shape is kept apart from the rounding. A 1080x1920
    // picture in a 1920x1080 box gets min(1, 1.78, 0.5625) = 0.5625, which is 607.5x1080 and
    // becomes 606x1080.
    double scale = 1;
    if (!encoding->box.isEmpty())
        scale = std::min({ 1.0, double(encoding->box.width()) / renderSize.width(),
            double(encoding->box.height()) / renderSize.height() });
    return QSize(exportEvenDown(renderSize.width() * scale), exportEvenDown(renderSize.height() * scale));
}

void ExportSession::exportAsynchronously(std::function<void()> completion)
{
    // A session exports once. A second call returns here, and its completion is neither stored nor
    // called.
    if (m_started.exchange(true))
        return;
    m_completion = std::move(completion);
    m_status = Status::Waiting;
    // The detached thread holds a shared pointer, so the session lives until run() returns even if
    // the caller lets go of it.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void ExportSession::cancelExport()
{
    // Only raises the flag. The export loops see it between packets, pictures or blocks of sound,
    // and run() then sets the Cancelled status.
    m_cancelled = true;
}

namespace {

// Shared by the whole process: the next session to run takes it, and the exchange in run() clears
// it so that only one export fails.
std::atomic<bool> exportSessionFailNext { false };

} // namespace

void ExportSession::failNextExportForTesting()
{
    exportSessionFailNext = true;
}

void ExportSession::run()
{
    m_status = Status::Exporting;
    std::optional<MediaError> failure;
    if (exportSessionFailNext.exchange(false))
        failure = MediaError(MediaErrorCode::EncodingFailed, m_outputPath);
    else if (m_outputPath.isEmpty())
        failure = MediaError(MediaErrorCode::WritingFailed);
    else if (!isCancelled())
        failure = m_preset == QLatin1String(presetPassthrough) ? remux() : transcode();
    // Cancelling wins over a failure, whose error is then not recorded. A cancel that comes after
    // the file was finished still counts here, and the file is removed unless the caller supplied
    // the descriptor.
    if (isCancelled() || failure) {
        // A file the caller opened is the caller's to take away (or to write again).
        if (!m_outputDescriptor)
            QFile::remove(m_outputPath);
        // The error is stored before the status changes, so that whoever sees Failed finds the
        // reason already there.
        if (failure && !isCancelled())
            fail(*failure);
        m_status = isCancelled() ? Status::Cancelled : Status::Failed;
    } else {
        m_progress = 1;
        m_status = Status::Completed;
    }
    // Moved out and cleared before the call, so that a completion holding the session does not
    // keep it alive through its own member. It runs on the export thread.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion();
}

void ExportSession::passPauseGate()
{
    // The predicate lets a cancel end the wait, so a paused export need not be resumed in order to
    // be cancelled.
    if (m_pauseGate)
        m_pauseGate->pass([this] { return isCancelled(); });
}

std::optional<MediaError> ExportSession::remux()
{
    ExportOutput output;
    if (auto error = openExportOutput(output.format, m_outputPath, m_fileType == FileType::Mpeg4))
        return error;
    // Declared before the sources, which refer to it, so that it is destroyed after them.
    ExportInputs inputs;
    std::vector<std::unique_ptr<ExportPacketSource>> sources;
    bool hasTimecode = false;
    MediaTime leadIns;
    const std::vector<Track> tracks = withKeyFrameLeadIns(m_tracks, leadIns, inputs);
    m_keyFrameLeadIn.store(leadIns.seconds());
    for (const Track& track : tracks) {
        if (track.kind == MediaTrack::Kind::Timecode) {
            hasTimecode = true;
            continue;
        }
        if ((track.kind != MediaTrack::Kind::Video && track.kind != MediaTrack::Kind::Audio) || !track.hasMedia())
            continue;
        // An output stream has a single set of codec parameters, and the first segment with media
        // supplies it. Packets of the track's later segments are written under the same
        // parameters.
        const auto first = std::find_if(
            track.segments.begin(), track.segments.end(), [](const auto& segment) { return !segment.isEmpty(); });
        const QString path = first->asset->path();
        auto input = inputs.take(path);
        if (!input)
            return input.error();
        if (first->sourceTrackID < 0 || first->sourceTrackID >= int((*input)->nb_streams))
            return MediaError(MediaErrorCode::NoMediaTracks, first->asset->path());
        const AVStream* source = (*input)->streams[first->sourceTrackID];
        AVStream* stream = avformat_new_stream(output.format, nullptr);
        if (!stream)
            return MediaError(MediaErrorCode::WritingFailed, m_outputPath);
        avcodec_parameters_copy(stream->codecpar, source->codecpar);
        // A codec tag belongs to its container. Zero lets the muxer choose the one that fits the
        // output.
        stream->codecpar->codec_tag = 0;
        stream->time_base = source->time_base;
        // The time-code track counts frames at this rate: the one the video was recorded at, as its re-encoded
        // export has it, not its average (a recording that refused pictures, or a clip copied with a lead-in,
        // averages less).
        stream->avg_frame_rate = source->avg_frame_rate;
        // The rate is the duration turned over: 1001/30000 s becomes 30000/1001. The value is
        // checked against INT32_MAX because AVRational holds ints.
        if (const MediaTrack* described = first->asset->track(first->sourceTrackID); described
            && described->isVideo() && described->nominalFrameDuration.isNumeric()
            && described->nominalFrameDuration > MediaTime::zero() && described->nominalFrameDuration.value() <= INT32_MAX)
            stream->avg_frame_rate = AVRational { described->nominalFrameDuration.timescale(),
                int(described->nominalFrameDuration.value()) };
        stream->r_frame_rate = source->r_frame_rate;
        av_dict_copy(&stream->metadata, source->metadata, 0);
        // The copied metadata may carry the recording's own time code, from which the muxer would
        // make a time-code track. It is removed here and set to zero below only if the composition
        // has such a track.
        av_dict_set(&stream->metadata, "timecode", nullptr, 0);
        // Handed back before any source reads, so that the first one to need this path takes the
        // file that is already open.
        inputs.giveBack(path, std::move(*input));
        sources.push_back(std::make_unique<ExportPacketSource>(track, stream, inputs));
    }
    // The muxer reads this entry while writing the header, so it has to be in place before that.
    // One video stream carries it.
    if (hasTimecode)
        for (unsigned i = 0; i < output.format->nb_streams; ++i)
            if (output.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                av_dict_set(&output.format->streams[i]->metadata, "timecode", "00:00:00:00", 0);
                break;
            }
    output.descriptor = m_outputDescriptor;
    if (auto error = writeExportHeader(output, m_outputPath, m_optimizeForNetworkUse, m_metadata))
        return error;
    // The stream time bases may have been changed by the muxer; the sources read them from their streams.
    struct Pending {
        ExportPacketSource* source;
        AVPacket* packet = nullptr;
        bool ended = false;
    };
    // One waiting packet per source. Each belongs to its source, which reuses it, so a source is
    // asked for the next one only after its packet has been written.
    std::vector<Pending> pending;
    for (auto& source : sources)
        pending.push_back({ source.get() });
    // Includes the lead-ins because the output is longer by them. The lower limit avoids dividing
    // by zero for an empty composition.
    const double total = std::max(0.001, (m_duration + leadIns).seconds());
    while (!isCancelled()) {
        passPauseGate();
        // The packet that comes first in time goes next, so the muxer never holds much.
        Pending* earliest = nullptr;
        double earliestSeconds = 0;
        for (auto& entry : pending) {
            if (entry.ended)
                continue;
            if (!entry.packet) {
                auto next = entry.source->next();
                if (!next)
                    return next.error();
                entry.packet = *next;
                if (!entry.packet) {
                    entry.ended = true;
                    continue;
                }
            }
            const AVStream* stream = output.format->streams[entry.packet->stream_index];
            // Compared in seconds, since the streams have different time bases. With a picture at
            // 0.040 and sound at 0.021 the sound goes first; on equal times the earlier track
            // does.
            const int64_t dts = entry.packet->dts != AV_NOPTS_VALUE ? entry.packet->dts : entry.packet->pts;
            const double seconds = double(dts) * stream->time_base.num / stream->time_base.den;
            if (!earliest || seconds < earliestSeconds) {
                earliest = &entry;
                earliestSeconds = seconds;
            }
        }
        if (!earliest)
            break;
        // The call takes over the packet's data and leaves the packet blank, so the slot is just
        // emptied and the source can fill the packet again.
        const int written = av_interleaved_write_frame(output.format, earliest->packet);
        earliest->packet = nullptr;
        if (written < 0)
            return exportFailure(MediaErrorCode::WritingFailed, m_outputPath, written);
        // Stays below 1, which run() alone sets once the export has completed. Stamps slightly
        // below zero are shown as 0.
        m_progress = float(std::clamp(earliestSeconds / total, 0.0, 0.999));
    }
    if (isCancelled())
        return std::nullopt;
    const int ended = av_write_trailer(output.format);
    if (ended < 0)
        return exportFailure(MediaErrorCode::WritingFailed, m_outputPath, ended);
    return std::nullopt;
}

std::optional<MediaError> ExportSession::transcode()
{
    const ExportPresetEncoding* encoding = exportEncodingOf(m_preset);
    if (!encoding)
        return MediaError(MediaErrorCode::EncoderNotFound);
    ExportOutput output;
    if (auto error = openExportOutput(output.format, m_outputPath, m_fileType == FileType::Mpeg4))
        return error;
    // Such containers hold the codec's headers once for the stream instead of in its packets. The
    // encoder has to know this before it is opened.
    const bool globalHeader = output.format->oformat->flags & AVFMT_GLOBALHEADER;

    std::vector<const Track*> videoTracks;
    std::vector<const Track*> audioTracks;
    const Track* timecodeTrack = nullptr;
    for (const Track& track : m_tracks) {
        if (track.kind == MediaTrack::Kind::Video && track.hasMedia())
            videoTracks.push_back(&track);
        else if (track.kind == MediaTrack::Kind::Audio && track.hasMedia())
            audioTracks.push_back(&track);
        else if (track.kind == MediaTrack::Kind::Timecode && !timecodeTrack)
            timecodeTrack = &track;
    }

    // The video composition: the given one, or the first video track filling the render size.
    std::shared_ptr<const VideoComposition> videoComposition = m_videoComposition;
    if (!videoComposition && !videoTracks.empty()) {
        auto plain = std::make_shared<VideoComposition>();
        plain->renderSize = m_naturalSize;
        for (const auto& segment : videoTracks.front()->segments)
            if (segment.asset) {
                plain->frameDuration = segment.asset->frameDuration();
                break;
            }
        plain->instructions
            = { TransformCompositionInstruction::scalingSegments(TimeRange(MediaTime::zero(), m_duration),
                videoTracks.front()->trackID, videoTracks.front()->segments, plain->renderSize) };
        plain->makeCompositor = [] { return std::make_shared<TransformVideoCompositor>(); };
        videoComposition = plain;
    }
    // Without a usable render size the export goes on with sound only, if there is any.
    const bool hasVideo = videoComposition && !videoTracks.empty() && !videoComposition->renderSize.isEmpty();

    ExportCodecContext video;
    MediaTime frameDuration = MediaTime(1, 25);
    QSize size;
    if (hasVideo) {
        frameDuration = videoComposition->frameDuration;
        // The frame duration is divided by later and goes into the ints of an AVRational, so a
        // value that is not a positive number in that range is replaced by 1/25 s.
        if (!frameDuration.isNumeric() || frameDuration <= MediaTime::zero() || frameDuration.value() > INT32_MAX)
            frameDuration = MediaTime(1, 25);
        size = outputSize(m_preset, videoComposition->renderSize);
        const AVCodec* codec = avcodec_find_encoder_by_name(encoding->encoder);
        if (!codec)
            return MediaError(MediaErrorCode::EncoderNotFound, QString(), QString::fromLatin1(encoding->encoder));
        video.context.reset(avcodec_alloc_context3(codec));
        AVCodecContext* context = video.context.get();
        context->width = size.width();
        context->height = size.height();
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, so a picture's pts is simply its index. At 1001/30000, picture 30
        // is shown at 1.001 s.
        context->time_base = AVRational { int(frameDuration.value()), frameDuration.timescale() };
        context->framerate = AVRational { frameDuration.timescale(), int(frameDuration.value()) };
        context->bit_rate = encoding->videoBitRate;
        // A key frame at least every two seconds: 50 pictures at 1/25 s, 60 at 1001/30000 s (59.94
        // rounded). Frames longer than four seconds would round to 0, hence the lower limit.
        context->gop_size = std::max(1, int(std::lround(2.0 / frameDuration.seconds())));
        // These fields only label the stream; the encoder converts nothing, so the pictures it
        // gets must already be in BT.709 with limited range.
        context->colorspace = AVCOL_SPC_BT709;
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_BT709;
        context->color_range = AVCOL_RANGE_MPEG;
        // Private options take effect when the encoder is opened and so must be set before
        // avcodec_open2().
        if (encoding->profile)
            av_opt_set(context->priv_data, "profile", encoding->profile, 0);
        if (QLatin1String(encoding->encoder) == QLatin1String("libx265"))
            av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
        if (globalHeader)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(context, codec, nullptr);
        if (opened < 0)
            return exportFailure(MediaErrorCode::EncoderNotFound, QString(), opened);
        video.stream = avformat_new_stream(output.format, nullptr);
        if (!video.stream)
            return MediaError(MediaErrorCode::WritingFailed, m_outputPath);
        // Copied after opening, because only then does the context hold the headers the encoder
        // made.
        avcodec_parameters_from_context(video.stream->codecpar, context);
        // Left to itself the muxer would tag the stream hev1, which some players refuse.
        if (QLatin1String(encoding->encoder) == QLatin1String("libx265"))
            video.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        video.stream->time_base = context->time_base;
        video.stream->avg_frame_rate = context->framerate;
        // The video carries a time code only if the composition takes its frame timing from a
        // track and that track is the time-code track; ID 0 stands for none.
        const bool timed = videoComposition->sourceTrackIDForFrameTiming != 0 && timecodeTrack
            && timecodeTrack->trackID == videoComposition->sourceTrackIDForFrameTiming;
        if (timed)
            av_dict_set(&video.stream->metadata, "timecode", "00:00:00:00", 0);
    }

    ExportCodecContext audio;
    if (!audioTracks.empty()) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return MediaError(MediaErrorCode::EncoderNotFound, QString(), QStringLiteral("aac"));
        audio.context.reset(avcodec_alloc_context3(codec));
        AVCodecContext* context = audio.context.get();
        // Planar float: each channel has its own plane, which is why the mixed sound is split into
        // left and right below.
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->sample_rate = encoding->audioSampleRate;
        av_channel_layout_default(&context->ch_layout, 2);
        context->bit_rate = encoding->audioBitRate;
        // One tick is one sample, so a sound frame's pts is the number of samples before it.
        context->time_base = AVRational { 1, context->sample_rate };
        if (globalHeader)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(context, codec, nullptr);
        if (opened < 0)
            return exportFailure(MediaErrorCode::EncoderNotFound, QString(), opened);
        audio.stream = avformat_new_stream(output.format, nullptr);
        if (!audio.stream)
            return MediaError(MediaErrorCode::WritingFailed, m_outputPath);
        avcodec_parameters_from_context(audio.stream->codecpar, context);
        audio.stream->time_base = context->time_base;
    }
    if (!video.stream && !audio.stream)
        return MediaError(MediaErrorCode::NoMediaTracks);
    output.descriptor = m_outputDescriptor;
    if (auto error = writeExportHeader(output, m_outputPath, m_optimizeForNetworkUse, m_metadata))
        return error;

    PacketPointer packet(av_packet_alloc());
    const double total = std::max(0.001, m_duration.seconds());

    // Video: frame k shows composition time k x frame duration, drawn ahead on a thread of its own.
    std::unique_ptr<ExportPictureQueue> pictures;
    if (video.stream) {
        std::vector<CompositionVideoRenderer::Source> sources;
        for (const Track* track : videoTracks)
            sources.push_back({ track->trackID, track->segments });
        ExportPictureQueue::Setup setup;
        setup.frameDuration = frameDuration;
        setup.end = m_duration;
        setup.size = size;
        setup.outputPath = m_outputPath;
        // Called on the queue's drawing thread. The queue's own stop condition is joined with the
        // cancel flag, because otherwise destroying the queue during a pause would wait for the
        // export to resume.
        setup.passGate = [this](const std::function<bool()>& stopped) {
            if (m_pauseGate)
                m_pauseGate->pass([this, &stopped] { return isCancelled() || stopped(); });
        };
        pictures = std::make_unique<ExportPictureQueue>(
            std::make_unique<CompositionVideoRenderer>(videoComposition, sources, size.width()), std::move(setup));
    }

    std::unique_ptr<CompositionAudioMixer> mixer;
    FramePointer sound;
    // Samples sent so far, which is also the pts of the next sound frame.
    int64_t audioSamples = 0;
    const int64_t audioTotal
        = audio.stream ? int64_t(std::llround(m_duration.seconds() * audio.context->sample_rate)) : 0;
    if (audio.stream) {
        std::vector<CompositionAudioMixer::Source> sources;
        for (const Track* track : audioTracks)
            sources.push_back({ track->trackID, track->segments });
        mixer = std::make_unique<CompositionAudioMixer>(sources, m_audioMix.volumes, audio.context->sample_rate);
        sound.reset(av_frame_alloc());
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = audio.context->sample_rate;
        // The encoder's fixed frame length; 0 means that it takes any length.
        sound->nb_samples = audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
        av_channel_layout_copy(&sound->ch_layout, &audio.context->ch_layout);
        if (av_frame_get_buffer(sound.get(), 0) < 0)
            return MediaError(MediaErrorCode::EncodingFailed, m_outputPath);
    }
    // Sound up to `until` samples, in whole encoder frames (the last one cut to the end).
    auto writeAudio = [&](int64_t until) -> std::optional<MediaError> {
        // Goes past `until` by less than one frame. At 44100 Hz and 25 pictures a second, the
        // first call asks for 1764 samples and writes 2048; the second asks for 3528 and stops at
        // 4096.
        until = std::min(until, audioTotal);
        while (audio.stream && audioSamples < until && !isCancelled()) {
            passPauseGate();
            // Only the last frame is shorter: 2.5 s at 44100 Hz is 110250 samples, which makes 107
            // frames of 1024 and one of 682.
            const int frames = int(std::min<int64_t>(sound->nb_samples, audioTotal - audioSamples));
            // The encoder may still hold the buffer of the frame sent before. In that case this
            // gives the frame a buffer of its own, so that queued sound is not overwritten.
            if (av_frame_make_writable(sound.get()) < 0)
                return MediaError(MediaErrorCode::EncodingFailed, m_outputPath);
            const std::vector<float> mixed = mixer->read(frames);
            auto* left = reinterpret_cast<float*>(sound->data[0]);
            auto* right = reinterpret_cast<float*>(sound->data[1]);
            for (int i = 0; i < frames; ++i) {
                left[i] = mixed[size_t(i) * 2];
                right[i] = mixed[size_t(i) * 2 + 1];
            }
            // After a short read the buffer would still hold the end of the previous sound, so the
            // rest is silenced.
            for (int i = frames; i < sound->nb_samples; ++i)
                left[i] = right[i] = 0;
            // The length is cut only for the sending. It must be restored, on errors too, because
            // the next round takes the frame's capacity from this field.
            const int keep = sound->nb_samples;
            sound->nb_samples = frames;
            sound->pts = audioSamples;
            auto error = exportSendAndWrite(
                audio.context.get(), sound.get(), output.format, audio.stream, packet.get(), m_outputPath);
            sound->nb_samples = keep;
            if (error)
                return error;
            audioSamples += frames;
        }
        return std::nullopt;
    };

    if (video.stream) {
        while (!isCancelled()) {
            passPauseGate();
            // The gate also opens on a cancel, so the flag is checked again before waiting for a
            // picture.
            if (isCancelled())
                break;
            auto picture = pictures->next();
            if (!picture)
                return picture.error();
            if (!*picture)
                break;
            // Read before the frame is given back, since the move below leaves the pointer empty.
            const int64_t index = (*picture)->pts;
            const MediaTime time(index * frameDuration.value(), frameDuration.timescale());
            if (auto error = exportSendAndWrite(
                    video.context.get(), picture->get(), output.format, video.stream, packet.get(), m_outputPath))
                return error;
            pictures->giveBack(std::move(*picture));
            // Sound is brought up to the end of the picture just sent, so the two advance together
            // and the muxer has little to hold back while interleaving.
            const MediaTime next = time + frameDuration;
            if (audio.stream)
                if (auto error = writeAudio(int64_t(std::llround(next.seconds() * audio.context->sample_rate))))
                    return error;
            m_progress = float(std::clamp(time.seconds() / total, 0.0, 0.999));
        }
        // Ends the drawing thread here, both after the last picture and after a cancel. On the
        // early returns above, the queue's destructor does the same.
        pictures.reset();
    }
    // Writes the sound left after the last picture, or the whole of it when the export has no
    // video.
    if (auto error = writeAudio(audioTotal))
        return error;
    if (isCancelled())
        return std::nullopt;
    // A null frame tells the encoder that no more will come, so that it releases the pictures it
    // holds back for reordering and look-ahead. This must happen before the trailer, or the end of
    // the track would be lacking.
    if (video.stream)
        if (auto error
            = exportSendAndWrite(video.context.get(), nullptr, output.format, video.stream, packet.get(), m_outputPath))
            return error;
    if (audio.stream)
        if (auto error
            = exportSendAndWrite(audio.context.get(), nullptr, output.format, audio.stream, packet.get(), m_outputPath))
            return error;
    const int ended = av_write_trailer(output.format);
    if (ended < 0)
        return exportFailure(MediaErrorCode::WritingFailed, m_outputPath, ended);
    return std::nullopt;
}
