#include "media/Player.h"

#include "media/PlayerDecoder.h"

#include "media/AudioClockFollower.h"
#include "media/AudioOutput.h"
#include "media/CompositionRequest.h"
#include "media/FrameGrabber.h"
#include "media/RenderContext.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositor.h"
#include "media/VideoOutput.h"
#include "platform/Dispatch.h"
#include "platform/MemoryTrim.h"
#include "platform/SerialQueue.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr int playbackTickMs = 5;
// The clock waits at most this long for the sound device's first samples.
constexpr auto soundStartWait = std::chrono::seconds(3);
// Frames decoded ahead of the clock while playing: enough to ride out a slow frame or a busy machine.
constexpr size_t framesDecodedAhead = 8;
// While paused after a seek, a few frames are decoded so that playback starts without a stall.
constexpr size_t framesDecodedAheadPaused = 3;
// Decoding that found nothing after the frame shown starts again at the clock once this far past it.
const MediaTime restartLag(1, 2);


} // namespace

struct Player::State : std::enable_shared_from_this<Player::State> {
    std::shared_ptr<PlayerItem> item;
    uint64_t itemGeneration = 0;
    MediaClock clock;
    double requestedRate = 0;

    std::unique_ptr<SerialQueue> worker;
    std::shared_ptr<PlayerDecoder> decoder;
    std::unique_ptr<AudioOutput> audio;
    double audioRate = 0;
    AudioClockFollower audioFollower;
    MediaClock::Clock::time_point soundStartedWall; // the clock is held from then until the device takes samples
    bool soundStalledForTesting = false;
    float volume = 1;
    bool muted = false;
    QSize maximumFrameSize;
    std::shared_ptr<FrameMemoryBudget> budget;
    Player::Statistics statistics;
    MediaTime accountedUntil = MediaTime::invalid(); // the end of the last frame shown or skipped while playing
    QTimer releaseTimer; // while paused: gives the decoded frames back
    bool keepsPositionWhenReleasing = false;
    bool decodingAheadHeld = false; // while paused

    // The clock as the worker reads it, to tell how far decoding fell behind; published by the main thread.
    struct SharedClock {
        std::mutex mutex;
        MediaClock clock;
        // Invalid while paused.
        MediaTime now()
        {
            std::lock_guard lock(mutex);
            return clock.rate() > 0 ? clock.time() : MediaTime::invalid();
        }
    };
    std::shared_ptr<SharedClock> sharedClock = std::make_shared<SharedClock>();
    Player::DecodeHook decodeHook;
    std::shared_ptr<std::atomic<int64_t>> keyFrameJumps = std::make_shared<std::atomic<int64_t>>(0);

    std::optional<VideoFrame> shownFrame;
    bool frameRequestInFlight = false;
    MediaClock::Clock::time_point lastDecodedAt; // when the worker finished the result being handed over
    // The frames after shownFrame, decoded while playing so each is ready when the clock reaches it; `late`: it came
    // after its time had passed.
    struct Upcoming {
        VideoFrame frame;
        bool late = false;
    };
    std::deque<Upcoming> upcoming;
    int aheadRequests = 0; // on the worker's queue
    bool aheadStarted = false; // the worker knows the frame the run continues from
    bool aheadReachedEnd = false;
    // Bumped to drop the run; the worker skips requests of a dropped run, so a seek does not wait for them.
    std::shared_ptr<std::atomic<uint64_t>> aheadGeneration = std::make_shared<std::atomic<uint64_t>>(0);

    uint64_t seekGeneration = 0;
    std::shared_ptr<std::atomic<uint64_t>> latestSeek = std::make_shared<std::atomic<uint64_t>>(0);
    std::function<void(bool)> pendingSeekCompletion;
    std::vector<std::function<void(bool)>> prerollCompletions;
    bool seeking = false;
    bool stepping = false; // the seek running is a step

    QTimer playbackTimer;
    struct Observer {
        std::unique_ptr<QTimer> timer;
        std::function<void(const MediaTime&)> callback;
    };
    std::map<int, Observer> observers;
    int nextObserverToken = 1;
    std::function<void(const VideoFrame&)> frameHandler;
    std::function<void()> endHandler;
    std::function<void(double)> rateHandler;
    std::function<void(PlayerItem::Status)> statusHandler;

    MediaTime duration() const { return isReady() ? item->duration() : MediaTime::indefinite(); }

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

    // At a pause or the end: the frames whose time passed since the last one shown were dropped.
    void countPassedFrames(const MediaTime& now)
    {
        if (accountedUntil.isNumeric() && shownFrame && shownFrame->duration > MediaTime::zero()
            && now > accountedUntil)
            statistics.framesDropped
                += int64_t(std::floor((now - accountedUntil).seconds() / shownFrame->duration.seconds() + 1e-9));
        accountedUntil = MediaTime::invalid();
    }

    void setRequestedRate(double rate)
    {
        rate = rate > 0 && std::isfinite(rate) ? rate : 0;
        if (rate == 0 && clock.rate() > 0)
            countPassedFrames(clampedTime());
        bool changed = rate != requestedRate;
        requestedRate = rate;
        applyRate();
        if (changed && rateHandler)
            rateHandler(rate);
    }

    void publishClock()
    {
        std::lock_guard lock(sharedClock->mutex);
        sharedClock->clock = clock;
    }

    void applyRate()
    {
        bool playing = requestedRate > 0 && isReady() && !seeking;
        clock.setRate(playing ? requestedRate : 0);
        if (playing)
            releaseTimer.stop();
        else if (isReady())
            releaseTimer.start(Player::memoryReleaseDelayMs);
        if (playing) {
            playbackTimer.start(playbackTickMs);
            for (auto& [token, observer] : observers)
                observer.timer->start();
            if (audio && (!audio->isActive() || audioRate != requestedRate)) {
                audio->start(clampedTime(), requestedRate);
                audioRate = requestedRate;
                audioFollower.reset();
                if (audio->isActive()) {
                    clock.hold();
                    soundStartedWall = MediaClock::Clock::now();
                }
            }
        } else {
            clock.release();
            playbackTimer.stop();
            for (auto& [token, observer] : observers)
                observer.timer->stop();
            if (audio && audio->isActive())
                audio->stop();
        }
        publishClock();
    }

    // Frames never decoded between the last one shown or skipped and `next` (those a key-frame jump went over)
    // count as dropped, estimated from `next`'s duration; `next` is accounted for by the caller.
    void countNeverDecodedBefore(const VideoFrame& next)
    {
        MediaTime from = accountedUntil.isNumeric() ? accountedUntil : shownFrame ? shownFrame->end() : next.time;
        if (next.time > from && next.duration > MediaTime::zero()) {
            const int64_t missed = std::lround((next.time - from).seconds() / next.duration.seconds());
            statistics.framesDropped += missed;
            statistics.framesDroppedDecoding += missed;
        }
        accountedUntil = next.end();
    }

    void showPlaying(VideoFrame frame)
    {
        countNeverDecodedBefore(frame);
        ++statistics.framesShown;
        show(std::move(frame));
    }

    // A frame without a picture (a composed frame the compositor cancelled) keeps the picture shown.
    void show(VideoFrame frame)
    {
        shownFrame = std::move(frame);
        if (shownFrame->image.isNull())
            return;
        if (item)
            for (const auto& output : std::vector(item->outputs())) // a handler may remove its output
                output->push(*shownFrame);
        if (frameHandler)
            frameHandler(*shownFrame);
    }

    // Runs `work` on the worker; `done` runs on the main thread unless the item changed.
    void requestFrame(
        std::function<FrameGrabber::Result(PlayerDecoder&)> work, std::function<void(FrameGrabber::Result)> done)
    {
        if (!worker || !decoder)
            return;
        std::weak_ptr<State> weak = shared_from_this();
        auto decoderRef = decoder;
        uint64_t generation = itemGeneration;
        worker->async([weak, decoderRef, generation, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<FrameGrabber::Result>(work(*decoderRef));
            const auto decodedAt = MediaClock::Clock::now();
            runOnMain([weak, generation, result, decodedAt, done = std::move(done)] {
                auto self = weak.lock();
                if (!self || self->itemGeneration != generation || self->failedForGood(*result))
                    return;
                self->lastDecodedAt = decodedAt;
                done(std::move(*result));
            });
        });
    }

    // A file of the ready item that can no longer be read fails the item: playback stops where it is and
    // the owner hears of the new status, instead of a player that stays ready and shows nothing new.
    bool failedForGood(const FrameGrabber::Result& result)
    {
        if (result || !isReady())
            return false;
        const MediaErrorCode code = result.error().code();
        if (code != MediaErrorCode::FileNotFound && code != MediaErrorCode::EmptyFile
            && code != MediaErrorCode::UnreadableFile)
            return false;
        clock.setTime(clampedTime());
        seeking = false;
        stepping = false;
        frameRequestInFlight = false;
        dropUpcoming();
        setRequestedRate(0);
        item->failAfterLoading(result.error());
        releaseTimer.stop();
        notifyObservers();
        finishSeek(false);
        if (statusHandler)
            statusHandler(item->status());
        return true;
    }

    // Forgets the frames decoded ahead (and those on their way): after a seek, a step, a new size.
    void dropUpcoming()
    {
        upcoming.clear();
        aheadRequests = 0;
        aheadStarted = false;
        aheadReachedEnd = false;
        ++*aheadGeneration;
    }

    // Keeps the worker decoding the frames after the last one shown or queued, up to framesDecodedAhead.
    void decodeAhead()
    {
        if (aheadReachedEnd || frameRequestInFlight || seeking || !isReady() || !shownFrame
            || (decodingAheadHeld && clock.rate() == 0))
            return;
        size_t depth = clock.rate() > 0 ? framesDecodedAhead : framesDecodedAheadPaused;
        uint64_t generation = *aheadGeneration;
        while (upcoming.size() + size_t(aheadRequests) < depth) {
            std::optional<VideoFrame> from;
            if (!aheadStarted) {
                const VideoFrame& last = upcoming.empty() ? *shownFrame : upcoming.back().frame;
                from = VideoFrame { QImage(), last.time, last.duration }; // the worker needs only its span
                aheadStarted = true;
            }
            ++aheadRequests;
            requestFrame(
                [from, generation, current = aheadGeneration, shared = sharedClock](
                    PlayerDecoder& decoder) -> FrameGrabber::Result {
                    if (*current != generation)
                        return MediaError(MediaErrorCode::NoFrame);
                    return decoder.ahead(from, shared->now());
                },
                [this, generation](FrameGrabber::Result result) {
                    if (generation != *aheadGeneration)
                        return;
                    --aheadRequests;
                    const VideoFrame& last = upcoming.empty() ? *shownFrame : upcoming.back().frame;
                    if (!result || result->time <= last.time) {
                        // Nothing follows (the end); the requests still queued find the same.
                        aheadReachedEnd = true;
                        return;
                    }
                    // Too late already when the worker had it (not just when the main thread took it).
                    const bool late = clock.rate() > 0 && result->end() <= clock.timeAt(lastDecodedAt);
                    upcoming.push_back({ std::move(*result), late });
                    decodeAhead();
                });
        }
    }

    // Long enough paused: the frames decoded ahead and those the decoders keep are given back.
    void releaseMemory()
    {
        if (clock.rate() > 0 || !worker || !decoder)
            return;
        if (seeking || frameRequestInFlight) {
            releaseTimer.start(Player::memoryReleaseDelayMs);
            return;
        }
        ++statistics.memoryReleases;
        if (keepsPositionWhenReleasing) {
            // The frame shown and those decoded ahead of it stay (in the decoders and here), nothing older.
            worker->async([decoder = decoder] { decoder->releaseMemory(int(framesDecodedAhead) + 1); });
            return;
        }
        dropUpcoming();
        worker->async([decoder = decoder] { decoder->releaseMemory(); });
    }

    // The clock follows the sound heard but never runs backwards: small drifts are slewed away, sound far behind
    // is brought to the clock (media/AudioClockFollower.h).
    void followAudio()
    {
        if (!audio || !audio->isActive())
            return;
        MediaTime heard = audio->playedTime();
        if (!heard.isNumeric()) {
            // Until the device takes its first samples the clock waits where the sound starts: run on, the sound
            // would start behind the picture. A device that takes none for a while, or sound being resynced, leaves
            // the clock to itself.
            statistics.soundLeadSeconds.reset();
            if (clock.isHeld() && MediaClock::Clock::now() - soundStartedWall >= soundStartWait)
                clock.release();
            if (!clock.isHeld())
                clock.setRate(requestedRate);
            return;
        }
        clock.release();
        const double drift = (heard - clock.time()).seconds();
        statistics.soundLeadSeconds = drift;
        const AudioClockFollower::Step step = audioFollower.follow(drift);
        if (step.resyncSound) {
            ++statistics.soundResyncs;
            clock.setRate(requestedRate);
            audio->resync(clock.time());
            return;
        }
        if (step.jumpSeconds > 0)
            clock.setTime(clock.time() + MediaTime::fromSeconds(step.jumpSeconds, 1000000));
        clock.setRate(requestedRate * step.rateFactor);
    }

    void tick()
    {
        if (!isReady() || clock.rate() == 0)
            return;
        followAudio();
        publishClock();
        MediaTime now = clock.time();
        MediaTime end = duration();
        if (end.isNumeric() && now >= end) {
            clock.setTime(end);
            setRequestedRate(0);
            notifyObservers();
            if (endHandler)
                endHandler();
            return;
        }
        if (shownFrame && now < shownFrame->end() && now >= shownFrame->time) {
            decodeAhead();
            return;
        }
        // Of the frames decoded ahead whose time has passed, the newest shows (also when its own time passed too:
        // decoding fell behind); those before it are skipped.
        while (upcoming.size() > 1 && upcoming[1].frame.time <= now) {
            countNeverDecodedBefore(upcoming.front().frame);
            ++statistics.framesDropped;
            if (upcoming.front().late)
                ++statistics.framesDroppedDecoding;
            upcoming.pop_front();
        }
        if (!upcoming.empty() && upcoming.front().frame.time <= now) {
            VideoFrame frame = std::move(upcoming.front().frame);
            upcoming.pop_front();
            showPlaying(std::move(frame));
            decodeAhead();
            return;
        }
        // The next frame is due later, or on its way: the worker itself catches up with the clock when it falls
        // behind, so playback never waits for an exact seek.
        if (!upcoming.empty() || aheadRequests > 0 || frameRequestInFlight)
            return;
        // Decoding found nothing after the frame shown although the item goes on (a frame that failed to decode):
        // once well past it, it starts again at the clock.
        if (aheadReachedEnd && shownFrame && now < shownFrame->end() + restartLag)
            return;
        if (shownFrame && !aheadReachedEnd) {
            // Decoding ahead stopped (a pause gave the frames back, a step): it goes on from the frame shown.
            dropUpcoming();
            decodeAhead();
            return;
        }
        // Nothing shown yet, or nothing decoded after it: the frame at the clock.
        dropUpcoming();
        frameRequestInFlight = true;
        requestFrame([now](PlayerDecoder& decoder) { return decoder.exactFrameAt(now); },
            [this](FrameGrabber::Result result) {
                frameRequestInFlight = false;
                if (result && !seeking) {
                    if (clock.rate() > 0)
                        showPlaying(std::move(*result));
                    else
                        show(std::move(*result));
                    decodeAhead();
                }
            });
    }

    void finishSeek(bool finished)
    {
        auto completion = std::move(pendingSeekCompletion);
        pendingSeekCompletion = nullptr;
        auto prerolls = std::move(prerollCompletions);
        prerollCompletions.clear();
        if (finished) {
            if (completion)
                completion(true);
            for (auto& preroll : prerolls)
                preroll(true);
        } else if (completion || !prerolls.empty()) {
            runOnMain([completion, prerolls] {
                if (completion)
                    completion(false);
                for (auto& preroll : prerolls)
                    preroll(false);
            });
        }
    }

    // Shows what `work` finds, then sets the clock to `time` (or the frame's start when `toFrame`).
    // Shows what `work` finds, then sets the clock to `time` (or the frame's start when `toFrame`). A seek
    // (not a step, which goes on from where the one before lands) that a later one supersedes before the
    // worker reaches it is not decoded at all. While the user drags (a seek follows one still running), the
    // decoded frame nearest the target shows at once and the exact one replaces it.
    void startSeek(const MediaTime& time, bool toFrame, std::function<FrameGrabber::Result(PlayerDecoder&)> work,
        bool skippable = false, bool previews = false)
    {
        uint64_t generation = ++seekGeneration;
        *latestSeek = generation;
        seeking = true;
        accountedUntil = MediaTime::invalid();
        dropUpcoming();
        applyRate();
        if (skippable)
            work = [work = std::move(work), generation, latest = latestSeek](PlayerDecoder& decoder) {
                if (*latest != generation)
                    return FrameGrabber::Result(MediaError(MediaErrorCode::NoFrame));
                return work(decoder);
            };
        if (previews)
            requestFrame(
                [time, generation, latest = latestSeek](PlayerDecoder& decoder) {
                    if (*latest != generation)
                        return FrameGrabber::Result(MediaError(MediaErrorCode::NoFrame));
                    auto kept = decoder.nearestDecoded(time);
                    return kept ? kept : decoder.keyFramePreview(time);
                },
                [this, generation](FrameGrabber::Result result) {
                    if (result && generation == seekGeneration && seeking)
                        show(std::move(*result));
                });
        requestFrame(std::move(work), [this, generation, time, toFrame](FrameGrabber::Result result) {
            if (generation != seekGeneration)
                return;
            seeking = false;
            if (result) {
                if (toFrame)
                    clock.setTime(result->time);
                show(std::move(*result));
            } else if (!toFrame) {
                clock.setTime(time);
            }
            applyRate();
            if (!toFrame)
                decodeAhead();
            notifyObservers();
            finishSeek(bool(result));
        });
    }

    // A paused seek to a frame decoded ahead already (a step forward) shows that frame on the main thread's next
    // turn, without the worker: the frames before it are passed over and decoding ahead goes on after the others,
    // so the decoder never seeks. Finishes as startSeek's seeks do.
    bool showDecodedAhead(const MediaTime& time)
    {
        const auto found = std::find_if(upcoming.begin(), upcoming.end(),
            [&time](const Upcoming& next) { return next.frame.time <= time && time < next.frame.end(); });
        if (found == upcoming.end() || found->frame.image.isNull())
            return false;
        auto frame = std::make_shared<VideoFrame>(std::move(found->frame));
        upcoming.erase(upcoming.begin(), found + 1);
        const uint64_t generation = ++seekGeneration;
        *latestSeek = generation;
        seeking = true;
        accountedUntil = MediaTime::invalid();
        applyRate();
        std::weak_ptr<State> weak = shared_from_this();
        runOnMain([weak, generation, frame] {
            auto self = weak.lock();
            if (!self || self->seekGeneration != generation)
                return;
            self->seeking = false;
            self->show(std::move(*frame));
            self->applyRate();
            self->notifyObservers();
            self->finishSeek(true);
            // Decoding on waits a turn, so that the pictures other players show in this one (every preview of a
            // step) are not held up behind it.
            runOnMain([weak] {
                if (auto later = weak.lock())
                    later->decodeAhead();
            });
        });
        return true;
    }

    void seek(const MediaTime& target, std::function<void(bool)> completion)
    {
        bool dragging = seeking && !stepping;
        stepping = false;
        finishSeek(false); // supersedes the one still running
        pendingSeekCompletion = std::move(completion);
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
        if (!seeking && requestedRate == 0 && showDecodedAhead(time))
            return;
        // A later seek (the user drags on) stops this one's decoding where it is.
        const uint64_t generation = seekGeneration + 1;
        startSeek(
            time, false,
            [time, generation, latest = latestSeek](PlayerDecoder& decoder) {
                return decoder.land(decoder.exactFrameAt(time, [generation, latest] { return *latest != generation; }));
            },
            true, dragging);
    }

    void step(bool forward)
    {
        setRequestedRate(0);
        if (!isReady() || !decoder)
            return;
        // Steps pressed faster than they are shown go on from where the one before lands; a step
        // supersedes a pending seek and starts from the frame shown.
        bool continuing = seeking && stepping;
        stepping = true;
        finishSeek(false);
        auto shown = shownFrame;
        MediaTime now = clampedTime();
        startSeek(now, true, [forward, shown, now, continuing](PlayerDecoder& decoder) {
            const std::optional<VideoFrame>& from = continuing && decoder.position ? decoder.position : shown;
            return decoder.land(forward ? decoder.next(from, now) : decoder.previous(from, now));
        });
    }

    void preroll(std::function<void(bool)> completion)
    {
        if (!completion)
            return;
        if (!isReady()) {
            runOnMain([completion] { completion(false); });
            return;
        }
        if (seeking) {
            prerollCompletions.push_back(std::move(completion));
            return;
        }
        std::weak_ptr<State> weak = shared_from_this();
        uint64_t generation = seekGeneration;
        runOnMain([weak, generation, completion] {
            auto self = weak.lock();
            completion(self && self->seekGeneration == generation && !self->seeking);
        });
    }

    void itemLoaded()
    {
        if (isReady()) {
            decoder = std::make_shared<PlayerDecoder>();
            decoder->segments = item->videoSegments();
            decoder->duration = item->duration();
            decoder->naturalSize = item->naturalSize();
            decoder->maximumSize = maximumFrameSize;
            decoder->budget = budget;
            decoder->hook = decodeHook;
            decoder->keyFrameJumps = keyFrameJumps;
            if (const auto& composition = item->videoComposition(); composition && composition->makeCompositor) {
                decoder->composition = composition;
                decoder->compositor = composition->makeCompositor();
                for (const auto& track : item->videoTracks()) {
                    auto source = std::make_unique<PlayerDecoder>();
                    source->keyFrameJumps = keyFrameJumps;
                    source->segments = track.segments;
                    source->duration = item->duration();
                    source->budget = budget;
                    source->isSourceTrack = true;
                    for (const auto& segment : track.segments)
                        if (segment.asset) {
                            if (const MediaTrack* video = segment.asset->preferredTrack(MediaTrack::Kind::Video))
                                source->naturalSize = video->displaySize();
                            break;
                        }
                    decoder->sourceTracks.emplace_back(track.trackID, std::move(source));
                }
                decoder->fitComposition();
            }
            worker = std::make_unique<SerialQueue>("media.player.decode");
            if (item->hasAudio())
                audio = AudioOutput::create(item->audioSegments());
            if (audio) {
                audio->setVolume(volume);
                audio->setMuted(muted);
                audio->setStalledForTesting(soundStalledForTesting);
            }
            if (statusHandler)
                statusHandler(item->status());
            // Show the first picture (or the one sought while loading); the asked-for rate applies after it.
            auto completion = std::move(pendingSeekCompletion);
            pendingSeekCompletion = nullptr;
            seek(clock.time(), std::move(completion));
        } else {
            if (statusHandler && item)
                statusHandler(item->status());
            finishSeek(false);
        }
    }
};

Player::Player(std::shared_ptr<PlayerItem> item)
    : d(std::make_shared<State>())
{
    d->playbackTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d->playbackTimer, &QTimer::timeout, [state = d.get()] { state->tick(); });
    d->releaseTimer.setSingleShot(true);
    QObject::connect(&d->releaseTimer, &QTimer::timeout, [state = d.get()] { state->releaseMemory(); });
    replaceCurrentItem(std::move(item));
}

Player::~Player()
{
    d->playbackTimer.stop();
    d->releaseTimer.stop();
    d->audio.reset();
    d->finishSeek(false);
    d->worker.reset(); // waits for a decode in progress
}

std::shared_ptr<PlayerItem> Player::currentItem() const
{
    return d->item;
}

PlayerItem::Status Player::status() const
{
    return d->item ? d->item->status() : PlayerItem::Status::Unknown;
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    d->finishSeek(false);
    ++d->itemGeneration;
    d->seeking = false;
    d->frameRequestInFlight = false;
    d->dropUpcoming();
    d->shownFrame.reset();
    d->audio.reset();
    d->worker.reset();
    d->decoder.reset();
    d->item = std::move(item);
    d->clock.setTime(MediaTime::zero());
    d->applyRate();
    if (d->statusHandler)
        d->statusHandler(status());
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
    d->setRequestedRate(rate);
    d->notifyObservers();
}

void Player::preroll(double rate, std::function<void(bool finished)> completion)
{
    (void)rate; // frames decode as fast at any rate; the sound starts with playback
    d->preroll(std::move(completion));
}

float Player::volume() const
{
    return d->volume;
}

void Player::setVolume(float volume)
{
    d->volume = std::clamp(volume, 0.0f, 1.0f);
    if (d->audio)
        d->audio->setVolume(d->volume);
}

bool Player::isMuted() const
{
    return d->muted;
}

void Player::setMuted(bool muted)
{
    d->muted = muted;
    if (d->audio)
        d->audio->setMuted(muted);
}

bool Player::isAudioClockActive() const
{
    return d->audio && d->audio->isActive();
}

MediaTime Player::currentTime() const
{
    return d->clampedTime();
}

void Player::seek(const MediaTime& time, std::function<void(bool finished)> completion)
{
    d->seek(time, std::move(completion));
}

void Player::stepForward()
{
    d->step(true);
}

void Player::stepBackward()
{
    d->step(false);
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

void Player::setKeepsPositionWhenReleasing(bool keeps)
{
    d->keepsPositionWhenReleasing = keeps;
}

void Player::setDecodingAheadHeld(bool held)
{
    if (d->decodingAheadHeld == held)
        return;
    d->decodingAheadHeld = held;
    if (!held)
        d->decodeAhead();
}

bool Player::isDecodingAheadHeld() const
{
    return d->decodingAheadHeld;
}

void Player::setFrameHandler(std::function<void(const VideoFrame&)> handler)
{
    d->frameHandler = std::move(handler);
}

std::optional<VideoFrame> Player::shownFrame() const
{
    if (d->shownFrame && !d->shownFrame->image.isNull())
        return d->shownFrame;
    return std::nullopt;
}

void Player::setMaximumFrameSize(const QSize& size)
{
    if (d->maximumFrameSize == size)
        return;
    d->maximumFrameSize = size;
    d->dropUpcoming();
    if (d->worker && d->decoder)
        d->worker->async([decoder = d->decoder, size] { decoder->setMaximumSize(size); });
}

void Player::setFrameMemoryBudget(std::shared_ptr<FrameMemoryBudget> budget)
{
    d->budget = budget;
    if (d->worker && d->decoder)
        d->worker->async([decoder = d->decoder, budget] { decoder->budget = budget; });
}

void Player::setSoundStalledForTesting(bool stalled)
{
    d->soundStalledForTesting = stalled;
    if (d->audio)
        d->audio->setStalledForTesting(stalled);
}

void Player::setDecodeHookForTesting(DecodeHook hook)
{
    d->decodeHook = hook;
    if (d->worker && d->decoder)
        d->worker->async([decoder = d->decoder, hook] { decoder->hook = hook; });
}

Player::Statistics Player::statistics() const
{
    Statistics statistics = d->statistics;
    statistics.keyFrameJumps = *d->keyFrameJumps;
    return statistics;
}

void Player::setEndHandler(std::function<void()> handler)
{
    d->endHandler = std::move(handler);
}

void Player::setRateHandler(std::function<void(double)> handler)
{
    d->rateHandler = std::move(handler);
}

void Player::setStatusHandler(std::function<void(PlayerItem::Status)> handler)
{
    d->statusHandler = std::move(handler);
}
