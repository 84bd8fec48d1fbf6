#include "app/ui/PreferencesUnavailableViewController.h"

#include "platform/Localized.h"

#include <QLabel>
#include <QVBoxLayout>

PreferencesUnavailableViewController::PreferencesUnavailableViewController(
    const QString& identifier, const QString& title, QWidget* parent)
    : PreferencesPane(parent)
{
    setObjectName(identifier);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(localized("These settings are not available yet.", "preferences pane placeholder"), this);
    label->setObjectName(QStringLiteral("notAvailableLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
}
