#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class HighlightButton;
class HighlightButtonAlternateStates;
class HighlightVariableColor;

// One alternate state of a button: while all its conditional buttons have an open press, the owner shows the
// state's name and colour. The state holds its conditional buttons; the board's teardown cuts these links.
class HighlightButtonAlternateState : public std::enable_shared_from_this<HighlightButtonAlternateState> {
public:
    // Registers the new state with its conditional buttons.
    static std::shared_ptr<HighlightButtonAlternateState> create(std::optional<QString> name,
        std::optional<QColor> color, std::shared_ptr<HighlightVariableColor> colorVariable,
        std::vector<std::shared_ptr<HighlightButton>> conditionalButtons,
        std::weak_ptr<HighlightButtonAlternateStates> states);

    const std::optional<QString>& name() const { return m_name; }
    // The setters settle the owner's pending evaluation first (HighlightButton::settleAlternateStates).
    void setName(std::optional<QString> name);
    const std::optional<QColor>& color() const { return m_color; }
    void setColor(std::optional<QColor> color);
    const std::shared_ptr<HighlightVariableColor>& colorVariable() const { return m_colorVariable; }
    void setColorVariable(std::shared_ptr<HighlightVariableColor> variable);
    const std::vector<std::shared_ptr<HighlightButton>>& conditionalButtons() const { return m_conditionalButtons; }
    void setConditionalButtons(std::vector<std::shared_ptr<HighlightButton>> buttons);
    std::shared_ptr<HighlightButtonAlternateStates> states() const { return m_states.lock(); }
    void setStates(std::weak_ptr<HighlightButtonAlternateStates> states) { m_states = std::move(states); }

    // Appends this state to the watchers of every conditional button, without looking for an earlier entry.
    void registerWithConditionalButtons();

    // The owner with its states evaluated as far as the conditions' changes so far require (what the press's
    // queued redraw draws), or nothing when the owner is gone.
    std::shared_ptr<HighlightButton> settledOwner() const;

private:
    HighlightButtonAlternateState() = default;
    // The owner, which takes the project of the first conditional button when it has none yet.
    std::shared_ptr<HighlightButton> ownerOnBoard() const;
    void settleOwner() const;

    std::optional<QString> m_name;
    std::optional<QColor> m_color;
    std::shared_ptr<HighlightVariableColor> m_colorVariable;
    std::vector<std::shared_ptr<HighlightButton>> m_conditionalButtons;
    std::weak_ptr<HighlightButtonAlternateStates> m_states;
};
