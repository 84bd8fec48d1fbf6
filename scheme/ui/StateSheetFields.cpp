/*
 * Supplies the button sheets with sorted candidate buttons and with the form rows for a state's
 * alternate name and colour. The form is filled by show, the user's clicks then only enable or
 * disable widgets and recolour the well, and the chosen... getters read the result straight from
 * the widgets. The scheme is held weakly, so each use locks it again and copes with its absence.
 * Pop-up entries refer to colour variables by their index in the scheme's list.
 */
#include "scheme/ui/StateSheetFields.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/ui/VariableTextField.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

#include <algorithm>

namespace {

// Number of entries ahead of the separator and the colour variables. Entry 0, the regular colour,
// survives each rebuild of the pop-up.
constexpr int fixedColourItems = 1;

// The order of kinds in the sheets' button pop-ups.
int stateSheetKindRank(HighlightButtonType type)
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
    // Reached by a value outside the listed kinds, which then sorts behind them.
    return 5;
}

} // namespace

namespace StateSheet {

Highlightscheme::ButtonList candidateButtons(
    const std::shared_ptr<HighlightButton>& button, const std::function<bool(const HighlightButton&)>& keep)
{
    Highlightscheme::ButtonList found;
    // A null button or one without a scheme gives an empty list.
    auto scheme = button ? button->highlightscheme() : nullptr;
    if (!scheme)
        return found;
    for (const auto& candidate : scheme->highlightButtons()) {
        if (candidate != button && keep(*candidate))
            found.push_back(candidate);
    }
    // The kind decides before the name: a Toggle named "Z" (rank 3) stands ahead of a Visual named
    // "A" (rank 4).
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a->type() != b->type())
            return stateSheetKindRank(a->type()) < stateSheetKindRank(b->type());
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
    return found;
}

QString candidateTitle(const HighlightButton& button)
{
    return button.name() + QStringLiteral(" (") + localizedTypeName(button.type()) + QStringLiteral(")");
}

void registerNameVariables(Highlightscheme& scheme, const QString& name)
{
    // The count shows whether registering added anything. If it did, the list is set to itself so
    // that the addition goes through the scheme's setter; a name that adds nothing causes no
    // change.
    const auto before = scheme.variables().size();
    scheme.registerVariables(name);
    if (scheme.variables().size() != before)
        scheme.setVariables(scheme.variables());
}

} // namespace StateSheet

StateAppearanceFields::StateAppearanceFields(QWidget* owner, QFormLayout* form)
    : QObject(owner)
{
    m_altNameCheck = new QCheckBox(localized("Alternate name", "state window"), owner);
    m_altNameCheck->setObjectName(QStringLiteral("altNameCheck"));
    m_altName = new VariableTextField(owner);
    m_altName->setObjectName(QStringLiteral("altName"));
    form->addRow(m_altNameCheck, m_altName);
    m_altColorCheck = new QCheckBox(localized("Alternate colour", "state window"), owner);
    m_altColorCheck->setObjectName(QStringLiteral("altColorCheck"));
    m_altColor = new ColorWell(Qt::blue, owner);
    m_altColor->setObjectName(QStringLiteral("altColor"));
    m_altColor->setMinimumWidth(60);
    form->addRow(m_altColorCheck, m_altColor);
    m_altColorVariable = new QComboBox(owner);
    m_altColorVariable->setObjectName(QStringLiteral("altColorVariable"));
    m_altColorVariable->addItem(localized("Regular colour", "state window, colour variable menu"));
    form->addRow(QString(), m_altColorVariable);

    // clicked and activated come from the user, not from setChecked or setCurrentIndex, so show
    // can fill the widgets without running these handlers.
    connect(m_altNameCheck, &QCheckBox::clicked, this, &StateAppearanceFields::altNameChecked);
    connect(m_altColorCheck, &QCheckBox::clicked, this, &StateAppearanceFields::altColorChecked);
    connect(m_altColorVariable, &QComboBox::activated, this, &StateAppearanceFields::colourVariableChosen);
}

void StateAppearanceFields::show(const std::shared_ptr<Highlightscheme>& scheme, const std::optional<QString>& name,
    const std::optional<QColor>& color, const std::shared_ptr<HighlightVariableColor>& variable)
{
    // Must be set before the pop-up is rebuilt, which reads the variables through m_scheme.
    m_scheme = scheme;
    reloadColourVariablePopUp(variable);
    m_altNameCheck->setChecked(name.has_value());
    m_altName->setEnabled(name.has_value());
    m_altName->setText(name.value_or(QString()));
    // A variable outranks a fixed colour: if both are given, the well shows the variable's colour
    // and stays disabled.
    const bool withColour = variable || color;
    m_altColorCheck->setChecked(withColour);
    m_altColorVariable->setEnabled(withColour);
    m_altColor->setEnabled(withColour && !variable);
    m_altColor->setColor(variable ? variable->effectiveColor() : color.value_or(QColor(Qt::blue)));
    m_altName->setVariables(scheme ? scheme->variables() : std::vector<std::shared_ptr<HighlightVariable>>());
}

void StateAppearanceFields::reloadColourVariablePopUp(const std::shared_ptr<HighlightVariableColor>& variable)
{
    // Removing at index 1 pulls the later entries down. With three variables the five entries
    // shrink to one in four passes.
    while (m_altColorVariable->count() > fixedColourItems)
        m_altColorVariable->removeItem(fixedColourItems);
    m_altColorVariable->setCurrentIndex(0);
    auto scheme = m_scheme.lock();
    if (!scheme || scheme->variablesColor().empty())
        return;
    m_altColorVariable->insertSeparator(fixedColourItems);
    const auto& colors = scheme->variablesColor();
    for (std::size_t index = 0; index < colors.size(); ++index) {
        // The item data is the index in variablesColor, not the pop-up row: variable 0 stands in
        // row 2, behind the regular colour and the separator.
        m_altColorVariable->addItem(colors[index]->name(), static_cast<int>(index));
        if (colors[index] == variable)
            m_altColorVariable->setCurrentIndex(m_altColorVariable->count() - 1);
    }
}

bool StateAppearanceFields::hasAlternate() const
{
    return m_altNameCheck->isChecked() || m_altColorCheck->isChecked();
}

std::optional<QString> StateAppearanceFields::chosenName() const
{
    if (!m_altNameCheck->isChecked())
        return std::nullopt;
    return m_altName->text();
}

std::shared_ptr<HighlightVariableColor> StateAppearanceFields::chosenColourVariable() const
{
    auto scheme = m_scheme.lock();
    const QVariant data = m_altColorVariable->currentData();
    if (!scheme || !m_altColorCheck->isChecked() || !data.isValid()
        || m_altColorVariable->currentIndex() < fixedColourItems)
        return nullptr;
    const int index = data.toInt();
    // The list can have shrunk since the pop-up was filled. A stored index 2 with two variables
    // left gives nullptr instead of reading past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= scheme->variablesColor().size())
        return nullptr;
    return scheme->variablesColor()[static_cast<std::size_t>(index)];
}

std::optional<QColor> StateAppearanceFields::chosenColor() const
{
    // A fixed colour and a variable are never both returned, so a caller can store the two results
    // side by side.
    if (!m_altColorCheck->isChecked() || chosenColourVariable())
        return std::nullopt;
    return m_altColor->color();
}

void StateAppearanceFields::colourVariableChosen(int index)
{
    // The well's colour is left alone here, so a variable's colour shown before becomes the
    // starting point for the fixed one.
    if (index < fixedColourItems) {
        // The fixed colour.
        reloadColourVariablePopUp(nullptr);
        m_altColor->setEnabled(true);
        return;
    }
    if (const auto variable = chosenColourVariable()) {
        m_altColor->setEnabled(false);
        m_altColor->setColor(variable->effectiveColor());
    }
}

void StateAppearanceFields::altNameChecked()
{
    m_altName->setEnabled(m_altNameCheck->isChecked());
}

void StateAppearanceFields::altColorChecked()
{
    const bool on = m_altColorCheck->isChecked();
    m_altColorVariable->setEnabled(on);
    // Ticking the box again must not enable the well while a variable still supplies its colour.
    m_altColor->setEnabled(on && !chosenColourVariable());
}
