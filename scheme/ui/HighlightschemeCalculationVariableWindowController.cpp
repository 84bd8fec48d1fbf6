/*
 * Creates or edits a calculation variable, made of a name and the timeline row to count.
 * configure() chooses the case: with a variable, save() changes that object; without one it makes
 * a new one, and in both cases m_variableCalculation holds the result. save() returns false after
 * a warning, which keeps the sheet open; otherwise the Save button closes it with 1. The scheme is
 * held weakly, so save() also works when it no longer exists.
 */
#include "scheme/ui/HighlightschemeCalculationVariableWindowController.h"

#include "platform/Localized.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/Highlightscheme.h"
#include "services/Functions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

void calculationSheetWarn(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
}

} // namespace

HighlightschemeCalculationVariableWindowController::HighlightschemeCalculationVariableWindowController(
    std::weak_ptr<Highlightscheme> scheme, QWidget* parent)
    : QDialog(parent)
    , m_highlightscheme(std::move(scheme))
{
    setObjectName(QStringLiteral("HighlightschemeCalculationVariableWindowController"));
    setWindowTitle(localized("Calculation variable", "calculation variable name"));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    form->addRow(localized("Name:", "calculation variable sheet"), m_name);
    m_searchParam = new QLineEdit(this);
    m_searchParam->setObjectName(QStringLiteral("searchParam"));
    form->addRow(localized("Timeline row to count:", "calculation variable sheet"), m_searchParam);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("Save", "calculation variable sheet"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    form->addRow(buttons);
}

void HighlightschemeCalculationVariableWindowController::configure(std::shared_ptr<HighlightVariableCalculation> variable)
{
    m_variableCalculation = std::move(variable);
    // For a new variable both fields keep the text they have, which is empty in a fresh sheet.
    if (!m_variableCalculation)
        return;
    m_name->setText(m_variableCalculation->name());
    m_searchParam->setText(m_variableCalculation->searchParam());
}

bool HighlightschemeCalculationVariableWindowController::save()
{
    const QString name = m_name->text();
    const QString searchParam = m_searchParam->text();
    if (name.isEmpty()) {
        calculationSheetWarn(localized("You need to provide a name for the calculation variable.", "variable error on creat"));
        return false;
    }
    if (searchParam.isEmpty()) {
        calculationSheetWarn(localized("You need to provide a name to search for in the timeline.", "variable error on creat"));
        return false;
    }
    const QString duplicate
        = localized("There already is a variable with the selected name.", "variable error on creat");
    // Null when the scheme is gone; the check against existing variables is then skipped, while
    // the reserved names still apply.
    auto scheme = m_highlightscheme.lock();
    // Texts write name and calculation variables alike as "[name]": a name may belong to one of them only, and the
    // built-in names to none.
    const bool renamed = !m_variableCalculation || m_variableCalculation->name() != name;
    // An unchanged name is not checked, since the variable itself would be found as its own
    // duplicate: editing the row of an existing "Shots" passes, while a second variable called
    // "Shots" is refused.
    if (renamed && (Highlightscheme::reservedVariableNames().contains(name) || (scheme && scheme->hasTokenVariable(name)))) {
        calculationSheetWarn(duplicate);
        return false;
    }
    if (m_variableCalculation) {
        // The scheme is given the old name together with the new one, so the variable must still
        // carry the old name at this point.
        if (scheme && renamed)
            scheme->renameVariable(m_variableCalculation->name(), name);
        else
            m_variableCalculation->setName(name);
        m_variableCalculation->setSearchParam(searchParam);
        // Follows both changes, so that the scheme is told once the name and the row are in place.
        if (scheme)
            scheme->variablesCalculationDidChange();
    } else if (scheme) {
        m_variableCalculation = scheme->addVariableCalculation(name, searchParam);
    } else {
        m_variableCalculation = std::make_shared<HighlightVariableCalculation>(name, searchParam);
    }
    // The sheet lets go of the scheme after a success, so one sheet serves for one successful save
    // to it.
    m_highlightscheme.reset();
    return true;
}
