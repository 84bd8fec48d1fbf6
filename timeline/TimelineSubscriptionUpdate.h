#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class HighlightButton;

// Receives the number of highlights of a watched row, with the buttons that show it.
class TimelineSubscriptionUpdate {
public:
    virtual ~TimelineSubscriptionUpdate() = default;
    virtual void invalidate(std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>& buttons) = 0;
};
