#include "media/AssetWriter.h"
#include "media/AssetWriterTestHooks.h"

#include "media/EvenPictureSide.h"
#include "media/ExportOutput.h"
#include "media/FFmpegPointers.h"
#include "media/PictureYuv.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>

namespace {

constexpr std::uint32_t writerFourCC(char a, char b, char c, char d)
{
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16)
        | (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// AAC and its two low-delay variants, which the encoder here writes as AAC-LC.
bool writerEncodesAudioFormat(std::uint32_t format)
{
    return format == writerFourCC('a', 'a', 'c', ' ') || format == writerFourCC('a', 'a', 'c', 'l')
        || format == writerFourCC('a', 'a', 'c', 'e');
}

const char* writerVideoEncoder(const QString& codec)
{
    if (codec == QLatin1String("avc1"))
        return "libx264";
    if (codec == QLatin1String("hvc1"))
        return "libx265";
    return nullptr;
}

// "H264_Main_3_1" asks for the main profile at level 3.1; "…_AutoLevel" leaves the level to the encoder.
void applyProfileLevel(AVCodecContext* context, const QString& profileLevel)
{
    const QStringList parts = profileLevel.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return;
    const QByteArray profile = parts[1].toLower().toLatin1();
    av_opt_set(context->priv_data, "profile", profile.constData(), 0);
    if (parts.size() == 4) {
        bool major = false;
        bool minor = false;
        const int level = parts[2].toInt(&major) * 10 + parts[3].toInt(&minor);
        if (major && minor)
            context->level = level;
    }
}

// How many appends each input may have waiting in real time: half a second of pictures or so, so that an encoder
// rides out a moment without a core (two cameras on two cores) but drops pictures instead of falling behind the
// source. Fewer where that many would hold over 128 MB, never fewer than 8. The video queue holds as many bytes as
// that many 32-bit pictures of the movie's size, or two seconds of decoded pictures (4:2:0, 12 bits a pixel) if
// that is more: a decoded picture weighs what it holds.
constexpr int realTimeVideoDepth = 16;
constexpr int realTimeVideoMinimumDepth = 8;
constexpr double realTimeDecodedSeconds = 2.0;
constexpr qsizetype realTimeVideoBytes = qsizetype(128) << 20;
// Seconds of sound the audio input may have waiting in real time: a camera plugged back delivers the 1–2 s of sound
// read while its connection opened in one burst, while the encoder may be busy with a picture; a queue shorter than
// that would write a second of it as silence. Counted in time, not blocks, since blocks differ in length.
constexpr double realTimeSoundSeconds = 4.0;
// Key frames a full video queue still takes, beyond its depth: a busy encoder then loses ordinary pictures, never
// a second's key frame, unless it stays busy for this many seconds.
constexpr int realTimeKeyReserve = 3;

// The encoder's own layout of `channels` channels or, where it has none (7 for AAC), the smallest larger one:
// the channels it lacks are written silent.
AVChannelLayout writerChannelLayout(const AVCodec* encoder, int channels)
{
    AVChannelLayout chosen {};
    if (encoder->ch_layouts) {
        for (const AVChannelLayout* layout = encoder->ch_layouts; layout->nb_channels; ++layout) {
            if (layout->nb_channels >= channels && (!chosen.nb_channels || layout->nb_channels < chosen.nb_channels))
                av_channel_layout_copy(&chosen, layout);
        }
    }
    if (!chosen.nb_channels)
        av_channel_layout_default(&chosen, channels);
    return chosen;
}

} // namespace

struct AssetWriter::RealTimeQueue {
    std::mutex mutex;
    std::condition_variable wake;
    struct Job {
        bool video = false;
        qsizetype bytes = 0; // what a picture holds while it waits
        double soundSeconds = 0; // what a sound lasts
        std::function<void()> work;
    };
    // Sound goes first: it is cheap to encode, and waiting behind a burst of pictures (a camera catching up) it
    // would outgrow its depth and be refused while the encoder still keeps up.
    std::deque<Job> jobs[2]; // audio, video
    int pending[2] = { 0, 0 }; // audio, video
    qsizetype videoBytes = 0;
    double soundSeconds = 0;
    // The bytes the waiting pictures may hold, and a 32-bit picture of the movie's size.
    qsizetype videoBudget = 0;
    qsizetype pictureBytes = 0;
    bool stopping = false;
    bool discard = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || !jobs[0].empty() || !jobs[1].empty(); });
            if ((jobs[0].empty() && jobs[1].empty()) || discard)
                return;
            auto& next = jobs[0].empty() ? jobs[1] : jobs[0];
            Job job = std::move(next.front());
            next.pop_front();
            lock.unlock();
            job.work();
            lock.lock();
            --pending[job.video];
            videoBytes -= job.bytes;
            soundSeconds -= job.soundSeconds;
        }
    }
};

struct AssetWriter::Input {
    CodecContextPointer context;
    AVStream* stream = nullptr;
    FramePointer frame;
    PacketPointer packet { av_packet_alloc() };
    // Set on the encoding thread, read by the appending one.
    std::atomic<bool> finished { false };
    // Video
    std::optional<VideoWriterSettings> video;
    int mediaTimescale = 600;
    MediaTime frameDuration = MediaTime(1, 25);
    ScaleContextPointer scaler;
    int pictures = 0;
    int64_t lastPts = std::numeric_limits<int64_t>::min();
    // Audio
    std::optional<AudioWriterSettings> audio;
    std::vector<float> pending;
    int channels = 2; // of the appended samples
    int64_t nextSample = 0;
    bool timed = false;
    SwrContext* resampler = nullptr;
    int resamplerRate = 0;
    ~Input() { swr_free(&resampler); }
};

AssetWriter::AssetWriter(QString path, FileType fileType)
    : m_path(std::move(path))
    , m_fileType(fileType)
{
    quietExportEncoders();
}

AssetWriter::~AssetWriter()
{
    stopRealTimeQueue(true);
}

bool AssetWriter::enqueue(
    bool video, std::function<void()> work, Admission admission, qsizetype bytes, double soundSeconds)
{
    {
        std::lock_guard lock(m_queue->mutex);
        if (!video)
            bytes = 0;
        else if (bytes <= 0)
            bytes = m_queue->pictureBytes;
        const qsizetype reserve = admission == Admission::keyReserve ? realTimeKeyReserve * m_queue->pictureBytes : 0;
        if (video)
            soundSeconds = 0;
        const bool full = video ? m_queue->videoBytes + bytes > m_queue->videoBudget + reserve
                                : m_queue->soundSeconds + soundSeconds > realTimeSoundSeconds;
        if (m_queue->stopping || (admission != Admission::beyondDepth && full))
            return false;
        ++m_queue->pending[video];
        m_queue->videoBytes += bytes;
        m_queue->soundSeconds += soundSeconds;
        m_queue->jobs[video].push_back({ video, bytes, soundSeconds, [this, work = std::move(work)] {
                                            if (isWriting())
                                                encodeOrFail(work);
                                        } });
    }
    m_queue->wake.notify_one();
    return true;
}

void AssetWriter::encodeOrFail(const std::function<void()>& work)
{
    try {
        work();
    } catch (const AssetWriterAppendError& error) {
        fail(MediaError(MediaErrorCode::EncodingFailed, m_path, QString::fromStdString(error.what())));
    }
}

void AssetWriter::stopRealTimeQueue(bool discard)
{
    if (!m_queue)
        return;
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
        m_queue->discard = m_queue->discard || discard;
    }
    m_queue->wake.notify_one();
    if (m_queue->thread.joinable() && m_queue->thread.get_id() != std::this_thread::get_id())
        m_queue->thread.join();
}

bool AssetWriter::isReadyForMoreMediaData(bool video) const
{
    if (!isWriting() || !(video ? m_video : m_audio))
        return false;
    if (!m_queue)
        return true;
    std::lock_guard lock(m_queue->mutex);
    return !m_queue->stopping
        && (video ? m_queue->videoBytes + m_queue->pictureBytes <= m_queue->videoBudget
                  : m_queue->soundSeconds < realTimeSoundSeconds);
}

std::optional<MediaError> AssetWriter::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void AssetWriter::fail(MediaError error)
{
    {
        std::lock_guard lock(m_errorMutex);
        if (!m_error)
            m_error = std::move(error);
    }
    m_status = Status::Failed;
}

void AssetWriter::failOnWriteError(const MediaError& error)
{
    // A file that refuses data (full disk, lost folder) cannot be finished: the writer fails at once.
    if (error.code() == MediaErrorCode::WritingFailed)
        fail(error);
}

bool AssetWriter::canAddVideoInput(const VideoWriterSettings& settings) const
{
    return m_status == Status::Unknown && !m_video && writerVideoEncoder(settings.codec) && settings.width > 0
        && settings.height > 0;
}

bool AssetWriter::addVideoInput(const VideoWriterSettings& settings, int mediaTimescale, const MediaTime& frameDuration)
{
    if (!canAddVideoInput(settings))
        return false;
    m_video = std::make_unique<Input>();
    m_video->video = settings;
    if (mediaTimescale > 0)
        m_video->mediaTimescale = mediaTimescale;
    if (frameDuration.isNumeric() && frameDuration > MediaTime::zero())
        m_video->frameDuration = frameDuration;
    return true;
}

bool AssetWriter::canAddAudioInput(const AudioWriterSettings& settings) const
{
    return m_status == Status::Unknown && !m_audio && settings.formatID && writerEncodesAudioFormat(*settings.formatID)
        && settings.sampleRate > 0 && settings.channels > 0 && settings.channels <= 8;
}

bool AssetWriter::addAudioInput(const AudioWriterSettings& settings)
{
    if (!canAddAudioInput(settings))
        return false;
    m_audio = std::make_unique<Input>();
    m_audio->audio = settings;
    m_audio->channels = settings.channels;
    return true;
}

bool AssetWriter::startWriting()
{
    if (m_status != Status::Unknown || !m_video) {
        fail(MediaError(MediaErrorCode::WritingFailed, m_path));
        return false;
    }
    m_output = std::make_unique<ExportOutput>();
    if (auto error = openExportOutput(m_output->format, m_path, m_segments || m_fileType == FileType::Mpeg4)) {
        fail(*error);
        return false;
    }
    if (m_segments && !openSegmentOutput()) {
        fail(MediaError(MediaErrorCode::WritingFailed, m_path));
        return false;
    }
    const bool globalHeader = m_output->format->oformat->flags & AVFMT_GLOBALHEADER;

    const VideoWriterSettings& settings = *m_video->video;
    const char* encoderName = writerVideoEncoder(settings.codec);
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder) {
        fail(MediaError(MediaErrorCode::EncoderNotFound, QString(), QString::fromLatin1(encoderName)));
        return false;
    }
    m_video->context.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* video = m_video->context.get();
    video->width = evenPictureSide(settings.width);
    video->height = evenPictureSide(settings.height);
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational { 1, m_video->mediaTimescale };
    const MediaTime& spacing = m_video->frameDuration;
    video->framerate = AVRational { spacing.timescale(), int(std::min<int64_t>(spacing.value(), INT32_MAX)) };
    if (settings.averageBitRate && *settings.averageBitRate > 0)
        video->bit_rate = *settings.averageBitRate;
    if (settings.maxKeyFrameInterval && *settings.maxKeyFrameInterval > 0)
        video->gop_size = *settings.maxKeyFrameInterval;
    if (settings.allowFrameReordering == false)
        video->max_b_frames = 0;
    // The encoder's own threads, one per core as the ffmpeg program has them: a single one leaves a 1080p camera
    // on two cores to a busy encoder that refuses pictures.
    video->thread_count = 0;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    if (settings.profileLevel)
        applyProfileLevel(video, *settings.profileLevel);
    const bool cutsMakeKeys = settings.keyFramesAtCuts.value_or(true);
    if (settings.codec == QLatin1String("hvc1"))
        av_opt_set(video->priv_data, "x265-params", cutsMakeKeys ? "log-level=error" : "log-level=error:scenecut=0", 0);
    else if (!cutsMakeKeys)
        av_opt_set_int(video->priv_data, "sc_threshold", 0, 0);
    // A live segment leaves the encoder with its last frame, not a second later (no look-ahead, no B-frames), and
    // a fast preset keeps the encoder ahead of the camera beside the recording's own.
    if (m_segments) {
        av_opt_set(video->priv_data, "tune", "zerolatency", 0);
        av_opt_set(video->priv_data, "preset", "veryfast", 0);
    }
    // A key frame asked for starts the encoder's own count towards its interval: a caller asking for one each
    // second gets one, not a second one of the encoder's in between.
    av_opt_set_int(video->priv_data, "forced-idr", 1, 0);
    if (globalHeader)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int opened = avcodec_open2(video, encoder, nullptr);
    if (opened < 0) {
        fail(*exportFailure(MediaErrorCode::EncoderNotFound, QString(), opened));
        return false;
    }
    m_video->stream = avformat_new_stream(m_output->format, nullptr);
    if (!m_video->stream) {
        fail(MediaError(MediaErrorCode::WritingFailed, m_path));
        return false;
    }
    avcodec_parameters_from_context(m_video->stream->codecpar, video);
    if (settings.codec == QLatin1String("hvc1"))
        m_video->stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    m_video->stream->time_base = video->time_base;
    m_video->stream->avg_frame_rate = video->framerate;
    m_video->frame.reset(av_frame_alloc());
    m_video->frame->format = AV_PIX_FMT_YUV420P;
    m_video->frame->width = video->width;
    m_video->frame->height = video->height;
    if (av_frame_get_buffer(m_video->frame.get(), 0) < 0) {
        fail(MediaError(MediaErrorCode::EncodingFailed, m_path));
        return false;
    }

    if (m_audio) {
        const AudioWriterSettings& sound = *m_audio->audio;
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) {
            fail(MediaError(MediaErrorCode::EncoderNotFound, QString(), QStringLiteral("aac")));
            return false;
        }
        m_audio->context.reset(avcodec_alloc_context3(aac));
        AVCodecContext* audio = m_audio->context.get();
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = int(std::lround(sound.sampleRate));
        audio->ch_layout = writerChannelLayout(aac, sound.channels);
        if (sound.bitRate && *sound.bitRate > 0)
            audio->bit_rate = *sound.bitRate;
        else if (sound.bitRatePerChannel && *sound.bitRatePerChannel > 0)
            audio->bit_rate = std::int64_t(*sound.bitRatePerChannel) * sound.channels;
        audio->time_base = AVRational { 1, audio->sample_rate };
        if (globalHeader)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        opened = avcodec_open2(audio, aac, nullptr);
        if (opened < 0) {
            fail(*exportFailure(MediaErrorCode::EncoderNotFound, QString(), opened));
            return false;
        }
        m_audio->stream = avformat_new_stream(m_output->format, nullptr);
        if (!m_audio->stream) {
            fail(MediaError(MediaErrorCode::WritingFailed, m_path));
            return false;
        }
        avcodec_parameters_from_context(m_audio->stream->codecpar, audio);
        m_audio->stream->time_base = audio->time_base;
        m_audio->frame.reset(av_frame_alloc());
        m_audio->frame->format = AV_SAMPLE_FMT_FLTP;
        m_audio->frame->sample_rate = audio->sample_rate;
        m_audio->frame->nb_samples = audio->frame_size > 0 ? audio->frame_size : 1024;
        av_channel_layout_copy(&m_audio->frame->ch_layout, &audio->ch_layout);
        if (av_frame_get_buffer(m_audio->frame.get(), 0) < 0) {
            fail(MediaError(MediaErrorCode::EncodingFailed, m_path));
            return false;
        }
    }

    MuxerOptions options;
    if (m_fragmentInterval.isNumeric() && m_fragmentInterval > MediaTime::zero() && !m_segments) {
        options = m_fragmentOptions;
        options.emplace_back("frag_duration", QByteArray::number(m_fragmentInterval.ticksInTimeBase(1, 1000000)));
    }
    if (m_segments)
        options.emplace_back("movflags", "+empty_moov+default_base_moof+frag_custom+skip_trailer");
    if (m_movieTimescale > 0)
        options.emplace_back("movie_timescale", QByteArray::number(m_movieTimescale));
    // The track keeps the time scale it was given, so pictures on a grid stay exactly on it.
    options.emplace_back("video_track_timescale", QByteArray::number(m_video->mediaTimescale));
    if (!m_segments)
        m_output->descriptor = m_outputDescriptor;
    if (auto error
        = writeExportHeader(*m_output, m_path, m_optimizeForNetworkUse && !m_segments, m_metadata, options)) {
        fail(*error);
        return false;
    }
    if (m_segments)
        deliverInitializationSegment();
    if (m_realTime) {
        m_queue = std::make_unique<RealTimeQueue>();
        if (m_video) {
            const qsizetype pictureBytes = qsizetype(m_video->frame->width) * m_video->frame->height * 4;
            const qsizetype depth = std::clamp<qsizetype>(realTimeVideoBytes / std::max<qsizetype>(1, pictureBytes),
                realTimeVideoMinimumDepth, realTimeVideoDepth);
            m_queue->pictureBytes = pictureBytes;
            // At least two seconds of decoded pictures of the movie's size: what a busy encoder on two cores
            // falls behind by before it catches up.
            const double rate = 1 / std::max(m_video->frameDuration.seconds(), 1e-3);
            const auto decodedSeconds = qsizetype(std::ceil(realTimeDecodedSeconds * rate))
                * (qsizetype(m_video->frame->width) * m_video->frame->height * 3 / 2);
            m_queue->videoBudget = std::max(depth * pictureBytes, decodedSeconds);
        }
        m_queue->thread = std::thread([queue = m_queue.get()] { queue->run(); });
    }
    m_status = Status::Writing;
    return true;
}

bool AssetWriter::appendVideoQueued(const QImage& picture, std::shared_ptr<const AVFrame> decoded,
    const MediaTime& presentationTime, bool forceKeyFrame, Admission admission)
{
    if (!isWriting() || !m_video || m_video->finished)
        return false;
    if (!m_queue) {
        encodeVideo(picture, decoded, presentationTime, forceKeyFrame);
        return true;
    }
    // The pattern refuses as a full queue does: a key frame then goes into the reserve.
    if (admission == Admission::queue && !m_segments && assetwritertesthooks::refused(m_offeredPictures++))
        return false;
    if (admission == Admission::keyReserve && !m_segments) {
        ++m_offeredPictures;
        if (assetwritertesthooks::keyRefused(m_offeredKeys++))
            return false;
    }
    // A decoded picture waits as its decoder's 4:2:0 planes, a 32-bit one at the movie's size.
    const qsizetype bytes = decoded ? qsizetype(decoded->width) * decoded->height * 3 / 2 : 0;
    return enqueue(
        true,
        [this, picture, decoded = std::move(decoded), presentationTime, forceKeyFrame] {
            encodeVideo(picture, decoded, presentationTime, forceKeyFrame);
        },
        admission, bytes);
}

void AssetWriter::encodeVideo(const QImage& picture, const std::shared_ptr<const AVFrame>& decoded,
    const MediaTime& presentationTime, bool forceKeyFrame)
{
    Input& input = *m_video;
    assetwritertesthooks::waitWhileVideoEncodingHeld();
    const int failAfter = assetwritertesthooks::videoFailureAfter();
    if (failAfter >= 0 && input.pictures >= failAfter)
        throw AssetWriterAppendError("The video encoder refused a picture");
    if (picture.isNull() && !decoded)
        throw AssetWriterAppendError("An empty picture cannot be encoded");
    const int64_t pts = presentationTime.ticksInTimeBase(1, input.mediaTimescale);
    if (pts <= input.lastPts)
        throw AssetWriterAppendError("Pictures must be appended in presentation order");
    AVFrame* frame = input.frame.get();
    // A decoded picture the encoder takes as it is goes in by reference, as the ffmpeg program hands its decoder's
    // pictures on, not copied into the writer's frame first.
    const FramePointer reference = decoded ? decodedAsFrame(*decoded, *frame) : nullptr;
    if (reference) {
        frame = reference.get();
    } else {
        if (av_frame_make_writable(frame) < 0)
            throw AssetWriterAppendError("No memory for the picture");
        if (!(decoded ? writeDecodedToFrame(*decoded, *frame, input.scaler)
                      : writePictureToFrame(picture, *frame, input.scaler)))
            throw AssetWriterAppendError("The picture cannot be converted for the encoder");
    }
    frame->pts = pts;
    frame->pict_type = forceKeyFrame || segmentStartsAt(pts) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    std::lock_guard lock(m_muxMutex);
    if (!m_output)
        return;
    if (auto error = sendAndWrite(input, frame)) {
        failOnWriteError(*error);
        throw AssetWriterAppendError(error->localizedDescription().toStdString());
    }
    input.lastPts = pts;
    ++input.pictures;
}

bool AssetWriter::appendLastAudio(const MediaTime& end)
{
    if (!isWriting() || !m_audio || m_audio->finished || !m_soundByTime)
        return false;
    if (!m_queue) {
        encodeAudio({}, end, MediaTime::zero(), 0);
        return true;
    }
    return enqueue(
        false,
        [this, end] {
            encodeAudio({}, end, MediaTime::zero(), 0);
        },
        Admission::beyondDepth);
}

bool AssetWriter::appendAudio(
    const std::vector<float>& samples, const MediaTime& presentationTime, const MediaTime& trimAtStart, int sampleRate)
{
    if (!isWriting() || !m_audio || m_audio->finished)
        return false;
    if (!m_queue) {
        encodeAudio(samples, presentationTime, trimAtStart, sampleRate);
        return true;
    }
    const int rate = sampleRate > 0 ? sampleRate : m_audio->context->sample_rate;
    const double seconds
        = double(samples.size()) / double(std::max(m_audio->channels, 1)) / double(std::max(rate, 1));
    return enqueue(
        false,
        [this, samples, presentationTime, trimAtStart, sampleRate] {
            encodeAudio(samples, presentationTime, trimAtStart, sampleRate);
        },
        Admission::queue, 0, seconds);
}

void AssetWriter::encodeAudio(
    const std::vector<float>& samples, const MediaTime& presentationTime, const MediaTime& trimAtStart, int sampleRate)
{
    Input& input = *m_audio;
    const int rate = input.context->sample_rate;
    const auto channels = size_t(input.channels);
    const int sourceRate = sampleRate > 0 ? sampleRate : rate;
    size_t skip = 0;
    if (trimAtStart > MediaTime::zero())
        skip = size_t(std::max<int64_t>(0, trimAtStart.ticksInTimeBase(1, sourceRate))) * channels;
    skip = std::min(skip / channels * channels, samples.size() / channels * channels);
    if (m_soundByTime && !input.timed) {
        // The sound starts with the pictures, at zero.
        input.nextSample = 0;
        input.timed = true;
    }
    if (m_soundByTime) {
        // Where the kept sound starts against where the sound in hand ends, in frames of the output rate; the
        // resampler's few frames of delay are no gap.
        constexpr int64_t resamplerSlack = 32;
        const int64_t start
            = (presentationTime + MediaTime(int64_t(skip / channels), sourceRate)).ticksInTimeBase(1, rate);
        const int64_t end = input.nextSample + int64_t(input.pending.size() / channels);
        if (start > end + resamplerSlack) {
            input.pending.resize(input.pending.size() + size_t(start - end) * channels, 0.0f);
        } else if (start < end - resamplerSlack) {
            const int64_t cut
                = MediaTime(end - start, rate).ticksInTimeBase(1, sourceRate, MediaTime::Rounding::AwayFromZero);
            skip = std::min(skip + size_t(cut) * channels, samples.size() / channels * channels);
        }
    }
    if (!input.timed) {
        // The sound starts where the first kept sample lies.
        input.nextSample
            = (presentationTime + MediaTime(int64_t(skip / channels), sourceRate)).ticksInTimeBase(1, rate);
        input.timed = true;
    }
    const int frames = int((samples.size() - skip) / channels);
    if (sourceRate == rate) {
        input.pending.insert(input.pending.end(), samples.begin() + std::ptrdiff_t(skip),
            samples.begin() + std::ptrdiff_t(skip + size_t(frames) * channels));
    } else {
        if (!input.resampler || input.resamplerRate != sourceRate) {
            swr_free(&input.resampler);
            AVChannelLayout layout {};
            av_channel_layout_default(&layout, input.channels);
            if (swr_alloc_set_opts2(&input.resampler, &layout, AV_SAMPLE_FMT_FLT, rate, &layout, AV_SAMPLE_FMT_FLT,
                    sourceRate, 0, nullptr)
                    < 0
                || swr_init(input.resampler) < 0) {
                av_channel_layout_uninit(&layout);
                throw AssetWriterAppendError("The sound cannot be resampled");
            }
            av_channel_layout_uninit(&layout);
            input.resamplerRate = sourceRate;
        }
        const int room = swr_get_out_samples(input.resampler, frames);
        const size_t start = input.pending.size();
        input.pending.resize(start + size_t(std::max(room, 0)) * channels);
        auto* out = reinterpret_cast<uint8_t*>(input.pending.data() + start);
        const auto* in = reinterpret_cast<const uint8_t*>(samples.data() + skip);
        const int converted = swr_convert(input.resampler, &out, room, &in, frames);
        input.pending.resize(start + size_t(std::max(converted, 0)) * channels);
        if (converted < 0)
            throw AssetWriterAppendError("The sound cannot be resampled");
    }
    writeAudioFrames(false);
}

void AssetWriter::writeAudioFrames(bool flushAll)
{
    Input& input = *m_audio;
    AVFrame* frame = input.frame.get();
    const int size = frame->nb_samples;
    const auto channels = size_t(input.channels);
    const int planes = frame->ch_layout.nb_channels;
    while (input.pending.size() >= size_t(size) * channels || (flushAll && !input.pending.empty())) {
        const int frames = int(std::min(input.pending.size() / channels, size_t(size)));
        if (av_frame_make_writable(frame) < 0)
            throw AssetWriterAppendError("No memory for the sound");
        for (int plane = 0; plane < planes; ++plane) {
            auto* out = reinterpret_cast<float*>(frame->data[plane]);
            if (size_t(plane) < channels) {
                for (int i = 0; i < frames; ++i)
                    out[i] = input.pending[size_t(i) * channels + size_t(plane)];
            } else {
                std::fill(out, out + frames, 0.0f);
            }
            std::fill(out + frames, out + size, 0.0f);
        }
        input.pending.erase(input.pending.begin(), input.pending.begin() + std::ptrdiff_t(size_t(frames) * channels));
        frame->nb_samples = frames;
        frame->pts = input.nextSample;
        std::optional<MediaError> error;
        {
            std::lock_guard lock(m_muxMutex);
            if (!m_output)
                return;
            error = sendAndWrite(input, frame);
        }
        frame->nb_samples = size;
        if (error) {
            failOnWriteError(*error);
            throw AssetWriterAppendError(error->localizedDescription().toStdString());
        }
        input.nextSample += frames;
    }
}

void AssetWriter::drain(Input& input)
{
    if (input.finished || !input.context)
        return;
    input.finished = true;
    std::lock_guard lock(m_muxMutex);
    if (!m_output)
        return;
    if (auto error = sendAndWrite(input, nullptr))
        fail(*error);
}

void AssetWriter::markVideoFinished()
{
    if (m_video && isWriting())
        drain(*m_video);
}

void AssetWriter::markAudioFinished()
{
    if (!m_audio || !isWriting() || m_audio->finished)
        return;
    const auto end = [this] {
        if (m_audio->finished)
            return;
        encodeOrFail([this] { writeAudioFrames(true); });
        drain(*m_audio);
    };
    // In real time the end waits behind the sound still queued: drained first, the encoder would refuse it and
    // the file would fail. Once the queue has stopped, nothing is left behind it.
    if (m_queue && enqueue(false, end, Admission::beyondDepth))
        return;
    end();
}

void AssetWriter::finishWriting(std::function<void()> completion)
{
    std::thread([self = shared_from_this(), completion = std::move(completion)] {
        self->stopRealTimeQueue(false);
        if (self->isWriting()) {
            self->markVideoFinished();
            self->markAudioFinished();
        }
        if (self->isWriting()) {
            std::lock_guard lock(self->m_muxMutex);
            if (self->m_segments)
                self->finishSegments();
            const int ended = av_write_trailer(self->m_output->format);
            if (ended < 0)
                self->fail(*exportFailure(MediaErrorCode::WritingFailed, self->m_path, ended));
            else
                self->m_status = Status::Completed;
            self->m_output.reset();
        }
        if (completion)
            completion();
    }).detach();
}

void AssetWriter::cancelWriting()
{
    Status expected = Status::Writing;
    if (!m_status.compare_exchange_strong(expected, Status::Cancelled)) {
        expected = Status::Unknown;
        if (!m_status.compare_exchange_strong(expected, Status::Cancelled))
            return;
    }
    stopRealTimeQueue(true);
    std::lock_guard lock(m_muxMutex);
    m_output.reset();
    // A file the caller opened is the caller's to take away.
    if (!m_outputDescriptor)
        QFile::remove(m_path);
}
