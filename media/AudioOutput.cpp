#include "media/AudioOutput.h"

#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <deque>
#include <mutex>

namespace {

constexpr double aheadSeconds = 0.3;

} // namespace

struct AudioOutput::State : std::enable_shared_from_this<AudioOutput::State> {
    std::vector<CompositionSegment> segments;
    AudioDecoder::Format format;
    QAudioFormat sinkFormat;
    QAudioDevice device;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* io = nullptr;
    QTimer pump;
    SerialQueue worker { "media.audio.decode" };
    std::shared_ptr<AudioDecoder> decoder;

    // Filled by the worker, emptied by the pump.
    std::mutex mutex;
    std::deque<QByteArray> queued;
    qint64 queuedBytes = 0;
    bool ended = false;
    bool filling = false;
    uint64_t generation = 0;

    QByteArray partial; // the rest of a chunk the sink took only in part
    MediaTime startTime = MediaTime::invalid();
    double rate = 0;
    float volume = 1;
    bool muted = false;

    qint64 bytesPerSecond() const { return qint64(format.sampleRate) * format.bytesPerFrame(); }

    void requestFill()
    {
        std::lock_guard lock(mutex);
        if (filling || ended)
            return;
        filling = true;
        std::weak_ptr<State> weak = shared_from_this();
        uint64_t expected = generation;
        auto decoderRef = decoder;
        qint64 target = qint64(aheadSeconds * bytesPerSecond());
        worker.async([weak, expected, decoderRef, target] {
            auto self = weak.lock();
            if (!self)
                return;
            for (;;) {
                {
                    std::lock_guard lock(self->mutex);
                    if (self->generation != expected || self->queuedBytes >= target) {
                        self->filling = false;
                        return;
                    }
                }
                QByteArray chunk = decoderRef->read();
                std::lock_guard lock(self->mutex);
                if (self->generation != expected) {
                    self->filling = false;
                    return;
                }
                if (chunk.isEmpty()) {
                    self->ended = true;
                    self->filling = false;
                    return;
                }
                self->queuedBytes += chunk.size();
                self->queued.push_back(std::move(chunk));
            }
        });
    }

    void pumpOnce()
    {
        if (!sink || !io)
            return;
        for (;;) {
            qint64 free = sink->bytesFree();
            if (free <= 0)
                break;
            if (partial.isEmpty()) {
                std::lock_guard lock(mutex);
                if (queued.empty())
                    break;
                partial = std::move(queued.front());
                queued.pop_front();
                queuedBytes -= partial.size();
            }
            qint64 written = io->write(partial.constData(), std::min<qint64>(free, partial.size()));
            if (written <= 0)
                break;
            partial.remove(0, int(written));
        }
        requestFill();
    }

    void applyVolume()
    {
        if (sink)
            sink->setVolume(muted ? 0 : volume);
    }
};

bool AudioOutput::deviceAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

std::unique_ptr<AudioOutput> AudioOutput::create(std::vector<CompositionSegment> segments)
{
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(std::clamp(format.channelCount(), 1, 2));
    if (format.sampleRate() <= 0)
        format.setSampleRate(48000);
    if (!device.isFormatSupported(format))
        return nullptr;
    auto state = std::make_shared<State>();
    state->segments = std::move(segments);
    state->format.sampleRate = format.sampleRate();
    state->format.channelCount = format.channelCount();
    state->sinkFormat = format;
    state->device = device;
    state->pump.setInterval(10);
    QObject::connect(&state->pump, &QTimer::timeout, [raw = state.get()] { raw->pumpOnce(); });
    return std::unique_ptr<AudioOutput>(new AudioOutput(std::move(state)));
}

AudioOutput::AudioOutput(std::shared_ptr<State> state)
    : d(std::move(state))
{
}

AudioOutput::~AudioOutput()
{
    stop();
}

void AudioOutput::start(const MediaTime& time, double rate)
{
    stop();
    if (rate < AudioDecoder::minimumRate || rate > AudioDecoder::maximumRate || !time.isNumeric())
        return;
    {
        std::lock_guard lock(d->mutex);
        ++d->generation;
        d->queued.clear();
        d->queuedBytes = 0;
        d->ended = false;
        d->filling = false;
    }
    d->decoder = std::make_shared<AudioDecoder>(d->segments, d->format);
    auto decoderRef = d->decoder;
    d->worker.async([decoderRef, time, rate] { decoderRef->start(time, rate); });
    d->startTime = time;
    d->rate = rate;
    d->sink = std::make_unique<QAudioSink>(d->device, d->sinkFormat);
    d->sink->setBufferSize(int(d->bytesPerSecond() / 10));
    d->applyVolume();
    d->io = d->sink->start();
    d->requestFill();
    d->pump.start();
}

void AudioOutput::stop()
{
    d->pump.stop();
    if (d->sink) {
        d->sink->stop();
        d->sink.reset();
    }
    d->io = nullptr;
    d->partial.clear();
    std::lock_guard lock(d->mutex);
    ++d->generation;
    d->queued.clear();
    d->queuedBytes = 0;
    d->startTime = MediaTime::invalid();
}

bool AudioOutput::isActive() const
{
    return d->sink != nullptr;
}

MediaTime AudioOutput::playedTime() const
{
    if (!d->sink || !d->startTime.isNumeric())
        return MediaTime::invalid();
    // What went to the device minus what still waits in its buffer is what has been heard.
    qint64 buffered = d->sink->bufferSize() - d->sink->bytesFree();
    qint64 heardMicroseconds = d->sink->processedUSecs() - buffered * 1000000 / d->bytesPerSecond();
    if (d->sink->processedUSecs() <= 0 || heardMicroseconds < 0)
        return MediaTime::invalid();
    return d->startTime + MediaTime::fromSeconds(double(heardMicroseconds) / 1e6 * d->rate, 1000000);
}

void AudioOutput::setVolume(float volume)
{
    d->volume = std::clamp(volume, 0.0f, 1.0f);
    d->applyVolume();
}

void AudioOutput::setMuted(bool muted)
{
    d->muted = muted;
    d->applyVolume();
}
