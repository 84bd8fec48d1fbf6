#pragma once

#include <memory>
#include <vector>

class HighlightButton;
class HighlightButtonPushState;

// The push states of one button, applied in list order.
class HighlightButtonPushStates {
public:
    explicit HighlightButtonPushStates(std::weak_ptr<HighlightButton> button)
        : m_button(std::move(button))
    {
    }

    std::vector<std::shared_ptr<HighlightButtonPushState>>& elements() { return m_elements; }
    const std::vector<std::shared_ptr<HighlightButtonPushState>>& elements() const { return m_elements; }
    std::shared_ptr<HighlightButton> button() const { return m_button.lock(); }
    void setButton(std::weak_ptr<HighlightButton> button) { m_button = std::move(button); }

private:
    std::vector<std::shared_ptr<HighlightButtonPushState>> m_elements;
    std::weak_ptr<HighlightButton> m_button;
};
