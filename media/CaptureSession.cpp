/*
 * Opens up to one video and one audio device with FFmpeg and runs the threads that turn their
 * packets into time-stamped samples for the output handlers. Video takes two threads: a reader
 * decodes and stamps pictures into a short mailbox, and a deliverer takes them out, makes the
 * display copy and calls the output. Audio has one thread that reads a block and calls its output
 * directly. Devices and outputs are set before a start, because the threads use the output
 * handlers without a lock. m_mutex guards the configuration and the stream pointers, while
 * m_stopMutex lets one stop at a time join the threads, which it does with m_mutex released.
 */
#include "media/CaptureSession.h"

#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/DisplayCopier.h"
#include "media/FFmpegPointers.h"
#include "media/PictureYuv.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
}

#include <linux/videodev2.h>
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>

namespace {

// The steady clock as a count of nanoseconds over a timescale of 1000000000, so 1.5 s is
// 1500000000/1000000000 and no rounding through a double takes place.
MediaTime steadyNow()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return MediaTime(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), 1000000000);
}

// Names the calling thread, so it has to run inside the new thread. A name beyond the limit would
// be refused whole, not shortened, hence the cut.
void nameThread(const std::string& label)
{
    // Linux keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
}

struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// The demuxer's option of a V4L2 pixel format: compressed formats by codec, raw ones by pixel format.
void setV4L2PixelFormatOption(AVDictionary** options, std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        av_dict_set(options, "input_format", "mjpeg", 0);
        return;
    case V4L2_PIX_FMT_H264:
        av_dict_set(options, "input_format", "h264", 0);
        return;
    case V4L2_PIX_FMT_YUYV:
        av_dict_set(options, "input_format", "yuyv422", 0);
        return;
    case V4L2_PIX_FMT_UYVY:
        av_dict_set(options, "input_format", "uyvy422", 0);
        return;
    case V4L2_PIX_FMT_NV12:
        av_dict_set(options, "input_format", "nv12", 0);
        return;
    case V4L2_PIX_FMT_YUV420:
        av_dict_set(options, "input_format", "yuv420p", 0);
        return;
    case V4L2_PIX_FMT_RGB24:
        av_dict_set(options, "input_format", "rgb24", 0);
        return;
    case V4L2_PIX_FMT_BGR24:
        av_dict_set(options, "input_format", "bgr24", 0);
        return;
    default:
        return;
    }
}

// Keeps the rate a fraction, so that 1001/30000 becomes "30000/1001" and not a rounded decimal. A
// duration of zero would put 0 in the denominator; the caller filters it out.
QString rateOption(const MediaTime& frameDuration)
{
    // A frame duration of value/timescale is a rate of timescale/value.
    return QStringLiteral("%1/%2").arg(frameDuration.timescale()).arg(frameDuration.value());
}

// Builds the demuxer options of a device from its active format: the format, size and rate are set here, so they
// hold for as long as the device is open.
AVDictionary* inputOptions(const CaptureInputDevice& device)
{
    // av_dict_set allocates the dictionary at the first entry, so this stays null when no option
    // applies. The caller owns the result.
    AVDictionary* options = nullptr;
    const auto& description = device.description();
    const auto format = device.activeFormat();
    const QString& kind = description.inputFormat;
    if (kind == QLatin1String("video4linux2") || kind == QLatin1String("v4l2")) {
        // A size is passed on only when both sides are known; otherwise the demuxer picks its own.
        if (format && format->width > 0 && format->height > 0) {
            av_dict_set(&options, "video_size",
                QStringLiteral("%1x%2").arg(format->width).arg(format->height).toLatin1().constData(), 0);
        }
        if (format)
            setV4L2PixelFormatOption(&options, format->pixelFormat);
        // The shortest frame duration is the highest rate, so the device is asked for the fastest
        // rate the active configuration permits.
        const MediaTime duration = device.activeVideoMinFrameDuration();
        if (duration.isValid() && duration.value() > 0)
            av_dict_set(&options, "framerate", rateOption(duration).toLatin1().constData(), 0);
    } else if (kind == QLatin1String("pulse") || kind == QLatin1String("alsa")) {
        // The fallbacks also size the fragment below: 48000 / 50 = 960 frames, times 2 channels,
        // times 2 bytes for a 16-bit sample, gives 3840 bytes or 20 ms.
        const int rate = format && format->sampleRate > 0 ? format->sampleRate : 48000;
        const int channels = format && format->channels > 0 ? format->channels : 2;
        av_dict_set_int(&options, "sample_rate", rate, 0);
        av_dict_set_int(&options, "channels", channels, 0);
        // Blocks of about 20 ms: level meters and the writer see the sound without a long delay.
        if (kind == QLatin1String("pulse"))
            av_dict_set_int(&options, "fragment_size", rate / 50 * channels * 2, 0);
    }
    return options;
}

// FFmpeg calls this while it blocks. A result of 1 makes the blocked call return an error, which
// the readers tell from a lost device by looking at the same flag.
int interruptWhenStopping(void* flag)
{
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// Opens a device's demuxer, reading its streams; the stop flag interrupts blocking reads.
FormatContextPointer openDevice(const CaptureInputDevice& device, std::atomic<bool>& stopping, MediaError& error)
{
    const auto& description = device.description();
    // Registration comes before the lookup, which can find only formats that are registered.
    if (const auto missing = CaptureDeviceDiscovery::registerInputFormats()) {
        error = MediaError(MediaErrorCode::DecoderNotFound, description.name, *missing);
        return nullptr;
    }
    const AVInputFormat* input = av_find_input_format(description.inputFormat.toLatin1().constData());
    if (!input) {
        error = MediaError(MediaErrorCode::DecoderNotFound, description.name, description.inputFormat);
        return nullptr;
    }
    AVFormatContext* context = avformat_alloc_context();
    // The context keeps the address of the flag, so the flag must stay in place while the context
    // is in use. It lives in a stream on the heap, whose address does not change when its
    // unique_ptr is moved.
    context->interrupt_callback = AVIOInterruptCB { &interruptWhenStopping, &stopping };
    // A camera that stops delivering would hold a blocking read (and a stop waiting for it) for ever: read without
    // blocking and poll the stop flag between frames.
    if (description.inputFormat == QLatin1String("video4linux2") || description.inputFormat == QLatin1String("v4l2"))
        context->flags |= AVFMT_FLAG_NONBLOCK;
    std::unique_ptr<AVDictionary, DictionaryFreer> options(inputOptions(device));
    AVDictionary* passed = options.release();
    // For lavfi the URL is the filter graph itself, so choosing another format means opening
    // another graph. A format without a graph leaves the description's URL in force.
    QString url = description.url;
    if (description.inputFormat == QLatin1String("lavfi")) {
        if (const auto format = device.activeFormat(); format && !format->filterGraph.isEmpty())
            url = format->filterGraph;
    }
    // Opening takes the options it knows out of the dictionary and leaves the others in it, so the
    // rest is freed whether it succeeded or not.
    const int opened = avformat_open_input(&context, url.toUtf8().constData(), input, &passed);
    av_dict_free(&passed);
    // On failure avformat_open_input has already freed the context, which is why ownership is
    // taken only after this check.
    if (opened < 0) {
        error = MediaError(MediaErrorCode::UnreadableFile, description.name, ffmpegErrorText(opened));
        return nullptr;
    }
    FormatContextPointer owned(context);
    // Reads ahead to fill in the stream parameters that the decoder and the audio format check
    // depend on. From here on an early return closes the device through its owner.
    if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams == 0) {
        error = MediaError(MediaErrorCode::NoMediaTracks, description.name);
        return nullptr;
    }
    return owned;
}

} // namespace

// The state the reader and the deliverer share. Once they run, the demuxer and decoder belong to
// the reader, and mailboxMutex guards the waiting pictures and readerDone. Both threads hold a
// reference to this object, so they must be joined before it is destroyed.
struct CaptureSession::VideoStream {
    FormatContextPointer format;
    CodecContextPointer decoder;
    int streamIndex = -1;
    AVRational timeBase { 1, 1 };
    // Stays invalid when the stream states no usable rate, and goes into the samples like that.
    MediaTime frameDuration = MediaTime::invalid();
    // True for a source that does not keep real time by itself; the reader then holds back each
    // frame that has a timestamp.
    bool paced = false;
    std::atomic<bool> stopping { false };
    std::thread reader;
    std::thread deliverer;

    // The pictures waiting for the output, oldest first. Two absorb a scheduling hiccup of the delivering thread;
    // a third arrival means the output is late, and the oldest is dropped.
    struct Waiting {
        FramePointer frame;
        MediaTime time;
        std::int64_t sequence = 0;
    };
    static constexpr std::size_t maximumWaitingFrames = 2;
    std::mutex mailboxMutex;
    std::condition_variable mailboxWake;
    std::deque<Waiting> waiting;
    // Set by the reader as it leaves its loop. The deliverer ends once this is true and nothing
    // waits any more.
    bool readerDone = false;
    // Wakes the reader from its wait for a paced frame's time, so that a stop does not wait it out.
    std::condition_variable stopWake;

    // Sets the flag under the mailbox mutex because the reader tests it under that mutex before it
    // sleeps. Without the lock the wake-up could fall between the test and the sleep, and the
    // reader would sleep until the frame's time. The deliverer is not woken here; it ends through
    // readerDone.
    void stop()
    {
        {
            std::lock_guard mailbox(mailboxMutex);
            stopping.store(true);
        }
        stopWake.notify_all();
    }
};

// The state of the single audio thread. There is no mailbox, so the output's own running time
// delays the next read.
struct CaptureSession::AudioStream {
    FormatContextPointer format;
    int streamIndex = -1;
    CaptureAudioSample::SampleFormat sampleFormat = CaptureAudioSample::SampleFormat::int16;
    int sampleRate = 0;
    int channels = 0;
    std::atomic<bool> stopping { false };
    std::thread reader;
};

CaptureSession::CaptureSession(std::string label)
    : m_label(std::move(label))
{
}

// The threads use this object's members, and destroying a std::thread that was not joined ends the
// program, so they are joined first.
CaptureSession::~CaptureSession()
{
    stopRunning();
}

// Checks that the input format exists and that the device has a URL, without opening the device. A
// device that is busy or unplugged can therefore pass here and fail at the start.
std::optional<MediaError> CaptureSession::checkInput(const CaptureInputDevice& device)
{
    const auto& description = device.description();
    if (const auto missing = CaptureDeviceDiscovery::registerInputFormats())
        return MediaError(MediaErrorCode::DecoderNotFound, description.name, *missing);
    if (!av_find_input_format(description.inputFormat.toLatin1().constData()))
        return MediaError(MediaErrorCode::DecoderNotFound, description.name, description.inputFormat);
    if (description.url.isEmpty())
        return MediaError(MediaErrorCode::FileNotFound, description.name);
    return std::nullopt;
}

bool CaptureSession::canAddInput(const CaptureInputDevice& device) const
{
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        return false;
    const auto& slot = device.mediaType() == CaptureMediaType::video ? m_videoDevice : m_audioDevice;
    return !slot && !checkInput(device);
}

bool CaptureSession::addInput(std::shared_ptr<CaptureInputDevice> device)
{
    // Asked before the lock is taken, because canAddInput locks the same mutex, which is not
    // recursive.
    if (!device || !canAddInput(*device))
        return false;
    std::lock_guard lock(m_mutex);
    (device->mediaType() == CaptureMediaType::video ? m_videoDevice : m_audioDevice) = std::move(device);
    return true;
}

void CaptureSession::removeAllInputs()
{
    // Comes before the lock, since stopRunning takes m_mutex itself.
    stopRunning();
    std::lock_guard lock(m_mutex);
    m_videoDevice.reset();
    m_audioDevice.reset();
}

// Removing audio leaves a running video stream untouched. Removing video ends the audio thread
// too, but the audio device stays configured for the next start.
void CaptureSession::removeInput(CaptureMediaType mediaType)
{
    std::unique_ptr<AudioStream> audio;
    {
        std::lock_guard lock(m_mutex);
        if (mediaType == CaptureMediaType::audio) {
            // Taken out under the lock and joined after it: an audio output that calls a locking
            // method such as audioInput would otherwise wait for this thread while this thread
            // waits for it.
            audio = std::move(m_audio);
            m_audioDevice.reset();
        }
    }
    if (mediaType == CaptureMediaType::video) {
        // The pictures need both threads of the video stream: the whole session stops with it.
        stopRunning();
        std::lock_guard lock(m_mutex);
        m_videoDevice.reset();
        return;
    }
    if (audio) {
        audio->stopping.store(true);
        if (audio->reader.joinable())
            audio->reader.join();
    }
}

// The reader threads copy the handler at the start, so one set during a run takes effect at the
// next start.
void CaptureSession::setLossHandler(LossHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_lossHandler = std::move(handler);
}

std::shared_ptr<CaptureInputDevice> CaptureSession::videoInput() const
{
    std::lock_guard lock(m_mutex);
    return m_videoDevice;
}

std::shared_ptr<CaptureInputDevice> CaptureSession::audioInput() const
{
    std::lock_guard lock(m_mutex);
    return m_audioDevice;
}

// An output cannot be replaced, only removed with removeAllOutputs and set again. Refusing while
// running also lets the deliverer read both handlers without a lock.
bool CaptureSession::setVideoOutput(VideoOutput output, DropHandler dropped)
{
    std::lock_guard lock(m_mutex);
    if (m_videoOutput || m_running.load())
        return false;
    m_videoOutput = std::move(output);
    m_dropHandler = std::move(dropped);
    return true;
}

void CaptureSession::setPreviewSize(std::function<QSize()> size)
{
    std::lock_guard lock(m_mutex);
    m_previewSize = std::move(size);
}

bool CaptureSession::setAudioOutput(AudioOutput output)
{
    std::lock_guard lock(m_mutex);
    if (m_audioOutput || m_running.load())
        return false;
    m_audioOutput = std::move(output);
    return true;
}

void CaptureSession::removeAllOutputs()
{
    // A start on another thread between the stop and the clearing would run on with handlers that are gone.
    for (;;) {
        stopRunning();
        std::lock_guard lock(m_mutex);
        // startRunning holds m_mutex throughout, so once this reads false under the lock no start
        // can slip in before the handlers are cleared. Going round again releases the lock, which
        // stopRunning needs.
        if (m_running.load())
            continue;
        m_videoOutput = {};
        m_dropHandler = {};
        m_audioOutput = {};
        return;
    }
}

bool CaptureSession::hasVideoOutput() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_videoOutput);
}

bool CaptureSession::hasAudioOutput() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_audioOutput);
}

// Keeps its value after a stop, until the next successful start sets it back to 0.
std::int64_t CaptureSession::droppedFrames() const
{
    return m_droppedFrames.load();
}

// Holds m_mutex while the devices open, so a stop or a getter on another thread waits until the
// start is through. On a running session it changes nothing and returns no errors.
CaptureSession::StartErrors CaptureSession::startRunning()
{
    StartErrors errors;
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        return errors;

    // A device without an output is not opened and gives no error.
    if (m_videoDevice && m_videoOutput) {
        auto stream = std::make_unique<VideoStream>();
        MediaError error(MediaErrorCode::UnreadableFile);
        stream->format = openDevice(*m_videoDevice, stream->stopping, error);
        if (stream->format) {
            stream->streamIndex = av_find_best_stream(stream->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (stream->streamIndex < 0)
                error = MediaError(MediaErrorCode::NoVideoTrack, m_videoDevice->localizedName());
        }
        if (stream->format && stream->streamIndex >= 0) {
            AVStream* video = stream->format->streams[stream->streamIndex];
            const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
            if (codec) {
                stream->decoder.reset(avcodec_alloc_context3(codec));
                avcodec_parameters_to_context(stream->decoder.get(), video->codecpar);
                if (avcodec_open2(stream->decoder.get(), codec, nullptr) < 0)
                    stream->decoder.reset();
            }
            if (!stream->decoder)
                error = MediaError(MediaErrorCode::DecoderNotFound, m_videoDevice->localizedName());
            stream->timeBase = video->time_base;
            // The average rate is preferred, with the stream's base rate as the fallback. The
            // duration is its inverse: 30000/1001 frames per second gives 1001/30000 s.
            const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                stream->frameDuration = MediaTime(rate.den, rate.num);
            stream->paced = !m_videoDevice->description().pacedBySource;
        }
        // The decoder exists only if the device opened, a video stream was found and its codec
        // opened, so this one test covers all the steps. Each failed step has left its reason in
        // the error.
        if (stream->decoder)
            m_video = std::move(stream);
        else
            errors.video = error;
    }

    if (m_audioDevice && m_audioOutput) {
        auto stream = std::make_unique<AudioStream>();
        MediaError error(MediaErrorCode::UnreadableFile);
        stream->format = openDevice(*m_audioDevice, stream->stopping, error);
        if (stream->format) {
            stream->streamIndex = av_find_best_stream(stream->format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (stream->streamIndex >= 0) {
                const AVCodecParameters* parameters = stream->format->streams[stream->streamIndex]->codecpar;
                stream->sampleRate = parameters->sample_rate;
                stream->channels = parameters->ch_layout.nb_channels;
                // Packets are handed on undecoded, so only the two PCM layouts a sample can
                // describe are accepted. Any other codec clears the stream index and is reported
                // as an error below.
                if (parameters->codec_id == AV_CODEC_ID_PCM_S16LE)
                    stream->sampleFormat = CaptureAudioSample::SampleFormat::int16;
                else if (parameters->codec_id == AV_CODEC_ID_PCM_F32LE)
                    stream->sampleFormat = CaptureAudioSample::SampleFormat::float32;
                else
                    stream->streamIndex = -1;
            }
            if (stream->streamIndex < 0 || stream->channels < 1)
                error = MediaError(MediaErrorCode::DecoderNotFound, m_audioDevice->localizedName());
        }
        if (stream->format && stream->streamIndex >= 0 && stream->channels > 0)
            m_audio = std::move(stream);
        else
            errors.audio = error;
    }

    // One opened stream is enough to run. With none the session stays stopped, and the errors are
    // empty if no device had an output.
    if (!m_video && !m_audio)
        return errors;
    // Reset before the threads exist, because the deliverer starts its own count of reported drops
    // at 0.
    m_droppedFrames.store(0);
    m_running.store(true);

    if (m_video) {
        // The thread refers to the stream object, not to m_video: stopRunning moves the pointer
        // away while the thread may still be running.
        VideoStream& video = *m_video;
        video.reader = std::thread([this, &video, loss = m_lossHandler] {
            nameThread(m_label + ".read");
            PacketPointer packet(av_packet_alloc());
            FramePointer frame(av_frame_alloc());
            std::int64_t sequence = 0;
            bool lost = false;
            std::optional<std::int64_t> firstPts;
            const auto started = std::chrono::steady_clock::now();
            while (!video.stopping.load()) {
                const int read = av_read_frame(video.format.get(), packet.get());
                // No packet is ready yet, which is not a loss. The 2 ms sleep keeps the loop from
                // spinning and still lets it see a stop soon.
                if (read == AVERROR(EAGAIN)) {
                    av_usleep(2000);
                    continue;
                }
                // An interrupted read fails as well, so an error counts as a loss only if nobody
                // asked for a stop.
                if (read < 0) {
                    lost = !video.stopping.load();
                    break;
                }
                if (packet->stream_index != video.streamIndex) {
                    av_packet_unref(packet.get());
                    continue;
                }
                const int sent = avcodec_send_packet(video.decoder.get(), packet.get());
                // The decoder keeps its own reference to the data, so the packet can be reused at
                // once. A packet it rejects is skipped and the reading goes on.
                av_packet_unref(packet.get());
                if (sent < 0)
                    continue;
                // One packet may yield no picture or several, so the decoder is emptied before the
                // next read.
                while (avcodec_receive_frame(video.decoder.get(), frame.get()) == 0) {
                    if (video.paced && frame->pts != AV_NOPTS_VALUE) {
                        // A filter graph runs ahead of real time: hold each frame until its time, as a camera would.
                        if (!firstPts)
                            firstPts = frame->pts;
                        // Time is counted from the first timestamp, so a stream need not begin at
                        // 0. With a time base of 1/30, a frame 3 ticks after the first is due 0.1
                        // s after the thread started.
                        const double due = double(frame->pts - *firstPts) * av_q2d(video.timeBase);
                        const auto dueAt = started
                            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due));
                        // The wait releases the mutex while it sleeps, so the deliverer can still
                        // take pictures. A frame already due passes without waiting.
                        std::unique_lock mailbox(video.mailboxMutex);
                        // Stopped before its time: a camera would not have sent it yet.
                        if (video.stopWake.wait_until(mailbox, dueAt, [&] { return video.stopping.load(); }))
                            break;
                    }
                    // Stamped after the pacing wait and before queueing, so time spent in the
                    // mailbox does not count towards the picture's time.
                    const MediaTime arrived = steadyNow();
                    std::unique_lock mailbox(video.mailboxMutex);
                    // With pictures 5 and 6 waiting, the arrival of 7 removes 5 and the output
                    // goes on with 6. The drop is counted under the lock, right before a push, so
                    // a later picture always follows to carry its report.
                    if (video.waiting.size() >= VideoStream::maximumWaitingFrames) {
                        video.waiting.pop_front();
                        m_droppedFrames.fetch_add(1);
                    }
                    // The clone shares the picture's buffers, so queueing copies no pixels. The
                    // number advances for each queued picture, so a dropped one shows as a gap in
                    // the sequence.
                    video.waiting.push_back({ FramePointer(av_frame_clone(frame.get())), arrived, sequence++ });
                    mailbox.unlock();
                    video.mailboxWake.notify_one();
                    av_frame_unref(frame.get());
                }
            }
            {
                // Reached however the loop ended. Setting it under the mutex keeps the deliverer
                // from missing the wake-up and waiting for ever.
                std::lock_guard mailbox(video.mailboxMutex);
                video.readerDone = true;
                video.mailboxWake.notify_one();
            }
            // Runs as the thread's last step. The handler must not call stopRunning from here, as
            // that would make the thread join itself.
            if (lost && loss)
                loss(CaptureMediaType::video);
        });
        video.deliverer = std::thread([this, &video, previewSize = m_previewSize] {
            nameThread(m_label);
            DisplayCopier display;
            std::int64_t droppedReported = 0;
            while (true) {
                FramePointer frame;
                MediaTime time;
                std::int64_t sequence = 0;
                {
                    std::unique_lock mailbox(video.mailboxMutex);
                    // Wakes for a picture or for the reader's end. Pictures still waiting at a
                    // stop are delivered first, so the output can be called a few more times
                    // before stopRunning returns.
                    video.mailboxWake.wait(mailbox, [&] { return !video.waiting.empty() || video.readerDone; });
                    if (video.waiting.empty())
                        break;
                    // Moved out so that the lock is gone before the slow work: the reader can go
                    // on queueing while the output is busy.
                    frame = std::move(video.waiting.front().frame);
                    time = video.waiting.front().time;
                    sequence = video.waiting.front().sequence;
                    video.waiting.pop_front();
                }
                // One report per dropped frame, as the frames were lost.
                for (const std::int64_t dropped = m_droppedFrames.load(); droppedReported < dropped;) {
                    // Catches up one by one: with 3 reported and 5 dropped, the handler is called
                    // with 4 and then 5, before the picture that follows them.
                    ++droppedReported;
                    if (m_dropHandler)
                        m_dropHandler(droppedReported);
                }
                // A camera that does not say which matrix its colours use has BT.601's, as the USB video class
                // has it.
                if (frame->colorspace == AVCOL_SPC_UNSPECIFIED)
                    frame->colorspace = AVCOL_SPC_SMPTE170M;
                // The display's copy no larger than the previews show it; the recording encodes the decoded picture.
                const QSize bounds = previewSize ? previewSize() : QSize();
                QImage image = display.copy(*frame, displaySize(QSize(frame->width, frame->height), bounds));
                if (image.isNull())
                    continue;
                // The arrival stays unset here, which leaves it to the recording writer to note
                // its own.
                CaptureVideoSample sample { std::move(image), time, video.frameDuration, sequence };
                // Ownership passes to a shared pointer, so the decoded picture lives as long as
                // some copy of the sample does, even beyond this session. The frame is const from
                // here on, so changes such as the colour matrix come before this.
                AVFrame* held = frame.release();
                sample.decoded = std::shared_ptr<const AVFrame>(held, [](const AVFrame* owned) {
                    auto* freed = const_cast<AVFrame*>(owned);
                    av_frame_free(&freed);
                });
                // Called with no lock held, so the output may use the session's getters.
                m_videoOutput(sample);
            }
        });
    }

    if (m_audio) {
        AudioStream& audio = *m_audio;
        audio.reader = std::thread([this, &audio, loss = m_lossHandler] {
            nameThread(m_label + ".audio");
            PacketPointer packet(av_packet_alloc());
            bool lost = false;
            while (!audio.stopping.load()) {
                const int read = av_read_frame(audio.format.get(), packet.get());
                if (read == AVERROR(EAGAIN)) {
                    av_usleep(2000);
                    continue;
                }
                if (read < 0) {
                    lost = !audio.stopping.load();
                    break;
                }
                // Packets of other streams and empty ones are passed over; an empty one would give
                // a sample without frames.
                if (packet->stream_index == audio.streamIndex && packet->size > 0) {
                    CaptureAudioSample sample;
                    sample.sampleRate = audio.sampleRate;
                    sample.channels = audio.channels;
                    sample.format = audio.sampleFormat;
                    // Copies the bytes, because the packet is released below while the output may
                    // keep the sample.
                    sample.data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
                    // The packet arrives when its last frame was taken: its first frame is a block's length earlier.
                    const double length = double(sample.frameCount()) / std::max(1, audio.sampleRate);
                    // A block of 960 frames at 48000 Hz is 0.02 s long, so its time is 20 ms
                    // before now.
                    sample.time = steadyNow() - MediaTime::fromSeconds(length, 1000000000);
                    // Runs on the reader's thread, so the next packet is read only after the
                    // output returns.
                    m_audioOutput(sample);
                }
                av_packet_unref(packet.get());
            }
            if (lost && loss)
                loss(CaptureMediaType::audio);
        });
    }
    return errors;
}

// Leaves the streams and m_running as they are, so a later stopRunning still finds the threads to
// join. The readers see the flag set and report no loss.
void CaptureSession::requestStop()
{
    std::lock_guard lock(m_mutex);
    if (m_video)
        m_video->stop();
    if (m_audio)
        m_audio->stopping.store(true);
}

void CaptureSession::stopRunning()
{
    // Two threads may stop one session (an engine stopped while its restart stops it too): the second must not
    // return, and let the handlers go, while the first still joins the threads that call them.
    std::lock_guard stopping(m_stopMutex);
    std::unique_ptr<VideoStream> video;
    std::unique_ptr<AudioStream> audio;
    {
        // The streams leave the session under the lock and are joined without it, since a handler
        // on one of their threads may be waiting for m_mutex. A second stop finds both pointers
        // empty and has nothing to join.
        std::lock_guard lock(m_mutex);
        video = std::move(m_video);
        audio = std::move(m_audio);
        m_running.store(false);
    }
    if (video) {
        video->stop();
        // The reader's end sets readerDone, which lets the deliverer hand out what is left and
        // finish. The device is closed when the local stream is destroyed, after both threads are
        // gone.
        if (video->reader.joinable())
            video->reader.join();
        if (video->deliverer.joinable())
            video->deliverer.join();
    }
    if (audio) {
        // The flag is enough here: the reader looks at it between reads, and the interrupt
        // callback ends a read that blocks.
        audio->stopping.store(true);
        if (audio->reader.joinable())
            audio->reader.join();
    }
}
