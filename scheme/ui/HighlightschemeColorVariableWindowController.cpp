/*
 * Builds a small form for a colour variable's name and colour and turns it into a changed or newly
 * created variable. save() makes its checks first and writes only when they pass, so a refused
 * name leaves the variable as it was. The Save button closes the dialog only when save() answers
 * true. The board is held weakly and let go after a successful save.
 */
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"

#include "platform/Localized.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "services/Functions.h"
#include "widgets/ColorWell.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

void colorSheetWarn(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
}

} // namespace

HighlightschemeColorVariableWindowController::HighlightschemeColorVariableWindowController(
    std::weak_ptr<Highlightscheme> scheme, QWidget* parent)
    : QDialog(parent)
    , m_highlightscheme(std::move(scheme))
{
    setObjectName(QStringLiteral("HighlightschemeColorVariableWindowController"));
    setWindowTitle(localized("Colour variable", "color variable name"));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    form->addRow(localized("Name:", "colour variable sheet"), m_name);
    // Yellow (red 1, green 1, blue 0) is the colour offered for a new variable; configure()
    // replaces it when editing.
    m_color = new ColorWell(QColor::fromRgbF(1, 1, 0), this);
    m_color->setObjectName(QStringLiteral("color"));
    form->addRow(localized("Colour:", "colour variable sheet"), m_color);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("Save", "colour variable sheet"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    // The signal goes through save() and not straight to accept(), otherwise a refused name would
    // close the sheet along with the alert.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    form->addRow(buttons);
}

void HighlightschemeColorVariableWindowController::configure(std::shared_ptr<HighlightVariableColor> variable)
{
    m_variableColor = std::move(variable);
    // A null variable keeps the empty name and the yellow well, and leaves the pointer null, which
    // is what makes save() create instead of edit.
    if (!m_variableColor)
        return;
    m_name->setText(m_variableColor->name());
    m_color->setColor(m_variableColor->effectiveColor());
}

bool HighlightschemeColorVariableWindowController::save()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        colorSheetWarn(localized("You need to provide a name for the colour variable.", "variable error on create"));
        return false;
    }
    auto scheme = m_highlightscheme.lock();
    // Buttons and the board's file find a colour variable by its name: two of one name would be one too many,
    // when editing as well as when creating.
    if (scheme) {
        // The edited variable is left out by pointer, so saving it under its unchanged name
        // passes. The comparison is exact: "Red" and "red" count as two names.
        const auto& colors = scheme->variablesColor();
        const bool taken = std::any_of(colors.begin(), colors.end(),
            [&](const auto& other) { return other->name() == name && other != m_variableColor; });
        if (taken) {
            colorSheetWarn(localized("There already is a colour variable with the selected name.", "variable error on create"));
            return false;
        }
    }
    if (m_variableColor) {
        m_variableColor->setName(name);
        m_variableColor->setBuildColor(m_color->color());
        if (scheme)
            scheme->colorVariablesChanged();
    } else if (scheme) {
        m_variableColor = scheme->addVariableColor(name, m_color->color());
    } else {
        // Without a board the new variable belongs to nobody but this dialog; the opener fetches
        // it through variableColor().
        m_variableColor = std::make_shared<HighlightVariableColor>(name, std::nullopt, m_color->color());
    }
    // From here on the controller has no board: another save() would neither compare names nor
    // tell a board, so one controller serves one successful save.
    m_highlightscheme.reset();
    return true;
}
