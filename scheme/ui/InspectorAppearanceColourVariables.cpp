/*
 * Keeps three things in step for the background: the variable stored on the selected buttons, the
 * pop-up's entries and the colour well. A choice in the pop-up reaches colourVariableChosen, which
 * reads the entry's data and goes on to the regular colour, the sheet or a listed variable. The
 * sheet answers later through a callback, so the selection is read again when it closes. Code here
 * that sets the well raises m_updating meanwhile, which keeps the well's signal from being
 * committed as the user's colour.
 */
#include "scheme/ui/InspectorAppearanceViewController.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"
#include "widgets/ColorWell.h"

#include <QComboBox>
#include <QPointer>

#include <utility>

using AppearanceKey = HighlightButtonSetValueForType;
using HighlightButtonValues::commonValueAs;

// The background's colour variables: the pop-up, choosing one, going back to the regular colour and making a new
// one in the colour-variable sheet.

void InspectorAppearanceViewController::showBackgroundVariable(const std::shared_ptr<HighlightVariableColor>& variable)
{
    // The earlier flag is put back rather than cleared, because a refresh that has already raised
    // it also calls this method and still has wells to set.
    const bool updating = std::exchange(m_updating, true);
    m_outletBackgroundColor->setColor(variable->effectiveColor());
    m_outletBackgroundColor->setEnabled(false);
    m_updating = updating;
}

// Each listed variable carries its index in variablesColor() as item data, so the first has tag 0
// whatever row it takes. The tags hold only for the list as it was here, hence the reload after a
// variable is made.
void InspectorAppearanceViewController::reloadColourVariableMenu(
    const std::shared_ptr<HighlightVariableColor>& variable)
{
    while (m_outletColorBackgroundVariable->count() > fixedColourEntries)
        m_outletColorBackgroundVariable->removeItem(fixedColourEntries);
    m_outletColorBackgroundVariable->setCurrentIndex(0);
    auto board = scheme();
    if (!board || board->variablesColor().empty())
        return;
    m_outletColorBackgroundVariable->insertSeparator(fixedColourEntries);
    const auto& colors = board->variablesColor();
    for (std::size_t index = 0; index < colors.size(); ++index) {
        m_outletColorBackgroundVariable->addItem(colors[index]->name(), static_cast<int>(index));
        // Compared by pointer, so a second variable with the same name is not mistaken for the
        // chosen one; with null the regular colour at row 0 stays chosen.
        if (colors[index] == variable)
            m_outletColorBackgroundVariable->setCurrentIndex(m_outletColorBackgroundVariable->count() - 1);
    }
}

void InspectorAppearanceViewController::colourVariableChosen(int index)
{
    const int tag = m_outletColorBackgroundVariable->itemData(index).toInt();
    if (tag == regularColourEntry) {
        setRegularColourBackground();
        return;
    }
    if (tag == newColourVariableEntry) {
        createNewColourBackgroundVariable();
        return;
    }
    auto board = scheme();
    if (!board || tag < 0 || static_cast<std::size_t>(tag) >= board->variablesColor().size())
        return;
    setColourBackgroundVariable(board->variablesColor()[static_cast<std::size_t>(tag)]);
}

void InspectorAppearanceViewController::setColourBackgroundVariable(
    const std::shared_ptr<HighlightVariableColor>& variable)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty() || !variable)
        return;
    board->setButtonsValue(selected, AppearanceKey::backgroundColorVariable, variable);
    showBackgroundVariable(variable);
}

void InspectorAppearanceViewController::setRegularColourBackground()
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsValue(selected, AppearanceKey::backgroundColorVariable, std::monostate());
    reloadColourVariableMenu(nullptr);
    const bool updating = std::exchange(m_updating, true);
    m_outletBackgroundColor->setEnabled(true);
    if (selected.size() == 1)
        m_outletBackgroundColor->setColor(selected.front()->backgroundColor());
    else
        m_outletBackgroundColor->setColor(
            commonValueAs<QColor>(selected, AppearanceKey::backgroundColor).value_or(QColor(Qt::lightGray)));
    m_updating = updating;
}

void InspectorAppearanceViewController::createNewColourBackgroundVariable()
{
    QPointer<InspectorAppearanceViewController> self(this);
    askNewColourVariable([self](std::shared_ptr<HighlightVariableColor> variable) {
        if (!self)
            return;
        // A cancelled sheet leaves the pop-up on the entry that opened it; the refresh puts it
        // back to what the buttons have.
        if (!variable || self->selectedButtons().empty()) {
            self->update();
            return;
        }
        self->setColourBackgroundVariable(variable);
        self->reloadColourVariableMenu(variable);
    });
}

void InspectorAppearanceViewController::askNewColourVariable(
    std::function<void(std::shared_ptr<HighlightVariableColor>)> completion)
{
    auto board = scheme();
    if (!board) {
        completion(nullptr);
        return;
    }
    if (!m_colorVariableWindowController) {
        m_colorVariableWindowController = new HighlightschemeColorVariableWindowController(board, window());
        m_colorVariableWindowController->setWindowModality(Qt::WindowModal);
    }
    auto* sheet = m_colorVariableWindowController;
    connect(sheet, &QDialog::finished, this, [this, sheet, completion = std::move(completion)](int response) {
        const auto variable = response == 1 ? sheet->variableColor() : nullptr;
        // The sheet is the sender of this signal, so it is deleted later, and its variable is read
        // first. The member is cleared before the completion runs, which lets the completion ask
        // for another variable with a new sheet.
        sheet->deleteLater();
        if (m_colorVariableWindowController == sheet)
            m_colorVariableWindowController = nullptr;
        completion(variable);
    });
    sheet->open();
}
