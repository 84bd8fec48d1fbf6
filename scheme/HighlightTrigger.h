#pragma once

#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightButtonType.h"
#include "scheme/HighlightschemeAutomationLineProtocol.h"

#include <cstdint>
#include <functional>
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

// Event buttons, timed or not, are never open: they cannot be closed, and have no closing to trigger on.
constexpr bool highlightTriggerIsEventKind(HighlightButtonType kind)
{
    return kind == HighlightButtonType::Event || kind == HighlightButtonType::TimedEvent;
}

// A trigger must do something, and a deactivating one needs a button that can be closed.
constexpr bool highlightTriggerActionAllowed(HighlightTriggerActionType action, HighlightButtonType triggeredKind)
{
    if (action == HighlightTriggerActionType::none)
        return false;
    if (action == HighlightTriggerActionType::deactivate || action == HighlightTriggerActionType::toggle)
        return !highlightTriggerIsEventKind(triggeredKind);
    return true;
}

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

    // Only a block makes the triggers that name their buttons from its table.
    class BlockKey {
        friend class HighlightTriggerBlock;
        BlockKey() = default;
    };
    // The buttons stay in the block's table, which lives as long as the block's triggers do.
    HighlightTrigger(BlockKey, HighlightTriggerType type, HighlightTriggerActionType action,
        HighlightTriggerOrder order, std::int64_t orderIndex, const std::shared_ptr<HighlightButton>& triggerButton,
        const std::shared_ptr<HighlightButton>& triggeredButton)
        : m_type(type)
        , m_action(action)
        , m_order(order)
        , m_orderIndex(orderIndex)
        , m_triggerButtonInBlock(&triggerButton)
        , m_triggeredButtonInBlock(&triggeredButton)
    {
    }

    // A copy holds its buttons itself: it does not keep a block's table alive.
    HighlightTrigger(const HighlightTrigger& other)
        : m_type(other.m_type)
        , m_action(other.m_action)
        , m_order(other.m_order)
        , m_orderIndex(other.m_orderIndex)
        , m_triggerButton(other.triggerButton())
        , m_triggeredButton(other.triggeredButton())
    {
    }
    HighlightTrigger& operator=(const HighlightTrigger&) = delete;

    HighlightTriggerType type() const { return m_type; }
    HighlightTriggerActionType action() const { return m_action; }
    void setAction(HighlightTriggerActionType action) { m_action = action; }
    HighlightTriggerOrder order() const { return m_order; }
    void setOrder(HighlightTriggerOrder order) { m_order = order; }
    std::int64_t orderIndex() const { return m_orderIndex; }
    void setOrderIndex(std::int64_t index) { m_orderIndex = index; }
    const std::shared_ptr<HighlightButton>& triggerButton() const
    {
        return m_triggerButtonInBlock ? *m_triggerButtonInBlock : m_triggerButton;
    }
    const std::shared_ptr<HighlightButton>& triggeredButton() const
    {
        return m_triggeredButtonInBlock ? *m_triggeredButtonInBlock : m_triggeredButton;
    }

    // Asks the trigger button's board to remove this trigger.
    void removeAutomation() override;

private:
    HighlightTriggerType m_type;
    HighlightTriggerActionType m_action;
    HighlightTriggerOrder m_order;
    std::int64_t m_orderIndex = 0;
    std::shared_ptr<HighlightButton> m_triggerButton;
    std::shared_ptr<HighlightButton> m_triggeredButton;
    // Set instead of the two above for a block's trigger.
    const std::shared_ptr<HighlightButton>* m_triggerButtonInBlock = nullptr;
    const std::shared_ptr<HighlightButton>* m_triggeredButtonInBlock = nullptr;
};

// Triggers made together in one allocation, for a command that makes hundreds at once between a few buttons. The
// block holds the buttons in one table that its triggers name them from, so making a trigger takes no reference to
// either button. Each trigger shares the block's lifetime: one taken out alone is freed with the last of its block.
class HighlightTriggerBlock {
public:
    HighlightTriggerBlock(std::vector<std::shared_ptr<HighlightButton>> buttons, std::size_t capacity);
    const std::vector<std::shared_ptr<HighlightButton>>& buttons() const { return m_storage->buttons; }
    // A trigger between two buttons of the table, given by their places in it; one of its own once the block is
    // full. Inline: called, its pointer came back through memory and was read back at a stall per trigger.
    std::shared_ptr<HighlightTrigger> make(HighlightTriggerType type, HighlightTriggerActionType action,
        HighlightTriggerOrder order, std::int64_t orderIndex, std::size_t triggerButton, std::size_t triggeredButton)
    {
        const auto& buttons = m_storage->buttons;
        auto& triggers = m_storage->triggers;
        if (triggers.size() == triggers.capacity()) {
            return std::make_shared<HighlightTrigger>(
                type, action, order, orderIndex, buttons.at(triggerButton), buttons.at(triggeredButton));
        }
        HighlightTrigger& made = triggers.emplace_back(HighlightTrigger::BlockKey(), type, action, order, orderIndex,
            buttons.at(triggerButton), buttons.at(triggeredButton));
        return std::shared_ptr<HighlightTrigger>(m_storage, &made);
    }
    // Whether the trigger lies in the block. While a copy of the block lives its memory does, so no other trigger
    // can take the address of one of its own.
    bool contains(const HighlightTrigger* trigger) const
    {
        const std::less<const HighlightTrigger*> before;
        const HighlightTrigger* first = m_storage->triggers.data();
        return !before(trigger, first) && before(trigger, first + m_storage->triggers.size());
    }

private:
    struct Storage {
        // Never changed once made: the triggers point into it.
        std::vector<std::shared_ptr<HighlightButton>> buttons;
        // Reserved up front and never regrown: the triggers handed out must not move. Declared after the table, so
        // that the triggers go first.
        std::vector<HighlightTrigger> triggers;
    };
    std::shared_ptr<Storage> m_storage;
};

// Before-triggers first, then by order index; equal keys keep their list order. The order in which a button fires
// its triggers and the automation inspector lists them.
void sortTriggersByOrder(std::vector<std::shared_ptr<HighlightTrigger>>& triggers);
