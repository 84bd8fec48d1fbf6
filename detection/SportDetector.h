#pragma once

#include "detection/SportClassifier.h"
#include "detection/SportDetectorType.h"
#include "detection/SportFrameSource.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One real video to sample: its file and the length of its used part (the file's length less both trims).
// Frames are taken at fractions of that length counted from the start of the file.
struct SportSampleSource {
    QString path;
    double usableDuration = 0;
};

// Names the sport a project's videos show: a few frames of every video are classified, the probabilities
// summed per label, and the label with the largest sum wins with its mean probability as confidence.
//
// Runs are queued on one serial queue for the process and run one at a time. A frame that does not arrive
// within the time-out ends the run with what was classified so far, so that a stuck decode cannot hold up
// the later runs.
class SportDetector {
public:
    // The sport and its confidence (0 ... 1), or `Default` without one when nothing could be detected.
    using Callback = std::function<void(SportDetectorType sport, std::optional<double> confidence)>;

    static constexpr const char* queueLabel = "com.Quorlane.SportsDetectionQueue";
    static constexpr std::chrono::milliseconds defaultFrameTimeout { 30000 };
    static constexpr double longVideoSeconds = 900;

    // The process's shared model and FrameGrabber's frames.
    SportDetector();
    // A classifier and frames of the caller's; a null classifier stands for a missing model.
    explicit SportDetector(std::shared_ptr<SportClassifier> classifier, std::shared_ptr<SportFrameSource> frames = {},
        std::chrono::milliseconds frameTimeout = defaultFrameTimeout);
    // The owner that lets go of its detector no longer wants the answer: a run not yet reported is cancelled.
    ~SportDetector() { cancel(); }
    SportDetector(const SportDetector&) = delete;
    SportDetector& operator=(const SportDetector&) = delete;

    // Queues a run over the sources and returns. `callback` runs at most once, on the detection queue: never
    // for a run cancelled before it reported.
    void predict(std::vector<SportSampleSource> sources, Callback callback);
    void cancel() { m_canceled->store(true); }
    bool isCanceled() const { return m_canceled->load(); }

    // The sample times in seconds of the file: at 0.1, 0.5, 0.9 of the usable length, or at every tenth from 0.1
    // to 0.9 when it is longer than 900 s.
    static std::vector<double> sampleTimes(double usableDuration);

    // The model of the program's resources, loaded on the first call only; null when there is none (logged).
    static std::shared_ptr<SportClassifier> sharedClassifier();
    // Puts a model in the place of the resources' one for the rest of the process (null: none).
    static void setSharedClassifier(std::shared_ptr<SportClassifier> classifier);
    // Waits until every run queued so far has ended.
    static void waitForQueuedRuns();

private:
    std::shared_ptr<SportClassifier> m_classifier;
    std::shared_ptr<SportFrameSource> m_frames;
    std::chrono::milliseconds m_frameTimeout;
    std::shared_ptr<std::atomic<bool>> m_canceled = std::make_shared<std::atomic<bool>>(false);
};
