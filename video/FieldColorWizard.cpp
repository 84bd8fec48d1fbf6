/*
 * Collects colours in three lists, one per screenshot, and on saving lays them over a copy of the
 * video's record. The step number decides which list addColor() and removeColor() change, what
 * blocks leaving and which way a skip moves. showNextStep() advances without asking blocker(), so
 * the caller has to ask first. The time it sets is the one skipScreenshot() moves on from.
 */
#include "video/FieldColorWizard.h"

#include "platform/Localized.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// colors() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<QColor> noColors;

} // namespace

FieldColorWizard::FieldColorWizard()
    : m_random(std::random_device {}())
{
}

const std::vector<QColor>& FieldColorWizard::colors(int step) const
{
    switch (step) {
    case 3:
        return m_start;
    case 4:
        return m_mid;
    case 5:
        return m_end;
    default:
        return noColors;
    }
}

// Null outside steps 3–5, which makes addColor() do nothing and removeColor() return false there.
std::vector<QColor>* FieldColorWizard::mutableColors()
{
    switch (m_step) {
    case 3:
        return &m_start;
    case 4:
        return &m_mid;
    case 5:
        return &m_end;
    default:
        return nullptr;
    }
}

void FieldColorWizard::addColor(const QColor& color)
{
    if (auto* list = mutableColors())
        list->push_back(color);
}

bool FieldColorWizard::removeColor(int row)
{
    auto* list = mutableColors();
    // Erasing at end() is undefined, so the row is tested first; an empty list refuses row 0 as
    // well.
    if (!list || row < 0 || row >= int(list->size()))
        return false;
    list->erase(list->begin() + row);
    return true;
}

void FieldColorWizard::reset()
{
    m_step = firstStep;
    m_time = 0;
    m_start.clear();
    m_mid.clear();
    m_end.clear();
}

FieldColorWizard::Blocker FieldColorWizard::blocker(bool hasVideo) const
{
    if (m_step == 2 && !hasVideo)
        return Blocker::noVideo;
    if (isScreenshotStep() && currentColors().empty())
        return Blocker::noColor;
    return Blocker::none;
}

std::optional<double> FieldColorWizard::showNextStep(std::optional<double> duration)
{
    if (m_step >= doneStep)
        return std::nullopt;
    ++m_step;
    // The step has already advanced here: an empty result means that the time stayed, not the
    // step. Step 3 goes on without a duration, which then counts as 0 and gives time 0.
    if (!isScreenshotStep() || (m_step > 3 && !duration))
        return std::nullopt;
    m_time = screenshotTime(m_step, duration.value_or(0));
    return m_time;
}

std::optional<double> FieldColorWizard::skipScreenshot(double duration)
{
    const double d = duration;
    switch (m_step) {
    case 3:
        // With d = 1000, a skip from 5 s gives 305 s; the next would give 605 s, past 500, so a
        // random time up to 500 is taken.
        m_time += skipSeconds;
        if (m_time > 0.5 * d)
            m_time = randomBetween(0, 0.5 * d);
        break;
    case 4:
        m_time += skipSeconds;
        if (m_time > 0.8 * d)
            m_time = randomBetween(0.4 * d, 0.8 * d);
        break;
    case 5:
        // This step starts near the end, so it skips backwards: with d = 2000, 1995 s becomes 1695
        // s.
        m_time -= skipSeconds;
        if (m_time < 0.8 * d)
            m_time = randomBetween(0.5 * d, d);
        break;
    default:
        return std::nullopt;
    }
    return m_time;
}

double FieldColorWizard::randomBetween(double from, double to)
{
    // Negated so that a NaN bound ends here too; the distribution needs ordered bounds.
    if (!(to > from))
        return from;
    // Closed at both ends, as a pick of a moment anywhere in that part should be.
    std::uniform_real_distribution<double> distribution(from, std::nextafter(to, std::numeric_limits<double>::max()));
    return std::min(distribution(m_random), to);
}

double FieldColorWizard::screenshotTime(int step, double duration)
{
    // A negative duration counts as 0. A video of 60 s gives 5, 30 and 55 s, one of 8 s gives 0.8,
    // 4 and 7.2 s.
    const double d = std::max(0.0, duration);
    const bool shortVideo = d < 10;
    switch (step) {
    case 3:
        return shortVideo ? 0.1 * d : 5;
    case 4:
        return 0.5 * d;
    case 5:
        return shortVideo ? 0.9 * d : d - 5;
    default:
        return 0;
    }
}

void FieldColorWizard::applyPicks(AngleVideoFieldColor& record, double duration, const std::vector<QColor>& start,
    const std::vector<QColor>& mid, const std::vector<QColor>& end)
{
    record.customColors = true;
    if (record.items.empty()) {
        record.items[screenshotTime(3, duration)] = start;
        record.items[screenshotTime(4, duration)] = mid;
        record.items[screenshotTime(5, duration)] = end;
        return;
    }
    // The times stay and only their colours are replaced. With a duration of 90 s the limits are
    // 29.7 and 59.4 s, so an entry at 30 s takes `mid`.
    for (auto& [time, colors] : record.items) {
        if (time < 0.33 * duration)
            colors = start;
        else if (time > 0.66 * duration)
            colors = end;
        else
            colors = mid;
    }
}

Expected<bool, Error> FieldColorWizard::save(AngleVideo& video, double duration) const
{
    // The picks go into a copy, so the old record stays unchanged and can be put back if writing
    // fails.
    const std::shared_ptr<AngleVideoFieldColor> previous = video.fieldColor;
    auto record = previous ? std::make_shared<AngleVideoFieldColor>(*previous) : std::make_shared<AngleVideoFieldColor>();
    applyPicks(*record, duration, m_start, m_mid, m_end);
    video.fieldColor = record;
    auto saved = video.saveFieldColor();
    if (saved)
        return saved;
    // The old record is back in place before the detection is started.
    video.fieldColor = previous;
    if (auto angle = video.angle.lock())
        angle->detectFieldColorsAsync();
    const QString file = video.fakeVideo ? video.fileName() : QFileInfo(video.fieldColorPath()).fileName();
    return Error(localized("The field colors could not be saved to \"%1\": %2", "angle video color detection wizard")
                     .arg(file, saved.error().localizedDescription()));
}
