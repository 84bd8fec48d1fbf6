#pragma once

#include "timeline/HighlightButtonTimer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A button of a tagging board. For now it carries what tagging and the calculated variables use of it: its finish
// timer, its overlap setting, its cached captions and its redraw request. Main thread only.
class HighlightButton : public std::enable_shared_from_this<HighlightButton> {
public:
    HighlightButton() = default;
    HighlightButton(const HighlightButton&) = delete;
    HighlightButton& operator=(const HighlightButton&) = delete;

    // A new highlight of a press may overlap the row's highlights.
    bool overlapHighlight() const { return m_overlapHighlight; }
    void setOverlapHighlight(bool allow) { m_overlapHighlight = allow; }

    HighlightButtonTimer* finishTimer() const { return m_finishTimer.get(); }
    // Stops a running finish timer first, then starts a new one with `work`.
    void startFinishTimer(std::function<void()> work, double delaySeconds);

    // Cached caption texts, dropped when a variable they show changes.
    std::optional<QString> storedNameWithVariables;
    std::optional<QString> cacheText;
    std::optional<QString> cacheTextHotkey;
    std::optional<QString> cacheTextAttributes;
    void clearCaptionCaches();

    // Queues a redraw on the main queue: needsDisplay() turns true there until the board's view draws it.
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void displayed() { m_needsDisplay = false; }

private:
    bool m_overlapHighlight = false;
    std::unique_ptr<HighlightButtonTimer> m_finishTimer;
    bool m_needsDisplay = false;
};
