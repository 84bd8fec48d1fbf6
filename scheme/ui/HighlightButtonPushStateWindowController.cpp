#include "scheme/ui/HighlightButtonPushStateWindowController.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/ui/VariableTextField.h"
#include "services/Functions.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QStandardItemModel>

#include <algorithm>

namespace {

constexpr int fixedColourItems = 1;

// The order of kinds in the conditional-button pop-up.
int candidateKindRank(HighlightButtonType type)
{
    switch (type) {
    case HighlightButtonType::Highlight:
        return 0;
    case HighlightButtonType::Event:
        return 1;
    case HighlightButtonType::TimedEvent:
        return 2;
    case HighlightButtonType::Toggle:
        return 3;
    case HighlightButtonType::Visual:
        return 4;
    }
    return 5;
}

} // namespace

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
    m_pushOnStatePopUp = new QComboBox(this);
    m_pushOnStatePopUp->setObjectName(QStringLiteral("pushOnStatePopUp"));
    m_pushOnStatePopUp->addItem(localized("When it is activated", "push state window, push on"));
    m_pushOnStatePopUp->addItem(localized("When it is deactivated", "push state window, push on"));
    form->addRow(localized("Apply:", "push state window"), m_pushOnStatePopUp);
    m_altNameCheck = new QCheckBox(localized("Alternate name", "push state window"), this);
    m_altNameCheck->setObjectName(QStringLiteral("altNameCheck"));
    m_altName = new VariableTextField(this);
    m_altName->setObjectName(QStringLiteral("altName"));
    // The pushed button's own name, as the state is applied.
    m_altName->setGlobalVariables({ QStringLiteral("CURRENT_BUTTON_NAME") });
    form->addRow(m_altNameCheck, m_altName);
    m_altColorCheck = new QCheckBox(localized("Alternate colour", "push state window"), this);
    m_altColorCheck->setObjectName(QStringLiteral("altColorCheck"));
    m_altColor = new ColorWell(Qt::blue, this);
    m_altColor->setObjectName(QStringLiteral("altColor"));
    m_altColor->setMinimumWidth(60);
    form->addRow(m_altColorCheck, m_altColor);
    m_altColorVariable = new QComboBox(this);
    m_altColorVariable->setObjectName(QStringLiteral("altColorVariable"));
    m_altColorVariable->addItem(localized("Regular colour", "push state window, colour variable menu"));
    form->addRow(QString(), m_altColorVariable);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("OK", "push state window"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &HighlightButtonPushStateWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &HighlightButtonPushStateWindowController::cancel);
    connect(m_altNameCheck, &QCheckBox::clicked, this, &HighlightButtonPushStateWindowController::altNameChecked);
    connect(m_altColorCheck, &QCheckBox::clicked, this, &HighlightButtonPushStateWindowController::altColorChecked);
    connect(m_altColorVariable, &QComboBox::activated, this,
        &HighlightButtonPushStateWindowController::colourVariableChosen);
    configure(nullptr, nullptr);
}

const Highlightscheme::ButtonList& HighlightButtonPushStateWindowController::possibleStateButtons()
{
    if (m_possibleStateButtons)
        return *m_possibleStateButtons;
    m_possibleStateButtons.emplace();
    auto scheme = m_currentButton ? m_currentButton->highlightscheme() : nullptr;
    if (!scheme)
        return *m_possibleStateButtons;
    for (const auto& button : scheme->highlightButtons()) {
        if (button != m_currentButton)
            m_possibleStateButtons->push_back(button);
    }
    std::stable_sort(m_possibleStateButtons->begin(), m_possibleStateButtons->end(), [](const auto& a, const auto& b) {
        if (a->type() != b->type())
            return candidateKindRank(a->type()) < candidateKindRank(b->type());
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
    return *m_possibleStateButtons;
}

void HighlightButtonPushStateWindowController::configure(
    const std::shared_ptr<HighlightButton>& button, const std::shared_ptr<HighlightButtonPushState>& state)
{
    m_currentButton = button;
    m_possibleStateButtons.reset();
    // An Event button ends the moment it is pressed: it has no deactivation of its own.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_pushOnStatePopUp->model())) {
        const bool event = button && button->type() == HighlightButtonType::Event;
        model->item(1)->setEnabled(!event);
    }
    m_possibleButtonsPopUp->clear();
    for (const auto& candidate : possibleStateButtons())
        m_possibleButtonsPopUp->addItem(
            candidate->name() + QStringLiteral(" (") + localizedTypeName(candidate->type()) + QStringLiteral(")"));

    if (state) {
        reloadColourVariablePopUp(state->colorVariable());
        m_currentButtonState = state;
        m_pushOnStatePopUp->setCurrentIndex(state->action() == HighlightButtonPushActionType::activate ? 0 : 1);
        const auto& candidates = possibleStateButtons();
        const auto found = std::find(candidates.begin(), candidates.end(), state->pushedButton());
        if (found != candidates.end())
            m_possibleButtonsPopUp->setCurrentIndex(static_cast<int>(found - candidates.begin()));
        if (state->name()) {
            m_altNameCheck->setChecked(true);
            m_altName->setEnabled(true);
            m_altName->setText(*state->name());
        }
        if (const auto& variable = state->colorVariable()) {
            m_altColorCheck->setChecked(true);
            m_altColor->setEnabled(false);
            m_altColor->setColor(variable->effectiveColor());
            m_altColorVariable->setEnabled(true);
        } else if (state->color()) {
            m_altColorCheck->setChecked(true);
            m_altColor->setEnabled(true);
            m_altColor->setColor(*state->color());
            m_altColorVariable->setEnabled(true);
        }
    } else {
        reloadColourVariablePopUp(nullptr);
        m_altNameCheck->setChecked(false);
        m_altName->setEnabled(false);
        m_altName->clear();
        m_altColorCheck->setChecked(false);
        m_altColor->setEnabled(false);
        m_altColor->setColor(Qt::blue);
        m_altColorVariable->setEnabled(false);
        m_altColorVariable->setCurrentIndex(0);
        m_currentButtonState.reset();
    }
    auto scheme = button ? button->highlightscheme() : nullptr;
    m_altName->setVariables(scheme ? scheme->variables() : std::vector<std::shared_ptr<HighlightVariable>>());
}

void HighlightButtonPushStateWindowController::reloadColourVariablePopUp(
    const std::shared_ptr<HighlightVariableColor>& variable)
{
    while (m_altColorVariable->count() > fixedColourItems)
        m_altColorVariable->removeItem(fixedColourItems);
    m_altColorVariable->setCurrentIndex(0);
    auto scheme = m_currentButton ? m_currentButton->highlightscheme() : nullptr;
    if (!scheme || scheme->variablesColor().empty())
        return;
    m_altColorVariable->insertSeparator(fixedColourItems);
    const auto& colors = scheme->variablesColor();
    for (std::size_t index = 0; index < colors.size(); ++index) {
        m_altColorVariable->addItem(colors[index]->name(), static_cast<int>(index));
        if (colors[index] == variable)
            m_altColorVariable->setCurrentIndex(m_altColorVariable->count() - 1);
    }
}

std::shared_ptr<HighlightVariableColor> HighlightButtonPushStateWindowController::chosenColourVariable() const
{
    auto scheme = m_currentButton ? m_currentButton->highlightscheme() : nullptr;
    const QVariant data = m_altColorVariable->currentData();
    if (!scheme || !data.isValid() || m_altColorVariable->currentIndex() < fixedColourItems)
        return nullptr;
    const int index = data.toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= scheme->variablesColor().size())
        return nullptr;
    return scheme->variablesColor()[static_cast<std::size_t>(index)];
}

void HighlightButtonPushStateWindowController::colourVariableChosen(int index)
{
    if (index < fixedColourItems) {
        // The regular colour.
        reloadColourVariablePopUp(nullptr);
        m_altColor->setEnabled(true);
        return;
    }
    if (const auto variable = chosenColourVariable()) {
        m_altColor->setEnabled(false);
        m_altColor->setColor(variable->effectiveColor());
    }
}

void HighlightButtonPushStateWindowController::altNameChecked()
{
    m_altName->setEnabled(m_altNameCheck->isChecked());
}

void HighlightButtonPushStateWindowController::altColorChecked()
{
    const bool on = m_altColorCheck->isChecked();
    m_altColorVariable->setEnabled(on);
    m_altColor->setEnabled(on && !chosenColourVariable());
}

void HighlightButtonPushStateWindowController::cancel()
{
    done(0);
}

void HighlightButtonPushStateWindowController::ok()
{
    if (!m_altNameCheck->isChecked() && !m_altColorCheck->isChecked()) {
        if (Functions::confirm(
                localized("You can not save an alternate state without conditional buttons, an alternate "
                          "name or an alternate colour. Do you want to ignore the changes made to the "
                          "state?",
                    "highlight editor")))
            done(1);
        return;
    }
    const int selected = m_possibleButtonsPopUp->currentIndex();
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
    const bool withColour = m_altColorCheck->isChecked();
    const auto variable = withColour ? chosenColourVariable() : nullptr;
    std::optional<QColor> color;
    if (withColour && !variable)
        color = m_altColor->color();
    std::optional<QString> name;
    if (m_altNameCheck->isChecked())
        name = m_altName->text();

    if (scheme && name) {
        const auto before = scheme->variables().size();
        scheme->registerVariables(*name);
        // Counted, told to the inspectors and to an open variables window.
        if (scheme->variables().size() != before)
            scheme->setVariables(scheme->variables());
    }

    auto list = m_currentButton->pushStates();
    if (!list) {
        list = std::make_shared<HighlightButtonPushStates>(m_currentButton);
        m_currentButton->setPushStates(list);
    }
    auto elements = list->elements();
    std::size_t position = elements.size();
    if (m_currentButtonState) {
        const auto found = std::find(elements.begin(), elements.end(), m_currentButtonState);
        if (found != elements.end()) {
            position = static_cast<std::size_t>(found - elements.begin());
            elements.erase(found);
        }
    }
    auto state = std::make_shared<HighlightButtonPushState>(name, color, variable, pushed, action, list);
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position), state);
    if (scheme)
        scheme->setPushStates(m_currentButton, std::move(elements), QStringLiteral("edit push state"));
    else
        list->elements() = std::move(elements);
}
