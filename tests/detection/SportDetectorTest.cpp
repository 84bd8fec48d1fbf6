#include "detection/OnnxSportClassifier.h"
#include "detection/SportDetector.h"
#include "tests/common/SportDetectionFixtures.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <mutex>

using namespace SportDetectionFixtures;

namespace {

struct Answer {
    SportDetectorType sport;
    std::optional<double> confidence;
};

// Collects the answers of the runs, which arrive on the detection queue.
struct Answers {
    std::mutex mutex;
    std::vector<std::pair<int, Answer>> received;

    SportDetector::Callback callback(int run)
    {
        // The callback keeps a pointer to this collector, so the collector must outlive the run;
        // all() provides for that by waiting.
        return [this, run](SportDetectorType sport, std::optional<double> confidence) {
            std::lock_guard lock(mutex);
            received.push_back({ run, { sport, confidence } });
        };
    }
    std::vector<std::pair<int, Answer>> all()
    {
        // The wait comes before the lock. Holding the mutex while waiting would block a callback
        // that needs it, and the queue would never drain.
        SportDetector::waitForQueuedRuns();
        std::lock_guard lock(mutex);
        return received;
    }
};

Answer detectOnce(SportDetector& detector, std::vector<SportSampleSource> sources)
{
    Answers answers;
    detector.predict(std::move(sources), answers.callback(0));
    const auto all = answers.all();
    EXPECT_EQ(all.size(), 1u);
    // No test expects this sport or a negative confidence, so a missing answer also fails the
    // caller's own checks.
    return all.empty() ? Answer { SportDetectorType::Basketball, -1.0 } : all.front().second;
}

// FrameGrabber's frames, with the times asked of each file.
struct RecordingFrames : SportFrameSource {
    std::mutex mutex;
    std::vector<std::pair<QString, double>> asked;
    FrameGrabberSportFrames frames;

    void grab(const QString& path, const std::vector<double>& seconds, const Delivery& deliver) override
    {
        {
            // The inner scope releases the mutex before the real grab, which can take long and
            // calls back into the detector.
            std::lock_guard lock(mutex);
            for (double time : seconds)
                asked.push_back({ path, time });
        }
        frames.grab(path, seconds, deliver);
    }
};

// Never delivers a frame until the test lets it go.
struct StuckFrames : SportFrameSource {
    QSemaphore release;
    std::atomic<int> started { 0 };
    void grab(const QString&, const std::vector<double>&, const Delivery&) override
    {
        ++started;
        // The limit keeps a test that fails before releasing the semaphore from blocking this call
        // for ever.
        release.tryAcquire(1, scaledMs(60000));
    }
};

// Reads the colour of the frame: mostly red pictures are soccer, others tennis, with fixed probabilities.
struct ColourClassifier : SportClassifier {
    std::atomic<int> calls { 0 };
    Expected<Output> classify(const QImage& frame) override
    {
        ++calls;
        // One pixel at the centre is enough, because the test videos are a single colour.
        const bool red = qRed(frame.pixel(frame.width() / 2, frame.height() / 2)) > 128;
        if (red)
            return Output { { "Soccer", 0.9 }, { "Tennis", 0.1 } };
        return Output { { "Soccer", 0.3 }, { "Tennis", 0.7 } };
    }
};

} // namespace

// The boundary belongs to the short side: exactly 900 seconds gives three samples, at 10, 50 and
// 90 percent. Just above it there are nine, at every tenth from 10 to 90 percent, the first at
// 90.05.
TEST(SportDetector, samplesThreeFramesUpTo900SecondsAndNineBeyond)
{
    const auto three = SportDetector::sampleTimes(900);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_DOUBLE_EQ(three[0], 90);
    EXPECT_DOUBLE_EQ(three[1], 450);
    EXPECT_DOUBLE_EQ(three[2], 810);
    const auto nine = SportDetector::sampleTimes(900.5);
    ASSERT_EQ(nine.size(), 9u);
    for (int index = 0; index < 9; ++index)
        EXPECT_DOUBLE_EQ(nine[index], 900.5 * (index + 1) / 10.0);
}

TEST(SportDetector, sumsTheProbabilitiesOfEveryFrameOfEveryVideo)
{
    SKIP_WITHOUT_FFMPEG();
    const QString red = colourVideo("red", 900);
    const QString blue = colourVideo("blue", 20);
    auto classifier = std::make_shared<ColourClassifier>();
    auto frames = std::make_shared<RecordingFrames>();
    SportDetector detector(classifier, frames);

    const Answer answer = detectOnce(detector, { { red, 900 }, { blue, 20 } });
    // Soccer 3 × 0.9 + 3 × 0.3 against tennis 3 × 0.1 + 3 × 0.7, over six frames.
    EXPECT_EQ(answer.sport, SportDetectorType::Soccer);
    ASSERT_TRUE(answer.confidence);
    // Soccer's sum is 2.7 + 0.9 = 3.6 and tennis has 0.3 + 2.1 = 2.4. The confidence is the
    // winning sum divided by the number of frames, 0.6.
    EXPECT_NEAR(*answer.confidence, 3.6 / 6, 1e-9);
    EXPECT_EQ(classifier->calls.load(), 6);
    // Videos are sampled in the order given and times ascend within each; for 20 seconds they are
    // 2, 10 and 18.
    const std::vector<std::pair<QString, double>> expected { { red, 90 }, { red, 450 }, { red, 810 }, { blue, 2 },
        { blue, 10 }, { blue, 18 } };
    EXPECT_EQ(frames->asked, expected);
}

TEST(SportDetector, answersDefaultWithoutConfidenceWhenNothingIsClassified)
{
    struct Case {
        const char* name;
        std::shared_ptr<SportClassifier> classifier;
        std::vector<SportSampleSource> sources;
    };
    // Each case stops at a different stage: no classifier, no sources, or sources whose frames
    // cannot be read. All must end in an answer rather than in silence.
    const Case cases[] = {
        { "no model", nullptr, { { colourVideo("red", 20), 20 } } },
        { "no video", std::make_shared<ColourClassifier>(), {} },
        { "every frame fails", std::make_shared<ColourClassifier>(),
            { { "/nonexistent/one.mp4", 20 }, { MediaFixtures::unreadableFile(), 1000 } } },
    };
    for (const Case& c : cases) {
        SportDetector detector(c.classifier);
        const Answer answer = detectOnce(detector, c.sources);
        EXPECT_EQ(answer.sport, SportDetectorType::Default) << c.name;
        EXPECT_FALSE(answer.confidence) << c.name;
    }
}

TEST(SportDetector, aCancelledQueuedRunNeverAnswersAndTheNextRuns)
{
    SKIP_WITHOUT_FFMPEG();
    auto stuck = std::make_shared<StuckFrames>();
    auto classifier = std::make_shared<ColourClassifier>();
    SportDetector first(classifier, stuck);
    SportDetector cancelled(classifier);
    SportDetector last(classifier);
    Answers answers;
    first.predict({ { "stuck.mp4", 10 } }, answers.callback(1));
    // Once the first run is inside its blocked grab, the next two can only be queued behind it, so
    // the cancellation reaches a run that has not started.
    ASSERT_TRUE(waitUntil([&] { return stuck->started.load() == 1; }));
    cancelled.predict({ { colourVideo("red", 20), 20 } }, answers.callback(2));
    last.predict({ { colourVideo("red", 20), 20 } }, answers.callback(3));
    cancelled.cancel();
    stuck->release.release();

    // The first run got no frames and answers the default; run 2 is absent, and run 3 still
    // follows in order.
    const auto all = answers.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, 1);
    EXPECT_EQ(all[0].second.sport, SportDetectorType::Default);
    EXPECT_EQ(all[1].first, 3);
    EXPECT_EQ(all[1].second.sport, SportDetectorType::Soccer);
}

TEST(SportDetector, aFrameThatNeverArrivesEndsTheRunAfterTheTimeOut)
{
    SKIP_WITHOUT_FFMPEG();
    auto stuck = std::make_shared<StuckFrames>();
    auto classifier = std::make_shared<ColourClassifier>();
    // The short time-out replaces the detector's default, so the test need not wait long for a
    // frame that never comes.
    SportDetector detector(classifier, stuck, std::chrono::milliseconds(200));
    // Two videos: the run gives up at the first and never asks for the second.
    const Answer answer = detectOnce(detector, { { "stuck.mp4", 10 }, { colourVideo("red", 20), 20 } });
    EXPECT_EQ(answer.sport, SportDetectorType::Default);
    EXPECT_FALSE(answer.confidence);
    EXPECT_EQ(stuck->started.load(), 1);
    EXPECT_EQ(classifier->calls.load(), 0);
    // The grab is still blocked after the run has given up; this lets it return now instead of at
    // its own limit. The detector below then shows that later runs still work.
    stuck->release.release();

    SportDetector next(classifier);
    EXPECT_EQ(detectOnce(next, { { colourVideo("red", 20), 20 } }).sport, SportDetectorType::Soccer);
}

TEST(OnnxSportClassifier, classifiesFramesOfAVideoWithTheModel)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    // Red pushes water polo, green soccer, blue tennis.
    SKIP_WITHOUT_SPORT_MODEL(folder.path(), { 15, 1, 8 });
    auto loaded = OnnxSportClassifier::load(modelPath(folder.path()), labelsPath(folder.path()));
    ASSERT_TRUE(loaded) << loaded.error().what();
    std::shared_ptr<SportClassifier> classifier = std::move(*loaded);

    SportDetector detector(classifier);
    const Answer red = detectOnce(detector, { { colourVideo("red", 20), 20 } });
    EXPECT_EQ(red.sport, SportDetectorType::WaterPolo);
    ASSERT_TRUE(red.confidence);
    EXPECT_GT(*red.confidence, 0.9);
    // The upper bound is inclusive because a very clear win can round to exactly 1.
    EXPECT_LE(*red.confidence, 1.0);
    EXPECT_EQ(detectOnce(detector, { { colourVideo("blue", 20), 20 } }).sport, SportDetectorType::Tennis);

    // A label that is no raw value may win, but names no sport.
    QStringList misspelt = rawSportLabels();
    // Entry 15 is the label that red pushes in this model, so the red video is sure to land on the
    // misspelt name.
    misspelt[15] = "Waterpolo";
    QTemporaryDir other;
    ASSERT_TRUE(writeModel(other.path(), { 15, 1, 8 }, misspelt));
    auto misspeltModel = OnnxSportClassifier::load(modelPath(other.path()), labelsPath(other.path()));
    ASSERT_TRUE(misspeltModel);
    SportDetector misspeltDetector(std::shared_ptr<SportClassifier>(std::move(*misspeltModel)));
    const Answer unknown = detectOnce(misspeltDetector, { { colourVideo("red", 20), 20 } });
    EXPECT_EQ(unknown.sport, SportDetectorType::Default);
    EXPECT_FALSE(unknown.confidence);
}

TEST(OnnxSportClassifier, refusesModelsThatDoNotFitTheirLabels)
{
    QTemporaryDir folder;
    // The last argument gives the model 15 outputs while the labels file keeps its 16 entries.
    SKIP_WITHOUT_SPORT_MODEL(folder.path(), { 1, 2, 3 }, rawSportLabels(), 15);
    EXPECT_FALSE(OnnxSportClassifier::load(modelPath(folder.path()), labelsPath(folder.path())))
        << "15 outputs for 16 labels";
    EXPECT_FALSE(OnnxSportClassifier::load(folder.filePath("missing.onnx"), labelsPath(folder.path())));

    QFile garbage(folder.filePath("garbage.onnx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The labels are valid here, so the refusal can only come from the model's content.
    garbage.write(QByteArray("not a model").repeated(100));
    garbage.close();
    EXPECT_FALSE(OnnxSportClassifier::load(garbage.fileName(), labelsPath(folder.path())));

    // Larger than allowed: refused by its size, before it is read (a sparse file).
    QFile huge(folder.filePath("huge.onnx"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused. Resizing sets the length
    // without writing that much data.
    ASSERT_TRUE(huge.resize(OnnxSportClassifier::maximumModelBytes + 1));
    huge.close();
    const auto refused = OnnxSportClassifier::load(huge.fileName(), labelsPath(folder.path()));
    ASSERT_FALSE(refused);
    // The content is no model either, so the message is checked to show that the size was the
    // reason.
    EXPECT_TRUE(refused.error().localizedDescription().contains("larger than"));

    // Text with nothing but white space yields no labels and is an error, not an empty list. The
    // next line's bytes are not valid UTF-8 and are refused too.
    EXPECT_FALSE(OnnxSportClassifier::readLabels(" \n\n  \n"));
    EXPECT_FALSE(OnnxSportClassifier::readLabels("Soccer\n\xff\xfe"));
    // Outer spaces and the carriage return are trimmed and the blank line is skipped, while the
    // space inside "Water Polo" stays.
    EXPECT_EQ(*OnnxSportClassifier::readLabels(" Soccer \r\n\nWater Polo"), QStringList({ "Soccer", "Water Polo" }));
}
