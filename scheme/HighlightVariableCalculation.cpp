/*
 * Stores a calculated variable's count and makes the given buttons redraw with it; the count is
 * set before the caches are cleared, so a caption rebuilt afterwards reads the new value, and null
 * buttons are skipped.
 */
#include "scheme/HighlightVariableCalculation.h"

#include "scheme/HighlightButton.h"

HighlightVariableCalculation::HighlightVariableCalculation(QString searchParam)
    : m_searchParam(std::move(searchParam))
{
}

HighlightVariableCalculation::HighlightVariableCalculation(QString name, QString searchParam)
    : m_name(std::move(name))
    , m_searchParam(std::move(searchParam))
{
}

void HighlightVariableCalculation::invalidate(
    std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>& buttons)
{
    m_currentCount = count;
    for (const auto& button : buttons) {
        if (!button)
            continue;
        button->clearCaptionCaches();
        button->setNeedsDisplay();
    }
}
