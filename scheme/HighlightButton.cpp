#include "scheme/HighlightButton.h"

#include "platform/Dispatch.h"

void HighlightButton::startFinishTimer(std::function<void()> work, double delaySeconds)
{
    if (m_finishTimer && m_finishTimer->started())
        m_finishTimer->cancel();
    m_finishTimer = std::make_unique<HighlightButtonTimer>(delaySeconds, std::move(work));
}

void HighlightButton::clearCaptionCaches()
{
    storedNameWithVariables.reset();
    cacheText.reset();
    cacheTextHotkey.reset();
    cacheTextAttributes.reset();
}

void HighlightButton::setNeedsDisplay()
{
    runOnMain([weak = weak_from_this()] {
        if (auto button = weak.lock())
            button->m_needsDisplay = true;
    });
}
