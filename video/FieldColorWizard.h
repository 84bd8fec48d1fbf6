#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"
#include "video/AngleVideoFieldColor.h"

#include <QColor>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class AngleVideo;

// The field-colour wizard without its widgets: seven steps (1 welcome, 2 choose the video, 3–5 pick colours on a
// screenshot near the start, in the middle and near the end, 6 save, 7 done), the colours picked per screenshot,
// the screenshot times and the rule by which the picks are saved over a video's field-colour record.
//
// Nothing reaches the record before `save`; `reset` discards the picks. Main thread, like the videos.
class FieldColorWizard {
public:
    static constexpr int firstStep = 1;
    static constexpr int saveStep = 6;
    static constexpr int doneStep = 7;
    // How far Skip moves the screenshot, in seconds.
    static constexpr double skipSeconds = 300;

    FieldColorWizard();

    int currentStep() const { return m_step; }
    bool isScreenshotStep() const { return m_step >= 3 && m_step <= 5; }
    double currentScreenshotTime() const { return m_time; }

    // The colours picked on the screenshot of step 3, 4 or 5; the current step's with no argument. Empty (and
    // not to be changed) outside those steps.
    const std::vector<QColor>& colors(int step) const;
    const std::vector<QColor>& currentColors() const { return colors(m_step); }
    void addColor(const QColor& color);
    // False when `row` is not in the current list.
    bool removeColor(int row);

    // Back to step 1 with every list empty and the time at 0.
    void reset();

    // Why Next cannot leave the current step.
    enum class Blocker { none, noVideo, noColor };
    // `hasVideo`: a video with a playable asset is chosen (asked at step 2 only).
    Blocker blocker(bool hasVideo) const;
    // Moves on one step (up to 7). Entering a screenshot step with `duration` known sets the screenshot time and
    // returns it; without a duration the time stays (step 3 always takes its own).
    std::optional<double> showNextStep(std::optional<double> duration);
    // Skip in steps 3–5: moves the screenshot by 300 s, falling back to a random time of the step's part of the
    // video when that leaves it; returns the new time (nothing outside those steps).
    std::optional<double> skipScreenshot(double duration);

    // Where the screenshot of step 3, 4 or 5 is taken: 5 s, the middle, 5 s before the end; for a video under
    // 10 s at 10 %, 50 % and 90 % of it, so the three stay inside and in order.
    static double screenshotTime(int step, double duration);

    // The picks over `record`: every entry with key t takes `start` when t < 0.33 × d, `end` when t > 0.66 × d,
    // `mid` otherwise; a record without entries gets them at the three screenshot times. Marked custom.
    static void applyPicks(AngleVideoFieldColor& record, double duration, const std::vector<QColor>& start,
        const std::vector<QColor>& mid, const std::vector<QColor>& end);
    // Stores the picks of this wizard over `video`'s record (a new one when it has none), writes it and has the
    // angle's cubes rebuilt. When the file cannot be written the video keeps its old record and the error names
    // the file.
    Expected<bool, Error> save(AngleVideo& video, double duration) const;

    // The generator of Skip's random fall-backs, for tests.
    void seed(std::uint32_t value) { m_random.seed(value); }

private:
    std::vector<QColor>* mutableColors();
    double randomBetween(double from, double to);

    int m_step = firstStep;
    double m_time = 5;
    std::vector<QColor> m_start;
    std::vector<QColor> m_mid;
    std::vector<QColor> m_end;
    std::mt19937 m_random;
};
