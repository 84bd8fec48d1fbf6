/*
 * Lets the user make or edit one push state: configure() fills the widgets from a button and an
 * optional state, ok() decides whether there is something to store, and save() turns the widgets
 * back into a new HighlightButtonPushState. The rows of the button pop-up mirror the candidate
 * list index for index, so both are rebuilt together in configure() and read together in save().
 * The dialog's result is 0 after cancel() and 1 once ok() ends the sheet, even when nothing was
 * stored.
 */
#include "scheme/ui/HighlightButtonPushStateWindowController.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/ui/VariableTextField.h"
#include "services/Functions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QStandardItemModel>

#include <algorithm>

HighlightButtonPushStateWindowController::HighlightButtonPushStateWindowController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HighlightButtonPushStateWindowController"));
    setWindowTitle(localized("Push state", "push state window title"));
    setMinimumWidth(420);
    auto* form = new QFormLayout(this);
    m_possibleButtonsPopUp = new QComboBox(this);
    m_possibleButtonsPopUp->setObjectName(QStringLiteral("possibleButtonsPopUp"));
    form->addRow(localized("Conditional button:", "push state window"), m_possibleButtonsPopUp);
    // The row order carries meaning: configure() and save() take row 0 as activate and row 1 as
    // deactivate, and configure() disables row 1 by its number.
    m_pushOnStatePopUp = new QComboBox(this);
    m_pushOnStatePopUp->setObjectName(QStringLiteral("pushOnStatePopUp"));
    m_pushOnStatePopUp->addItem(localized("When it is activated", "push state window, push on"));
    m_pushOnStatePopUp->addItem(localized("When it is deactivated", "push state window, push on"));
    form->addRow(localized("Apply:", "push state window"), m_pushOnStatePopUp);
    m_fields = new StateAppearanceFields(this, form);
    // The pushed button's own name, as the state is applied.
    m_fields->altName()->setGlobalVariables({ QStringLiteral("CURRENT_BUTTON_NAME") });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("OK", "push state window"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &HighlightButtonPushStateWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &HighlightButtonPushStateWindowController::cancel);
    // Comes last because configure() already uses the pop-ups and m_fields created above.
    configure(nullptr, nullptr);
}

// Computes the candidates on the first call for the current button and then returns the stored
// list; the reference holds until configure() resets it.
const Highlightscheme::ButtonList& HighlightButtonPushStateWindowController::possibleStateButtons()
{
    if (!m_possibleStateButtons)
        m_possibleStateButtons
            = StateSheet::candidateButtons(m_currentButton, [](const HighlightButton&) { return true; });
    return *m_possibleStateButtons;
}

void HighlightButtonPushStateWindowController::configure(
    const std::shared_ptr<HighlightButton>& button, const std::shared_ptr<HighlightButtonPushState>& state)
{
    // The new button and the reset must come before the call of possibleStateButtons() below,
    // which would otherwise return the previous button's candidates.
    m_currentButton = button;
    m_possibleStateButtons.reset();
    // An Event button ends the moment it is pressed: it has no deactivation of its own.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_pushOnStatePopUp->model())) {
        const bool event = button && button->type() == HighlightButtonType::Event;
        model->item(1)->setEnabled(!event);
    }
    m_possibleButtonsPopUp->clear();
    for (const auto& candidate : possibleStateButtons())
        m_possibleButtonsPopUp->addItem(StateSheet::candidateTitle(*candidate));

    auto scheme = button ? button->highlightscheme() : nullptr;
    m_currentButtonState = state;
    if (state) {
        m_pushOnStatePopUp->setCurrentIndex(state->action() == HighlightButtonPushActionType::activate ? 0 : 1);
        const auto& candidates = possibleStateButtons();
        // Buttons are matched by pointer, so two with the same name stay distinct; the position
        // found is the pop-up row, for example 2 for the third candidate.
        const auto found = std::find(candidates.begin(), candidates.end(), state->pushedButton());
        if (found != candidates.end())
            m_possibleButtonsPopUp->setCurrentIndex(static_cast<int>(found - candidates.begin()));
        m_fields->show(scheme, state->name(), state->color(), state->colorVariable());
    } else {
        m_fields->show(scheme, std::nullopt, std::nullopt, nullptr);
    }
}

void HighlightButtonPushStateWindowController::cancel()
{
    done(0);
}

void HighlightButtonPushStateWindowController::ok()
{
    if (!m_fields->hasAlternate()) {
        if (Functions::confirm(
                localized("You can not save an alternate state without conditional buttons, an alternate "
                          "name or an alternate colour. Do you want to ignore the changes made to the "
                          "state?",
                    "highlight editor")))
            done(1);
        // The question was declined: the sheet stays open with its entries.
        return;
    }
    const int selected = m_possibleButtonsPopUp->currentIndex();
    // The index is -1 when there are no candidates. save() uses m_currentButton and the index
    // without checks of its own, so both are tested here.
    if (m_currentButton && selected >= 0 && static_cast<std::size_t>(selected) < possibleStateButtons().size())
        save();
    done(1);
}

void HighlightButtonPushStateWindowController::save()
{
    auto scheme = m_currentButton->highlightscheme();
    const auto pushed = possibleStateButtons()[static_cast<std::size_t>(m_possibleButtonsPopUp->currentIndex())];
    const auto action = m_pushOnStatePopUp->currentIndex() == 0 ? HighlightButtonPushActionType::activate
                                                                : HighlightButtonPushActionType::deactivate;
    const auto variable = m_fields->chosenColourVariable();
    const auto color = m_fields->chosenColor();
    const auto name = m_fields->chosenName();

    if (scheme && name)
        StateSheet::registerNameVariables(*scheme, *name);

    auto list = m_currentButton->pushStates();
    // A button without push states gets a list first, because the new state is constructed with
    // the list it belongs to.
    if (!list) {
        list = std::make_shared<HighlightButtonPushStates>(m_currentButton);
        m_currentButton->setPushStates(list);
    }
    // A new state object takes the place of the edited one in a separate set of elements;
    // m_currentButtonState itself is not altered here.
    auto elements = StateSheet::withStateInPlace(list->elements(), m_currentButtonState,
        std::make_shared<HighlightButtonPushState>(name, color, variable, pushed, action, list));
    // Without a scheme the elements are written straight into the button's list, with no undo
    // step.
    if (scheme)
        scheme->setPushStates(m_currentButton, std::move(elements), QStringLiteral("edit push state"));
    else
        list->elements() = std::move(elements);
}
