/*
 * Wraps an AboutViewController in a parentless dialog window, without margins of its own, and
 * hands that window to the base class, which is set to close it on Escape.
 */
#include "app/ui/AboutWindowController.h"

#include "app/ui/AboutViewController.h"
#include "platform/Localized.h"

#include <QVBoxLayout>

AboutWindowController::AboutWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("AboutWindow"), parent)
{
    setClosesOnEscape(true);
    auto* aboutWindow = new QWidget(nullptr, Qt::Dialog);
    aboutWindow->setObjectName(QStringLiteral("AboutWindow"));
    aboutWindow->setWindowTitle(localized("About Quorlane", "about window title"));
    auto* layout = new QVBoxLayout(aboutWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new AboutViewController(aboutWindow);
    layout->addWidget(m_content);
    // The window keeps to its content's size hint: the user cannot resize it, and it adapts when
    // the labels get their text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindow(aboutWindow);
}
