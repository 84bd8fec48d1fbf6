#pragma once

#include <memory>

class HighlightButton;
class SubVideoHighlight;
class SubVideoPanel;

// A press on the tagging panel beside a sub-video window. It never makes a highlight: an Event or Timed Event
// button adds its event to the entry being played (a Timed Event one at `time`, the offset inside the entry), as
// one undo step of the entry's project or playlist; a Toggle button switches on and off, or counts down its
// after-click time with a filling bar (subVideoPercentage); Highlight and Visual buttons do nothing. Triggers of
// the button press their buttons in the panel too, never one whose press is still running further up the stack
// and never while Alt (Option) is held.
//
// Contract (main thread only): timers hold the button, the entry and the panel weakly; once one is gone they do
// nothing.
class HighlightButtonSubVideoPress {
public:
    HighlightButtonSubVideoPress() = delete;

    // The countdown bar's step.
    static constexpr int barTickMilliseconds = 40;

    static void press(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
        const std::shared_ptr<SubVideoPanel>& panel, double time);
    // Closes an open press in the panel; nothing without one or while it closes.
    static void finish(HighlightButton& button, const std::shared_ptr<SubVideoHighlight>& item,
        const std::shared_ptr<SubVideoPanel>& panel, bool withTriggers, double time);
};
