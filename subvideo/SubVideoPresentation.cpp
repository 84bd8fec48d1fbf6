/*
 * Holds the playback rules of a presentation as free functions: which speed an item plays at, what
 * happens at its end, which layout comes next and where playback resumes. The caller keeps the
 * state, such as the playback count, and passes it in. atEntryEnd builds on repeats, playableSpeed
 * on the offered speeds, and dotIndexes on isPictureLayout.
 */
#include "subvideo/SubVideoPresentation.h"

#include "playlist/PlaylistHighlight.h"
#include "services/Logging.h"
#include "video/AngleLayout.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace SubVideoPresentation {

// Built on the first call and kept for the program's life, so the reference stays valid. These
// values are exact in a float, which lets playableSpeed compare with equality.
const std::vector<float>& offeredSpeeds()
{
    static const std::vector<float> speeds { 0.5f, 1.0f, 1.5f, 2.0f, 4.0f, 6.0f, 8.0f };
    return speeds;
}

float playableSpeed(const PlaylistHighlight& item)
{
    const auto& speeds = offeredSpeeds();
    if (std::find(speeds.begin(), speeds.end(), item.presentationSpeed) != speeds.end())
        return item.presentationSpeed;
    logInternal(QStringLiteral("SubVideo"),
        QStringLiteral("Item %1 has the speed %2, which is not offered; it plays at 1x")
            .arg(item.name(), QString::number(double(item.presentationSpeed))));
    return 1.0f;
}

// RepeatOnce repeats only while the count is 0, so the caller must still pass 0 at the end of the
// first run and more after the second.
bool repeats(PlaylistHighlightPlaybackMode mode, int playbackCount)
{
    return mode == PlaylistHighlightPlaybackMode::Repeat
        || (mode == PlaylistHighlightPlaybackMode::RepeatOnce && playbackCount == 0);
}

// Repeating goes before pausing: a RepeatOnce item with the pause set repeats at count 0 and
// pauses at count 1, and in Repeat mode the pause is never reached.
EntryEnd atEntryEnd(const PlaylistHighlight& item, int playbackCount)
{
    if (repeats(item.presentationPlaybackMode, playbackCount))
        return EntryEnd::repeat;
    return item.presentationPauseAfterHighlight ? EntryEnd::pause : EntryEnd::playOn;
}

PlaylistHighlightPlaybackMode nextPlaybackMode(PlaylistHighlightPlaybackMode mode)
{
    switch (mode) {
    case PlaylistHighlightPlaybackMode::Normal:
        return PlaylistHighlightPlaybackMode::RepeatOnce;
    case PlaylistHighlightPlaybackMode::RepeatOnce:
        return PlaylistHighlightPlaybackMode::Repeat;
    case PlaylistHighlightPlaybackMode::Repeat:
        break;
    }
    return PlaylistHighlightPlaybackMode::Normal;
}

QString rateTitle(float rate)
{
    // Whole rates lose their decimals: 2.0 gives "2x", 1.5 gives "1.5x".
    const QString number = std::floor(rate) == rate ? QString::number(double(rate), 'f', 0)
                                                    : QString::number(rate, 'g', QLocale::FloatingPointShortest);
    return number + QStringLiteral("x");
}

// Reads rateTitle's form back, but does not check against the offered speeds: "3x" gives 3, while
// "x", "0x" and "1.5" give nothing.
std::optional<float> rateFromTitle(const QString& title)
{
    if (!title.endsWith(QLatin1Char('x')))
        return std::nullopt;
    bool ok = false;
    const float rate = title.chopped(1).toFloat(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

std::shared_ptr<AngleLayout> nextLayout(
    const std::vector<std::shared_ptr<AngleLayout>>& layouts, const std::shared_ptr<AngleLayout>& current)
{
    if (layouts.size() < 2)
        return nullptr;
    // A current layout that is null or not in the list counts as the first, so the second one
    // comes next.
    size_t index = 0;
    if (current) {
        const auto found = std::find_if(layouts.begin(), layouts.end(),
            [&](const std::shared_ptr<AngleLayout>& layout) { return layout && layout->uuid == current->uuid; });
        if (found != layouts.end())
            index = size_t(found - layouts.begin());
    }
    // The remainder wraps round: after index 2 of three layouts comes 0.
    return layouts[(index + 1) % layouts.size()];
}

// Mode 1 takes system and other layouts, 2 only system ones, 3 only the others. The indexes refer
// to the full list, so they can have gaps.
std::vector<int> dotIndexes(const std::vector<std::shared_ptr<AngleLayout>>& layouts, qint64 mode)
{
    std::vector<int> indexes;
    if (mode < 1 || mode > 3)
        return indexes;
    for (size_t i = 0; i < layouts.size(); ++i) {
        const auto& layout = layouts[i];
        if (!layout || isPictureLayout(layout) || (mode == 2 && !layout->systemLayout)
            || (mode == 3 && layout->systemLayout))
            continue;
        indexes.push_back(int(i));
    }
    return indexes;
}

// From time 10 with a rewind of 3, an entry start of 8 gives 8 and one of 5 gives 7. Without an
// entry start the result stops at 0.
double resumeTime(double time, double rewind, std::optional<double> entryStart)
{
    if (rewind == 0 || !std::isfinite(rewind))
        return time;
    if (entryStart && *entryStart > time - rewind)
        return *entryStart;
    return std::max(0.0, time - rewind);
}

bool isPictureLayout(const std::shared_ptr<AngleLayout>& layout)
{
    // Compared by identity, so a copy of a picture layout does not count as one.
    return layout && (layout == AngleLayout::imageLayout() || layout == AngleLayout::stillImageLayout());
}

} // namespace SubVideoPresentation
