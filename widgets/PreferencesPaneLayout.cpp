/*
 * Sets up the form and the pop-ups of a preferences pane, all owned by the pane as their Qt
 * parent.
 */
#include "widgets/PreferencesPaneLayout.h"

#include <QComboBox>
#include <QFormLayout>

QFormLayout* makePaneForm(QWidget* pane, const char* identifier, const QString& title)
{
    pane->setObjectName(QLatin1String(identifier));
    pane->setWindowTitle(title);
    // Constructing it with the pane also installs it as the pane's one layout.
    auto* form = new QFormLayout(pane);
    form->setContentsMargins(24, 24, 24, 24);
    form->setVerticalSpacing(12);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

QComboBox* makePanePopUp(QWidget* pane, const char* name)
{
    auto* popUp = new QComboBox(pane);
    popUp->setObjectName(QLatin1String(name));
    popUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return popUp;
}
