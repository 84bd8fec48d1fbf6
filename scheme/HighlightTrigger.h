#pragma once

#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightschemeAutomationLineProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HighlightButton;

// Which change of the trigger button runs a trigger.
enum class HighlightTriggerType : int { onDeactivate = 0, onActivate = 1 };
std::optional<HighlightTriggerType> highlightTriggerType(long long rawValue);

// What a trigger does to its triggered button.
enum class HighlightTriggerActionType : int { none = 0, activate = 1, deactivate = 2, toggle = 3 };
std::optional<HighlightTriggerActionType> highlightTriggerActionType(long long rawValue);

// An automation between two buttons of a board: when the trigger button is activated or deactivated, the
// triggered button is pressed, closed or toggled, before or after the trigger button's own work. The trigger holds
// both buttons, so that undo can put a removed trigger back. The board compares triggers by identity.
class HighlightTrigger : public HighlightschemeAutomationLineProtocol {
public:
    HighlightTrigger(HighlightTriggerType type, HighlightTriggerActionType action, HighlightTriggerOrder order,
        std::int64_t orderIndex, std::shared_ptr<HighlightButton> triggerButton,
        std::shared_ptr<HighlightButton> triggeredButton)
        : m_type(type)
        , m_action(action)
        , m_order(order)
        , m_orderIndex(orderIndex)
        , m_triggerButton(std::move(triggerButton))
        , m_triggeredButton(std::move(triggeredButton))
    {
    }

    HighlightTriggerType type() const { return m_type; }
    HighlightTriggerActionType action() const { return m_action; }
    void setAction(HighlightTriggerActionType action) { m_action = action; }
    HighlightTriggerOrder order() const { return m_order; }
    void setOrder(HighlightTriggerOrder order) { m_order = order; }
    std::int64_t orderIndex() const { return m_orderIndex; }
    void setOrderIndex(std::int64_t index) { m_orderIndex = index; }
    const std::shared_ptr<HighlightButton>& triggerButton() const { return m_triggerButton; }
    const std::shared_ptr<HighlightButton>& triggeredButton() const { return m_triggeredButton; }

    // Asks the trigger button's board to remove this trigger.
    void removeAutomation() override;

private:
    HighlightTriggerType m_type;
    HighlightTriggerActionType m_action;
    HighlightTriggerOrder m_order;
    std::int64_t m_orderIndex = 0;
    std::shared_ptr<HighlightButton> m_triggerButton;
    std::shared_ptr<HighlightButton> m_triggeredButton;
};

// Triggers made together in one allocation, for a command that makes hundreds at once: each trigger shares the
// block's lifetime, so one taken out alone is freed with the last of its block.
class HighlightTriggerBlock {
public:
    explicit HighlightTriggerBlock(std::size_t capacity);
    // A trigger in the block; one of its own once the block is full.
    std::shared_ptr<HighlightTrigger> make(HighlightTriggerType type, HighlightTriggerActionType action,
        HighlightTriggerOrder order, std::int64_t orderIndex, const std::shared_ptr<HighlightButton>& triggerButton,
        const std::shared_ptr<HighlightButton>& triggeredButton);
    // Whether the trigger lies in the block. While a copy of the block lives its memory does, so no other trigger
    // can take the address of one of its own.
    bool contains(const HighlightTrigger* trigger) const;

private:
    // Reserved up front and never regrown: the triggers handed out must not move.
    std::shared_ptr<std::vector<HighlightTrigger>> m_storage;
};

// Before-triggers first, then by order index; equal keys keep their list order. The order in which a button fires
// its triggers and the automation inspector lists them.
void sortTriggersByOrder(std::vector<std::shared_ptr<HighlightTrigger>>& triggers);
