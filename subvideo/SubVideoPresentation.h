#pragma once

#include "playlist/PlaylistHighlightPlaybackMode.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AngleLayout;
class PlaylistHighlight;

// The rules of a sub-video window that need no widget: what a playlist item's presentation settings do at the end
// of the item, the rate it plays at, the rate pop-up's titles and the order of the angle layouts.
namespace SubVideoPresentation {

// The speeds a playlist item offers, ascending.
const std::vector<float>& offeredSpeeds();
// The rate an item plays at: its speed when it is one of the offered ones, else 1 (logged: an older file may hold
// any number, and it must not stop playback).
float playableSpeed(const PlaylistHighlight& item);

// Repeat always repeats; RepeatOnce repeats while the item has not been repeated yet.
bool repeats(PlaylistHighlightPlaybackMode mode, int playbackCount);
enum class EntryEnd { playOn, repeat, pause };
// What happens about two frames before the item ends.
EntryEnd atEntryEnd(const PlaylistHighlight& item, int playbackCount);
// Normal, RepeatOnce, Repeat, Normal…
PlaylistHighlightPlaybackMode nextPlaybackMode(PlaylistHighlightPlaybackMode mode);

// "0.5x", "1x", "1.25x": the shortest decimal form, whole rates without a fraction.
QString rateTitle(float rate);
// The rate of a title made by `rateTitle`; nothing for anything else.
std::optional<float> rateFromTitle(const QString& title);

// The layout after `current` in `layouts`, the first after the last; a current layout that is missing counts as
// the first. Nothing with fewer than two layouts.
std::shared_ptr<AngleLayout> nextLayout(
    const std::vector<std::shared_ptr<AngleLayout>>& layouts, const std::shared_ptr<AngleLayout>& current);
// The shared layouts of image items and title slides, which are no angles to choose.
bool isPictureLayout(const std::shared_ptr<AngleLayout>& layout);
// The indexes of `layouts` that get an angle dot for the "showMultiAngleDots" value `mode`: 1 all, 2 the system
// layouts, 3 the custom ones, anything else none.
std::vector<int> dotIndexes(const std::vector<std::shared_ptr<AngleLayout>>& layouts, qint64 mode);
// Where playback resumes after a layout switch at `time`: `rewind` seconds earlier, but never before the start of
// the entry that was playing, nor before 0.
double resumeTime(double time, double rewind, std::optional<double> entryStart);

} // namespace SubVideoPresentation
