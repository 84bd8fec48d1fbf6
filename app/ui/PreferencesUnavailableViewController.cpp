/*
 * Shows one centred, wrapping line of text in place of settings, and takes the object name and
 * window title of the pane it stands for.
 */
#include "app/ui/PreferencesUnavailableViewController.h"

#include "platform/Localized.h"

#include <QLabel>
#include <QVBoxLayout>

PreferencesUnavailableViewController::PreferencesUnavailableViewController(
    const QString& identifier, const QString& title, const QString& text, QWidget* parent)
    : PreferencesPane(parent)
{
    setObjectName(identifier);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // An empty text, which is also the header's default argument, selects the general message.
    auto* label = new QLabel(
        text.isEmpty() ? localized("These settings are not available yet.", "preferences pane placeholder") : text, this);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("notAvailableLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
}
