/*
 * Lets the user choose a trigger for one button and passes the choice to the scheme. Three pop-ups
 * carry enum values as item data and are read back by value, while the target pop-up mirrors
 * possibleButtons() row for row. configure() has to run before the sheet is of use, since the
 * constructor leaves the target list empty; it presets kind and order and then calls
 * triggerButtonChosen(), which also runs when the user picks a target and limits the actions to
 * those the target allows. save() checks both buttons against the scheme's stored buttons before
 * it edits the trigger.
 */
#include "scheme/ui/HighlightButtonTriggerWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/ui/StateSheetFields.h"
#include "services/Functions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Tells which types can be deactivated. It is asked about the sheet's own button for the
// on-deactivate kind and about the target for the deactivate and toggle actions.
bool triggerSheetOpens(HighlightButtonType type)
{
    return type == HighlightButtonType::Highlight || type == HighlightButtonType::Toggle;
}

// Finds the item by its stored value, so the row order is free to change. Disabling does not move
// the selection: an item that is current stays current, which callers have to handle. A value that
// is not in the pop-up is ignored.
void enableTriggerSheetItem(QComboBox* popUp, int value, bool on)
{
    auto* model = qobject_cast<QStandardItemModel*>(popUp->model());
    const int index = popUp->findData(value);
    if (model && index >= 0)
        model->item(index)->setEnabled(on);
}

// The value of the selected item; none when there is no selection.
std::optional<int> triggerSheetValue(const QComboBox* popUp)
{
    // An item without data gives an invalid QVariant, which toInt() would turn into 0, a number
    // that could pass for an enum value.
    const QVariant data = popUp->currentData();
    if (popUp->currentIndex() < 0 || !data.isValid())
        return std::nullopt;
    return data.toInt();
}

} // namespace

HighlightButtonTriggerWindowController::HighlightButtonTriggerWindowController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HighlightButtonTriggerWindowController"));
    setWindowTitle(localized("Trigger", "trigger window title"));
    setMinimumWidth(380);
    auto* form = new QFormLayout(this);
    m_triggerType = new QComboBox(this);
    m_triggerType->setObjectName(QStringLiteral("triggerType"));
    m_triggerType->addItem(
        localized("On deactivate", "trigger window, kind"), static_cast<int>(HighlightTriggerType::onDeactivate));
    m_triggerType->addItem(
        localized("On activate", "trigger window, kind"), static_cast<int>(HighlightTriggerType::onActivate));
    form->addRow(localized("When this button is:", "trigger window"), m_triggerType);
    m_triggerButton = new QComboBox(this);
    m_triggerButton->setObjectName(QStringLiteral("triggerButton"));
    form->addRow(localized("Button:", "trigger window"), m_triggerButton);
    m_triggerAction = new QComboBox(this);
    m_triggerAction->setObjectName(QStringLiteral("triggerAction"));
    m_triggerAction->addItem(
        localized("Activate", "trigger window, action"), static_cast<int>(HighlightTriggerActionType::activate));
    m_triggerAction->addItem(
        localized("Deactivate", "trigger window, action"), static_cast<int>(HighlightTriggerActionType::deactivate));
    m_triggerAction->addItem(
        localized("Toggle", "trigger window, action"), static_cast<int>(HighlightTriggerActionType::toggle));
    form->addRow(localized("Action:", "trigger window"), m_triggerAction);
    m_triggerOrder = new QComboBox(this);
    m_triggerOrder->setObjectName(QStringLiteral("triggerOrder"));
    m_triggerOrder->addItem(localized("Before the button's own action", "trigger window, order"),
        static_cast<int>(HighlightTriggerOrder::before));
    m_triggerOrder->addItem(localized("After the button's own action", "trigger window, order"),
        static_cast<int>(HighlightTriggerOrder::after));
    form->addRow(localized("Order:", "trigger window"), m_triggerOrder);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("Save", "trigger window"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &HighlightButtonTriggerWindowController::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &HighlightButtonTriggerWindowController::cancel);
    // The activated signal is emitted for a user's choice and not for changes made in code, so
    // configure() calls the slot itself.
    connect(m_triggerButton, &QComboBox::activated, this, &HighlightButtonTriggerWindowController::triggerButtonChosen);
}

const Highlightscheme::ButtonList& HighlightButtonTriggerWindowController::possibleButtons()
{
    // Built on first use after configure(), which drops the list; references returned earlier are
    // invalid from then on.
    if (!m_possibleButtons) {
        m_possibleButtons = StateSheet::candidateButtons(m_currentButton,
            [](const HighlightButton& button) { return button.type() != HighlightButtonType::Visual; });
    }
    return *m_possibleButtons;
}

void HighlightButtonTriggerWindowController::configure(const std::shared_ptr<HighlightButton>& button, bool onActivate)
{
    m_currentButton = button;
    m_possibleButtons.reset();
    // Without a button the type falls back to Visual, which disables the on-deactivate kind.
    const HighlightButtonType type = button ? button->type() : HighlightButtonType::Visual;
    // Event and Timed Event buttons end by themselves: nothing deactivates them to fire a trigger.
    enableTriggerSheetItem(
        m_triggerType, static_cast<int>(HighlightTriggerType::onDeactivate), triggerSheetOpens(type));
    const bool event = type == HighlightButtonType::Event || type == HighlightButtonType::TimedEvent;
    const auto kind = onActivate ? HighlightTriggerType::onActivate : HighlightTriggerType::onDeactivate;
    // After is preset for on-activate triggers of buttons other than Event and Timed Event: a
    // Toggle opened with onActivate true gets after, an Event gets before, and with onActivate
    // false both get before.
    const auto order = onActivate && !event ? HighlightTriggerOrder::after : HighlightTriggerOrder::before;
    m_triggerType->setCurrentIndex(m_triggerType->findData(static_cast<int>(kind)));
    m_triggerOrder->setCurrentIndex(m_triggerOrder->findData(static_cast<int>(order)));
    m_triggerButton->clear();
    for (const auto& candidate : possibleButtons())
        m_triggerButton->addItem(StateSheet::candidateTitle(*candidate));
    triggerButtonChosen();
}

void HighlightButtonTriggerWindowController::triggerButtonChosen()
{
    const int index = m_triggerButton->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= possibleButtons().size())
        return;
    const auto& chosen = possibleButtons()[static_cast<std::size_t>(index)];
    enableTriggerSheetItem(m_triggerAction, static_cast<int>(HighlightTriggerActionType::activate),
        chosen->type() != HighlightButtonType::Visual);
    const bool closable = triggerSheetOpens(chosen->type());
    enableTriggerSheetItem(m_triggerAction, static_cast<int>(HighlightTriggerActionType::deactivate), closable);
    enableTriggerSheetItem(m_triggerAction, static_cast<int>(HighlightTriggerActionType::toggle), closable);
    // A disabled action could still be the current one. With Deactivate selected for a Toggle
    // target, changing to an Event target has to bring the selection back to Activate.
    if (!closable)
        m_triggerAction->setCurrentIndex(
            m_triggerAction->findData(static_cast<int>(HighlightTriggerActionType::activate)));
}

void HighlightButtonTriggerWindowController::cancel()
{
    done(0);
}

void HighlightButtonTriggerWindowController::save()
{
    auto scheme = m_currentButton ? m_currentButton->highlightscheme() : nullptr;
    const int index = m_triggerButton->currentIndex();
    // Without a scheme or a target there is nothing to edit, yet the sheet closes with 1 as it
    // does after a save.
    if (!scheme || index < 0 || static_cast<std::size_t>(index) >= possibleButtons().size()) {
        done(1);
        return;
    }
    // A copy of the shared pointer, so the button stays alive while the alert below is open.
    const auto target = possibleButtons()[static_cast<std::size_t>(index)];
    // Another window or an undo may have taken either button off the board while the sheet was open.
    const auto& onBoard = scheme->storedHighlightButtons();
    // Compared by pointer. The first button found missing is the one named in the alert, with the
    // sheet's own button tested before the target.
    for (const auto& button : { m_currentButton, target }) {
        if (std::find(onBoard.begin(), onBoard.end(), button) == onBoard.end()) {
            Functions::runModalAlert(localized("The button “%@” is no longer on the highlight scheme; the trigger was "
                                               "not saved.",
                                         "trigger window, removed button", button->name()),
                { localized("Ok", "default ok button") }, AlertStyle::warning);
            done(0);
            return;
        }
    }
    // A pop-up without a selection is passed on as -1. An empty conversion result, or the action
    // none, skips editTrigger() below, and the sheet still closes with 1.
    const auto kind = highlightTriggerType(triggerSheetValue(m_triggerType).value_or(-1));
    const auto action = highlightTriggerActionType(triggerSheetValue(m_triggerAction).value_or(-1));
    const auto order = highlightTriggerOrder(triggerSheetValue(m_triggerOrder).value_or(-1));
    // Combinations the board refuses are dropped, as the pop-ups should not have offered them.
    if (kind && action && *action != HighlightTriggerActionType::none && order)
        scheme->editTrigger(*kind, *action, *order, m_currentButton, target);
    done(1);
}
