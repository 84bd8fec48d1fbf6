#pragma once

#include <memory>
#include <vector>

class HighlightButton;
class HighlightButtonAlternateState;

// The alternate states of one button, in precedence order: the first state that applies wins.
class HighlightButtonAlternateStates {
public:
    explicit HighlightButtonAlternateStates(std::weak_ptr<HighlightButton> button)
        : m_button(std::move(button))
    {
    }

    std::vector<std::shared_ptr<HighlightButtonAlternateState>>& elements() { return m_elements; }
    const std::vector<std::shared_ptr<HighlightButtonAlternateState>>& elements() const { return m_elements; }
    std::shared_ptr<HighlightButton> button() const { return m_button.lock(); }
    void setButton(std::weak_ptr<HighlightButton> button) { m_button = std::move(button); }

private:
    std::vector<std::shared_ptr<HighlightButtonAlternateState>> m_elements;
    std::weak_ptr<HighlightButton> m_button;
};
