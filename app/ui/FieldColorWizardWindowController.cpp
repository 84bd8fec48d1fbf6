/*
 * Builds the wizard's window once, in the constructor, and hands the document to the content at
 * each showing.
 */
#include "app/ui/FieldColorWizardWindowController.h"

#include "platform/Document.h"
#include "platform/Localized.h"
#include "video/ui/FieldColorWizardViewController.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

#include <QVBoxLayout>

FieldColorWizardWindowController::FieldColorWizardWindowController(Document* document, QObject* parent)
    : SkinnedWindowController(QString::fromLatin1(InterfaceIdentifier::Storyboard::fieldColorWizard), parent)
    , m_document(document)
    , m_content(new FieldColorWizardViewController)
{
    setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::fieldColorWizardWindowController));
    auto* window = new QWidget;
    window->setWindowTitle(localized("Field Color Wizard", "field color wizard window"));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(m_content);
    window->resize(760, 520);
    setWindow(window);
    // The local variable hides the method of the same name, so the call needs this.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Field colours"));
}

void FieldColorWizardWindowController::showWindow()
{
    // Must come before the window shows. A document given to setDocument reaches the wizard here,
    // at the next showing; one deleted meanwhile arrives as null.
    m_content->viewWillAppear(m_document);
    SkinnedWindowController::showWindow();
}
