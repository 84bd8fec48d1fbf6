/*
 * Feeds decoded sound to a QAudioSink in push mode and works out from the device's progress which
 * composition time is being heard. A worker job decodes chunks into a queue, and a 10 ms timer on
 * the main thread moves them from there into the sink and asks for more. The mutex guards what
 * both threads touch; a generation number, raised on each stop and restart, makes jobs of an
 * earlier run drop their results. The heard time is counted from an anchor, a pair of stream
 * position and composition time that start and resync set.
 */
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

// The decoding target: at 48000 Hz stereo float, 384000 bytes a second, this is 115200 bytes,
// about fifteen chunks of 20 ms.
constexpr double aheadSeconds = 0.3;

} // namespace

// Shared ownership lets worker jobs hold a weak reference, so a job still waiting in the queue
// does not keep a discarded output alive.
struct AudioOutput::State : std::enable_shared_from_this<AudioOutput::State> {
    std::vector<CompositionSegment> segments;
    AudioDecoder::Format format;
    QAudioFormat sinkFormat;
    QAudioDevice device;
    std::unique_ptr<QAudioSink> sink;
    // Belongs to the sink, so it must be cleared whenever the sink goes.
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
    // Compared by the worker before and after each decode; a job whose number no longer matches
    // stops without queueing anything.
    uint64_t generation = 0;

    QByteArray partial; // the rest of a chunk the sink took only in part
    qint64 writtenBytes = 0; // given to the device since the start
    // Mutable because playedTime() is const but remembers here that the device has begun.
    mutable bool deviceStarted = false; // the device has taken samples
    // From this position of the device's stream on (microseconds of samples written), it plays the sound from
    // `anchorTime`: the start, then each resync.
    qint64 anchorMicroseconds = 0;
    MediaTime anchorTime = MediaTime::invalid();
    double rate = 0;
    bool stalledForTesting = false;
    float volume = 1;
    bool muted = false;

    qint64 bytesPerSecond() const { return qint64(format.sampleRate) * format.bytesPerFrame(); }

    // Starts one decoding job unless one is running or the track has ended, so the pump can call
    // it on each tick at little cost.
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
                // Decoding runs without the lock, so the pump is not held up by it. That is why
                // the generation is checked again afterwards: a restart may have come in between,
                // and this chunk would then be from the old position.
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

    // Writes until the sink is full or nothing is queued. With 5000 bytes free and a 7680-byte
    // chunk, 5000 are written and 2680 stay in `partial` to go first on the next tick.
    void pumpOnce()
    {
        if (!sink || !io)
            return;
        while (!stalledForTesting) {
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
            writtenBytes += written;
            partial.remove(0, int(written));
        }
        // Also reached while stalled, so the queue still fills up to its target.
        requestFill();
    }

    // Drops the samples queued and decodes from `time` on.
    void restartDecoding(const MediaTime& time)
    {
        {
            std::lock_guard lock(mutex);
            ++generation;
            queued.clear();
            queuedBytes = 0;
            ended = false;
            filling = false;
        }
        partial.clear();
        auto decoderRef = decoder;
        // Both start and read run on the worker, which keeps the decoder to one thread at a time.
        // This job must be queued before the fill below, or the first samples would come from the
        // old position. The rate is copied so that the worker does not read the field.
        worker.async([decoderRef, time, rate = rate] { decoderRef->start(time, rate); });
        requestFill();
    }

    // Does nothing without a sink; the values stay in the state, and start() applies them to each
    // sink it makes.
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
    // A six-channel device is asked for stereo, a mono one stays mono.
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
    // A raw pointer is enough, as the timer is a member of the state and cannot outlive it; a
    // shared pointer here would make the state own itself and never be freed.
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

// Stops first, so a call with a refused rate or time still ends what was playing.
void AudioOutput::start(const MediaTime& time, double rate)
{
    stop();
    if (rate < AudioDecoder::minimumRate || rate > AudioDecoder::maximumRate || !time.isNumeric())
        return;
    d->decoder = std::make_shared<AudioDecoder>(d->segments, d->format);
    d->rate = rate;
    d->writtenBytes = 0;
    d->deviceStarted = false;
    d->anchorMicroseconds = 0;
    d->anchorTime = time;
    // A fresh sink counts its processed time from zero, which matches the byte count and anchor
    // reset above.
    d->sink = std::make_unique<QAudioSink>(d->device, d->sinkFormat);
    // A tenth of a second, 38400 bytes at 48000 Hz stereo. It has to be set before the sink
    // starts.
    d->sink->setBufferSize(int(d->bytesPerSecond() / 10));
    d->applyVolume();
    d->io = d->sink->start();
    d->restartDecoding(time);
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
    // Tells a job that is still decoding to give up; its chunk is not added to the queue just
    // emptied.
    ++d->generation;
    d->queued.clear();
    d->queuedBytes = 0;
    d->anchorTime = MediaTime::invalid();
}

// Stays true after the track has run out, until stop() is called.
bool AudioOutput::isActive() const
{
    return d->sink != nullptr;
}

MediaTime AudioOutput::playedTime() const
{
    if (!d->sink || !d->anchorTime.isNumeric())
        return MediaTime::invalid();
    if (!d->deviceStarted) {
        // Until the device reads, it holds all that was written to it. (The sink's processed time runs on from the
        // start without it.)
        const qint64 held = d->sink->bufferSize() - d->sink->bytesFree();
        // With 38400 bytes written and 38400 still held, the device has read nothing yet.
        if (d->writtenBytes - held <= 0)
            return MediaTime::invalid();
        d->deviceStarted = true;
    }
    // The sink's processed time is already what the device has played: what it read less its latency.
    const qint64 heard = d->sink->processedUSecs();
    if (heard <= d->anchorMicroseconds)
        return MediaTime::invalid();
    // Device time is scaled by the rate: 500000 microseconds past the anchor at rate 2 is one
    // second of composition.
    return d->anchorTime + MediaTime::fromSeconds(double(heard - d->anchorMicroseconds) / 1e6 * d->rate, 1000000);
}

void AudioOutput::resync(const MediaTime& clockTime)
{
    if (!d->sink || !clockTime.isNumeric())
        return;
    const qint64 writtenMicroseconds = d->writtenBytes * 1000000 / d->bytesPerSecond();
    // What is written but not yet heard. With 1.0 s written and 0.92 s processed, 0.08 s is held;
    // at rate 1.5 the next sample must then be that of `clockTime` plus 0.12 s.
    const qint64 held = std::max<qint64>(0, writtenMicroseconds - d->sink->processedUSecs());
    d->anchorMicroseconds = writtenMicroseconds;
    d->anchorTime = clockTime + MediaTime::fromSeconds(double(held) / 1e6 * d->rate, 1000000);
    d->restartDecoding(d->anchorTime);
}

void AudioOutput::setStalledForTesting(bool stalled)
{
    d->stalledForTesting = stalled;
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
