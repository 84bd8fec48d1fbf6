#pragma once

#include <QString>

#include <memory>
#include <vector>

class HighlightButton;
class HighlightButtonPushState;
class SubVideoPanel;

// The push states of one button, applied in list order.
class HighlightButtonPushStates {
public:
    // Stands for the owner's name in a push state's name.
    static inline const QString currentButtonNamePlaceholder = QStringLiteral("[CURRENT_BUTTON_NAME]");

    explicit HighlightButtonPushStates(std::weak_ptr<HighlightButton> button)
        : m_button(std::move(button))
    {
    }

    std::vector<std::shared_ptr<HighlightButtonPushState>>& elements() { return m_elements; }
    const std::vector<std::shared_ptr<HighlightButtonPushState>>& elements() const { return m_elements; }
    std::shared_ptr<HighlightButton> button() const { return m_button.lock(); }
    void setButton(std::weak_ptr<HighlightButton> button) { m_button = std::move(button); }

    // The owner is being activated (or deactivated): each push state of that kind writes its name and colour
    // onto its pushed button as the button's new base appearance, and queues its redraw (in `panel` too). A
    // pushed button that is gone, or that may not change its appearance now, is left alone; so is the name when
    // it holds the placeholder and the owner's name is empty.
    void applyPushStates(bool activation, const std::shared_ptr<SubVideoPanel>& panel = nullptr);

private:
    std::vector<std::shared_ptr<HighlightButtonPushState>> m_elements;
    std::weak_ptr<HighlightButton> m_button;
};
