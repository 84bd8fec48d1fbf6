#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QPointer>

class Document;
class FieldColorWizardViewController;

// The window of the field-colour wizard of a document. Closing it keeps the wizard where it was; each showing
// refreshes the videos the wizard offers.
class FieldColorWizardWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit FieldColorWizardWindowController(Document* document, QObject* parent = nullptr);

    FieldColorWizardViewController* contentViewController() const { return m_content; }
    void setDocument(Document* document) { m_document = document; }
    void showWindow() override;

private:
    QPointer<Document> m_document;
    FieldColorWizardViewController* m_content;
};
