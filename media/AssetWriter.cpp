#include "media/AssetWriter.h"

#include "media/ExportOutput.h"
#include "media/FFmpegPointers.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

std::atomic<int> writerVideoFailureAfter { -1 };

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

int writerEven(int value)
{
    return std::max(2, value / 2 * 2);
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

} // namespace

struct AssetWriter::Input {
    CodecContextPointer context;
    AVStream* stream = nullptr;
    FramePointer frame;
    PacketPointer packet { av_packet_alloc() };
    bool finished = false;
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
    int64_t nextSample = 0;
    bool timed = false;
};

AssetWriter::AssetWriter(QString path, FileType fileType)
    : m_path(std::move(path))
    , m_fileType(fileType)
{
    quietExportEncoders();
}

AssetWriter::~AssetWriter() = default;

void AssetWriter::setVideoFailureAfterForTesting(int pictures)
{
    writerVideoFailureAfter = pictures;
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
        && settings.sampleRate > 0 && settings.channels > 0;
}

bool AssetWriter::addAudioInput(const AudioWriterSettings& settings)
{
    if (!canAddAudioInput(settings))
        return false;
    m_audio = std::make_unique<Input>();
    m_audio->audio = settings;
    return true;
}

bool AssetWriter::startWriting()
{
    if (m_status != Status::Unknown || !m_video) {
        fail(MediaError(MediaErrorCode::WritingFailed, m_path));
        return false;
    }
    m_output = std::make_unique<ExportOutput>();
    if (auto error = openExportOutput(m_output->format, m_path, m_fileType == FileType::Mpeg4)) {
        fail(*error);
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
    // 4:2:0 pictures need even sides.
    video->width = writerEven(settings.width);
    video->height = writerEven(settings.height);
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
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    if (settings.profileLevel)
        applyProfileLevel(video, *settings.profileLevel);
    if (settings.codec == QLatin1String("hvc1"))
        av_opt_set(video->priv_data, "x265-params", "log-level=error", 0);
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
        // The input is always stereo: the reader mixes every source down to two channels.
        av_channel_layout_default(&audio->ch_layout, 2);
        if (sound.bitRate && *sound.bitRate > 0)
            audio->bit_rate = *sound.bitRate;
        else if (sound.bitRatePerChannel && *sound.bitRatePerChannel > 0)
            audio->bit_rate = std::int64_t(*sound.bitRatePerChannel) * 2; // of the two channels written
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

    std::vector<std::pair<QByteArray, QByteArray>> options;
    if (m_movieTimescale > 0)
        options.emplace_back("movie_timescale", QByteArray::number(m_movieTimescale));
    // The track keeps the time scale it was given, so pictures on a grid stay exactly on it.
    options.emplace_back("video_track_timescale", QByteArray::number(m_video->mediaTimescale));
    if (auto error = writeExportHeader(*m_output, m_path, m_optimizeForNetworkUse, m_metadata, options)) {
        fail(*error);
        return false;
    }
    m_status = Status::Writing;
    return true;
}

bool AssetWriter::appendVideo(const QImage& picture, const MediaTime& presentationTime, bool forceKeyFrame)
{
    if (!isWriting() || !m_video || m_video->finished)
        return false;
    Input& input = *m_video;
    const int failAfter = writerVideoFailureAfter.load();
    if (failAfter >= 0 && input.pictures >= failAfter)
        throw AssetWriterAppendError("The video encoder refused a picture");
    if (picture.isNull())
        throw AssetWriterAppendError("An empty picture cannot be encoded");
    const int64_t pts = presentationTime.ticksInTimeBase(1, input.mediaTimescale);
    if (pts <= input.lastPts)
        throw AssetWriterAppendError("Pictures must be appended in presentation order");
    QImage source = picture;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32
        && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32);
    AVFrame* frame = input.frame.get();
    input.scaler.reset(sws_getCachedContext(input.scaler.release(), source.width(), source.height(),
        AV_PIX_FMT_BGRA, frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!input.scaler)
        throw AssetWriterAppendError("The picture cannot be converted for the encoder");
    sws_setColorspaceDetails(input.scaler.get(), sws_getCoefficients(SWS_CS_ITU709), 1,
        sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    if (av_frame_make_writable(frame) < 0)
        throw AssetWriterAppendError("No memory for the picture");
    const uint8_t* planes[] = { source.constBits() };
    const int strides[] = { int(source.bytesPerLine()) };
    sws_scale(input.scaler.get(), planes, strides, 0, source.height(), frame->data, frame->linesize);
    frame->pts = pts;
    frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    std::lock_guard lock(m_muxMutex);
    if (!m_output)
        return false;
    if (auto error = exportSendAndWrite(
            input.context.get(), frame, m_output->format, input.stream, input.packet.get(), m_path)) {
        failOnWriteError(*error);
        throw AssetWriterAppendError(error->localizedDescription().toStdString());
    }
    input.lastPts = pts;
    ++input.pictures;
    return true;
}

bool AssetWriter::appendAudio(
    const std::vector<float>& samples, const MediaTime& presentationTime, const MediaTime& trimAtStart)
{
    if (!isWriting() || !m_audio || m_audio->finished)
        return false;
    Input& input = *m_audio;
    const int rate = input.context->sample_rate;
    size_t skip = 0;
    if (trimAtStart > MediaTime::zero())
        skip = size_t(std::max<int64_t>(0, trimAtStart.ticksInTimeBase(1, rate))) * 2;
    skip = std::min(skip, samples.size());
    if (!input.timed) {
        // The sound starts where the first kept sample lies.
        input.nextSample = presentationTime.ticksInTimeBase(1, rate) + int64_t(skip / 2);
        input.timed = true;
    }
    input.pending.insert(input.pending.end(), samples.begin() + std::ptrdiff_t(skip), samples.end());
    writeAudioFrames(false);
    return true;
}

void AssetWriter::writeAudioFrames(bool flushAll)
{
    Input& input = *m_audio;
    AVFrame* frame = input.frame.get();
    const int size = frame->nb_samples;
    while (input.pending.size() >= size_t(size) * 2 || (flushAll && !input.pending.empty())) {
        const int frames = int(std::min(input.pending.size() / 2, size_t(size)));
        if (av_frame_make_writable(frame) < 0)
            throw AssetWriterAppendError("No memory for the sound");
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < frames; ++i) {
            left[i] = input.pending[size_t(i) * 2];
            right[i] = input.pending[size_t(i) * 2 + 1];
        }
        for (int i = frames; i < size; ++i)
            left[i] = right[i] = 0;
        input.pending.erase(input.pending.begin(), input.pending.begin() + std::ptrdiff_t(frames) * 2);
        frame->nb_samples = frames;
        frame->pts = input.nextSample;
        std::optional<MediaError> error;
        {
            std::lock_guard lock(m_muxMutex);
            if (!m_output)
                return;
            error = exportSendAndWrite(
                input.context.get(), frame, m_output->format, input.stream, input.packet.get(), m_path);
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
    if (auto error
        = exportSendAndWrite(input.context.get(), nullptr, m_output->format, input.stream, input.packet.get(), m_path))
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
    try {
        writeAudioFrames(true);
    } catch (const AssetWriterAppendError& error) {
        fail(MediaError(MediaErrorCode::EncodingFailed, m_path, QString::fromStdString(error.what())));
    }
    drain(*m_audio);
}

void AssetWriter::finishWriting(std::function<void()> completion)
{
    std::thread([self = shared_from_this(), completion = std::move(completion)] {
        if (self->isWriting()) {
            self->markVideoFinished();
            self->markAudioFinished();
        }
        if (self->isWriting()) {
            std::lock_guard lock(self->m_muxMutex);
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
    std::lock_guard lock(m_muxMutex);
    m_output.reset();
    QFile::remove(m_path);
}
