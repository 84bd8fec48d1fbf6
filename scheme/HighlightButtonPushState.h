#pragma once

#include "scheme/HighlightschemeAutomationLineProtocol.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class HighlightButton;
class HighlightButtonPushStates;
class HighlightVariableColor;

// When a push state is applied to its pushed button: as its owner is deactivated or activated.
enum class HighlightButtonPushActionType : int { deactivate = 0, activate = 1 };
std::optional<HighlightButtonPushActionType> highlightButtonPushActionType(long long rawValue);

// One push state of a button: on the owner's activation (or deactivation) it writes its name and colour onto the
// pushed button, whose new base appearance they become.
class HighlightButtonPushState : public HighlightschemeAutomationLineProtocol,
                                 public std::enable_shared_from_this<HighlightButtonPushState> {
public:
    // Counts a change of the pushed button's board, when it has one.
    HighlightButtonPushState(std::optional<QString> name, std::optional<QColor> color,
        std::shared_ptr<HighlightVariableColor> colorVariable, std::weak_ptr<HighlightButton> pushedButton,
        HighlightButtonPushActionType action, std::weak_ptr<HighlightButtonPushStates> states);

    const std::optional<QString>& name() const { return m_name; }
    void setName(std::optional<QString> name) { m_name = std::move(name); }
    const std::optional<QColor>& color() const { return m_color; }
    void setColor(std::optional<QColor> color) { m_color = std::move(color); }
    const std::shared_ptr<HighlightVariableColor>& colorVariable() const { return m_colorVariable; }
    void setColorVariable(std::shared_ptr<HighlightVariableColor> variable) { m_colorVariable = std::move(variable); }
    std::shared_ptr<HighlightButton> pushedButton() const { return m_pushedButton.lock(); }
    void setPushedButton(std::weak_ptr<HighlightButton> button) { m_pushedButton = std::move(button); }
    HighlightButtonPushActionType action() const { return m_action; }
    void setAction(HighlightButtonPushActionType action) { m_action = action; }
    std::shared_ptr<HighlightButtonPushStates> states() const { return m_states.lock(); }
    void setStates(std::weak_ptr<HighlightButtonPushStates> states) { m_states = std::move(states); }

    // Takes the state out of its owner's list through the owner's board, undoable there.
    void removeAutomation() override;

private:
    std::optional<QString> m_name;
    std::optional<QColor> m_color;
    std::shared_ptr<HighlightVariableColor> m_colorVariable;
    std::weak_ptr<HighlightButton> m_pushedButton;
    HighlightButtonPushActionType m_action;
    std::weak_ptr<HighlightButtonPushStates> m_states;
};
