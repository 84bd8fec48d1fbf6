#include "media/Player.h"

#include "media/FrameGrabber.h"
#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"

#include <QTimer>

#include <map>
#include <vector>

namespace {

constexpr int playbackTickMs = 5;

// The worker's side: opened lazily on the worker thread, used only there.
struct Decoder {
    QString path;
    std::unique_ptr<FrameGrabber> grabber;
    std::optional<MediaError> openError;

    FrameGrabber::Result frameAt(const MediaTime& time)
    {
        if (!grabber && !openError) {
            auto opened = FrameGrabber::open(path);
            if (opened)
                grabber = std::move(opened).value();
            else
                openError = opened.error();
        }
        if (openError)
            return *openError;
        return grabber->frameAt(time);
    }
};

} // namespace

struct Player::State : std::enable_shared_from_this<Player::State> {
    std::shared_ptr<PlayerItem> item;
    uint64_t itemGeneration = 0;
    MediaClock clock;
    double requestedRate = 0;

    std::unique_ptr<SerialQueue> worker;
    std::shared_ptr<Decoder> decoder;

    std::optional<VideoFrame> shownFrame;
    bool frameRequestInFlight = false;

    uint64_t seekGeneration = 0;
    std::function<void(bool)> pendingSeekCompletion;
    bool seeking = false;

    QTimer playbackTimer;
    struct Observer {
        std::unique_ptr<QTimer> timer;
        std::function<void(const MediaTime&)> callback;
    };
    std::map<int, Observer> observers;
    int nextObserverToken = 1;
    std::function<void(const VideoFrame&)> frameHandler;
    std::function<void()> endHandler;

    MediaTime duration() const
    {
        return item && item->status() == PlayerItem::Status::ReadyToPlay ? item->duration() : MediaTime::indefinite();
    }

    MediaTime clampedTime() const
    {
        MediaTime time = MediaTime::maximum(clock.time(), MediaTime::zero());
        MediaTime end = duration();
        return end.isNumeric() ? MediaTime::minimum(time, end) : time;
    }

    bool isReady() const { return item && item->status() == PlayerItem::Status::ReadyToPlay; }

    void notifyObservers()
    {
        MediaTime now = clampedTime();
        std::vector<std::function<void(const MediaTime&)>> callbacks; // an observer may remove itself
        for (auto& [token, observer] : observers)
            if (observer.callback)
                callbacks.push_back(observer.callback);
        for (auto& callback : callbacks)
            callback(now);
    }

    void applyRate()
    {
        bool playing = requestedRate > 0 && isReady() && !seeking;
        clock.setRate(playing ? requestedRate : 0);
        if (playing) {
            playbackTimer.start(playbackTickMs);
            for (auto& [token, observer] : observers)
                observer.timer->start();
        } else {
            playbackTimer.stop();
            for (auto& [token, observer] : observers)
                observer.timer->stop();
        }
    }

    void show(VideoFrame frame)
    {
        shownFrame = std::move(frame);
        if (frameHandler)
            frameHandler(*shownFrame);
    }

    // Asks the worker for the frame at `time`; `done` runs on the main thread unless the item changed.
    void requestFrame(const MediaTime& time, std::function<void(FrameGrabber::Result)> done)
    {
        if (!worker || !decoder)
            return;
        std::weak_ptr<State> weak = shared_from_this();
        auto decoderRef = decoder;
        uint64_t generation = itemGeneration;
        worker->async([weak, decoderRef, generation, time, done = std::move(done)]() mutable {
            auto result = std::make_shared<FrameGrabber::Result>(decoderRef->frameAt(time));
            runOnMain([weak, generation, result, done = std::move(done)] {
                auto self = weak.lock();
                if (self && self->itemGeneration == generation)
                    done(std::move(*result));
            });
        });
    }

    void tick()
    {
        if (!isReady() || clock.rate() == 0)
            return;
        MediaTime now = clockTimeUnclamped();
        MediaTime end = duration();
        if (end.isNumeric() && now >= end) {
            clock.setTime(end);
            requestedRate = 0;
            applyRate();
            notifyObservers();
            if (endHandler)
                endHandler();
            return;
        }
        if (frameRequestInFlight || (shownFrame && now < shownFrame->end() && now >= shownFrame->time))
            return;
        frameRequestInFlight = true;
        requestFrame(now, [this](FrameGrabber::Result result) {
            frameRequestInFlight = false;
            if (result && !seeking)
                show(std::move(*result));
        });
    }

    MediaTime clockTimeUnclamped() const { return clock.time(); }

    void finishSeek(bool finished)
    {
        auto completion = std::move(pendingSeekCompletion);
        pendingSeekCompletion = nullptr;
        if (completion) {
            if (finished)
                completion(true);
            else
                runOnMain([completion] { completion(false); });
        }
    }

    void seek(const MediaTime& target, std::function<void(bool)> completion)
    {
        finishSeek(false); // supersedes the one still running
        pendingSeekCompletion = std::move(completion);
        uint64_t generation = ++seekGeneration;
        MediaTime time = MediaTime::maximum(target.isNumeric() ? target : MediaTime::zero(), MediaTime::zero());
        if (duration().isNumeric())
            time = MediaTime::minimum(time, duration());
        clock.setTime(time);
        if (!isReady()) {
            // Nothing to show yet: the time is kept and the seek ends when nothing can come.
            if (item && item->status() == PlayerItem::Status::Unknown)
                return; // finished once the item loads
            finishSeek(false);
            return;
        }
        seeking = true;
        applyRate();
        requestFrame(time, [this, generation](FrameGrabber::Result result) {
            if (generation != seekGeneration)
                return;
            seeking = false;
            if (result)
                show(std::move(*result));
            applyRate();
            notifyObservers();
            finishSeek(bool(result));
        });
    }

    void itemLoaded()
    {
        if (isReady()) {
            decoder = std::make_shared<Decoder>();
            decoder->path = item->path();
            worker = std::make_unique<SerialQueue>("media.player.decode");
            // Show the first picture (or the one sought while loading).
            auto completion = std::move(pendingSeekCompletion);
            pendingSeekCompletion = nullptr;
            seek(clock.time(), std::move(completion));
        } else {
            finishSeek(false);
        }
    }
};

Player::Player(std::shared_ptr<PlayerItem> item)
    : d(std::make_shared<State>())
{
    d->playbackTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d->playbackTimer, &QTimer::timeout, [state = d.get()] { state->tick(); });
    replaceCurrentItem(std::move(item));
}

Player::~Player()
{
    d->playbackTimer.stop();
    d->finishSeek(false);
    d->worker.reset(); // waits for a decode in progress
}

std::shared_ptr<PlayerItem> Player::currentItem() const
{
    return d->item;
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    d->finishSeek(false);
    ++d->itemGeneration;
    d->seeking = false;
    d->frameRequestInFlight = false;
    d->shownFrame.reset();
    d->worker.reset();
    d->decoder.reset();
    d->item = std::move(item);
    d->clock.setTime(MediaTime::zero());
    d->applyRate();
    if (!d->item)
        return;
    std::weak_ptr<State> weak = d;
    uint64_t generation = d->itemGeneration;
    d->item->whenLoaded([weak, generation](PlayerItem::Status) {
        // whenLoaded may call back at once, before the caller's statement ends: hop once.
        runOnMain([weak, generation] {
            auto state = weak.lock();
            if (state && state->itemGeneration == generation)
                state->itemLoaded();
        });
    });
}

double Player::rate() const
{
    return d->requestedRate;
}

void Player::setRate(double rate)
{
    d->requestedRate = rate > 0 ? rate : 0;
    d->applyRate();
    d->notifyObservers();
}

MediaTime Player::currentTime() const
{
    return d->clampedTime();
}

void Player::seek(const MediaTime& time, std::function<void(bool finished)> completion)
{
    d->seek(time, std::move(completion));
}

int Player::addPeriodicTimeObserver(const MediaTime& interval, std::function<void(const MediaTime&)> observer)
{
    int token = d->nextObserverToken++;
    auto timer = std::make_unique<QTimer>();
    double seconds = interval.seconds();
    timer->setInterval(seconds > 0 ? std::max(1, int(seconds * 1000 + 0.5)) : 100);
    int id = token;
    QObject::connect(timer.get(), &QTimer::timeout, [state = d.get(), id] {
        auto found = state->observers.find(id);
        if (found != state->observers.end() && found->second.callback)
            found->second.callback(state->clampedTime());
    });
    if (d->clock.rate() > 0)
        timer->start();
    d->observers[token] = State::Observer { std::move(timer), std::move(observer) };
    return token;
}

void Player::removeTimeObserver(int token)
{
    d->observers.erase(token);
}

void Player::setFrameHandler(std::function<void(const VideoFrame&)> handler)
{
    d->frameHandler = std::move(handler);
}

void Player::setEndHandler(std::function<void()> handler)
{
    d->endHandler = std::move(handler);
}
