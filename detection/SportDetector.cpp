/*
 * Guesses the sport shown in a set of videos by classifying a few frames of each and averaging the
 * probabilities per label. predict puts a run on one queue shared by all detectors; there
 * runDetection starts a worker thread per video, takes its frames from a mailbox and adds up the
 * classifier's outputs. The callback is then called from that queue with the best label's sport.
 * The default model is loaded at first demand and shared, under a lock, between detectors.
 */
#include "detection/SportDetector.h"

#include "detection/OnnxSportClassifier.h"
#include "platform/SerialQueue.h"
#include "services/Logging.h"

#include <QSemaphore>

#include <deque>
#include <mutex>
#include <thread>

namespace {

const QString logCategory = QStringLiteral("predict(for:callback:)");

// One queue for all detectors, because they may share a classifier that takes only one frame at a
// time.
SerialQueue& detectionQueue()
{
    static SerialQueue queue(SportDetector::queueLabel);
    return queue;
}

struct SharedModel {
    std::mutex mutex;
    // Kept apart from the pointer, since a null classifier can also mean that loading failed and
    // is not to be repeated.
    bool attempted = false;
    std::shared_ptr<SportClassifier> classifier;
};

SharedModel& sharedModel()
{
    static SharedModel model;
    return model;
}

// The frames of one video as the worker hands them over; the worker may outlive the run that gave up on it.
struct FrameMailbox {
    std::mutex mutex;
    std::deque<std::optional<QImage>> frames;
    bool workerEnded = false;
    // Released once per post, whether it brings a frame or the end.
    QSemaphore arrivals;

    void post(std::optional<QImage> frame, bool ended)
    {
        {
            std::lock_guard lock(mutex);
            if (ended)
                workerEnded = true;
            else
                frames.push_back(std::move(frame));
        }
        // Released only after the frame is stored, so a reader that acquires and finds no frame
        // knows that the worker has ended.
        arrivals.release();
    }
};

struct LabelSums {
    std::vector<SportClassifier::LabelProbability> sums; // in the order the labels were first met
    int outputs = 0;

    // `outputs` counts frames, not labels. A label with 0.6 and 0.8 in two frames sums to 1.4, a
    // mean of 0.7; a label absent from a frame counts as 0 there.
    void add(const SportClassifier::Output& output)
    {
        ++outputs;
        for (const auto& entry : output) {
            auto found = std::find_if(
                sums.begin(), sums.end(), [&](const auto& sum) { return sum.label == entry.label; });
            if (found == sums.end())
                sums.push_back(entry);
            else
                found->probability += entry.probability;
        }
    }
};

void runDetection(const std::vector<SportSampleSource>& sources, SportClassifier& classifier,
    const std::shared_ptr<SportFrameSource>& frames, std::chrono::milliseconds frameTimeout, LabelSums& sums)
{
    for (const SportSampleSource& source : sources) {
        const std::vector<double> times = SportDetector::sampleTimes(source.usableDuration);
        // Shared with the worker, which may still post after this function has given up and
        // returned.
        auto mailbox = std::make_shared<FrameMailbox>();
        // The thread is detached, so it captures copies of all it needs and no reference to this
        // function's variables.
        std::thread([frames, mailbox, path = source.path, times] {
            frames->grab(path, times, [&](std::size_t, std::optional<QImage> frame) {
                mailbox->post(std::move(frame), false);
            });
            // Wakes the reader when the grab delivered fewer frames than asked for; otherwise it
            // would wait for the full timeout.
            mailbox->post(std::nullopt, true);
        }).detach();

        for (std::size_t received = 0; received < times.size(); ++received) {
            // The timeout applies to each frame, not to the run. When it passes, the remaining
            // videos are skipped too, but the sums so far stay and predict still answers from
            // them.
            if (!mailbox->arrivals.tryAcquire(1, static_cast<int>(frameTimeout.count()))) {
                logInternalParts({ QStringLiteral("A frame of %1 did not arrive within %2 ms; the run ends")
                                       .arg(source.path)
                                       .arg(frameTimeout.count()) },
                    logCategory);
                return;
            }
            std::optional<QImage> frame;
            {
                std::lock_guard lock(mailbox->mutex);
                // Leaves this video only; the next one is still sampled.
                if (mailbox->frames.empty())
                    break; // the worker ended without the rest
                frame = std::move(mailbox->frames.front());
                mailbox->frames.pop_front();
            }
            // A frame that could not be had uses up its turn but is not counted in `outputs`, so
            // it does not lower the mean.
            if (!frame || frame->isNull())
                continue;
            const Expected<SportClassifier::Output> output = classifier.classify(*frame);
            if (output)
                sums.add(*output);
            else
                logInternalParts({ QStringLiteral("Error create image for SportsDetector"),
                                     output.error().localizedDescription() },
                    logCategory);
        }
    }
}

} // namespace

SportDetector::SportDetector()
    : SportDetector(sharedClassifier())
{
}

// A null `frames` selects the default grabber. A null classifier is allowed: the runs then answer
// Default without a probability.
SportDetector::SportDetector(std::shared_ptr<SportClassifier> classifier, std::shared_ptr<SportFrameSource> frames,
    std::chrono::milliseconds frameTimeout)
    : m_classifier(std::move(classifier))
    , m_frames(frames ? std::move(frames) : std::make_shared<FrameGrabberSportFrames>())
    , m_frameTimeout(frameTimeout)
{
}

// The times avoid the very start and end of the video. Exactly longVideoSeconds still gets three
// samples; only longer videos get nine.
std::vector<double> SportDetector::sampleTimes(double usableDuration)
{
    std::vector<double> fractions = usableDuration > longVideoSeconds
        ? std::vector<double> { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9 }
        : std::vector<double> { 0.1, 0.5, 0.9 };
    for (double& fraction : fractions)
        fraction *= usableDuration;
    return fractions;
}

void SportDetector::predict(std::vector<SportSampleSource> sources, Callback callback)
{
    // Captures the members' values instead of `this`, so that a queued run does not depend on the
    // detector still existing.
    detectionQueue().async([classifier = m_classifier, frames = m_frames, timeout = m_frameTimeout,
                               canceled = m_canceled, sources = std::move(sources), callback = std::move(callback)] {
        if (canceled->load())
            return;
        LabelSums sums;
        if (classifier)
            runDetection(sources, *classifier, frames, timeout, sums);
        // An owner that cancelled while the run went on no longer wants its answer.
        if (canceled->load() || !callback)
            return;
        // Reached without a classifier, without sources, or when no frame arrived or could be
        // classified.
        if (sums.sums.empty() || sums.outputs == 0) {
            callback(SportDetectorType::Default, std::nullopt);
            return;
        }
        // The first of equal sums wins.
        const SportClassifier::LabelProbability* best = &sums.sums.front();
        for (const auto& sum : sums.sums) {
            if (sum.probability > best->probability)
                best = &sum;
        }
        // If the best label is no known sport the answer is Default; the second best is not tried.
        const std::optional<SportDetectorType> sport = sportDetectorTypeFromRawValue(best->label);
        if (!sport)
            callback(SportDetectorType::Default, std::nullopt);
        else
            callback(*sport, best->probability / sums.outputs);
    });
}

// The lock is held while loading, so callers that come at the same time wait and get the same
// classifier instead of loading their own.
std::shared_ptr<SportClassifier> SportDetector::sharedClassifier()
{
    SharedModel& model = sharedModel();
    std::lock_guard lock(model.mutex);
    if (!model.attempted) {
        // Set before the outcome is known: after a failure, later calls return null at once.
        model.attempted = true;
        auto loaded = OnnxSportClassifier::loadFromResources();
        if (loaded)
            model.classifier = std::move(*loaded);
        else
            logInternalParts({ QStringLiteral("No sport detection model"), loaded.error().localizedDescription() },
                QStringLiteral("SportDetector"));
    }
    return model.classifier;
}

// Marks the load as attempted, so passing null turns the shared model off rather than causing a
// load. Detectors already constructed keep the classifier they took.
void SportDetector::setSharedClassifier(std::shared_ptr<SportClassifier> classifier)
{
    SharedModel& model = sharedModel();
    std::lock_guard lock(model.mutex);
    model.attempted = true;
    model.classifier = std::move(classifier);
}

void SportDetector::waitForQueuedRuns()
{
    // The empty job gets its turn only after the runs queued before it.
    detectionQueue().sync([] { });
}
