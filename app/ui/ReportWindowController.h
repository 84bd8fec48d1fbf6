#pragma once

#include "app/ui/DocumentWindowController.h"
#include "reports/ReportDocument.h"

#include <QPointer>

class QMainWindow;
class ReportViewController;
class UndoActionBinding;

// The window in which one report document is designed, with the document's File and Edit commands. It holds no
// report state: every command works on the document or on the content view controller.
class ReportWindowController : public DocumentWindowController {
    Q_OBJECT
public:
    explicit ReportWindowController(ReportDocument* document, QObject* parent = nullptr);
    ~ReportWindowController() override;

    ReportDocument* document() const { return m_document.data(); }
    ReportViewController* contentViewController() const { return m_content; }
    QMainWindow* mainWindow() const;

    // Asks for a place and writes the enciphered copy there; a failure is shown on the window.
    void saveAsReadOnly();
    // Reads the file again, dropping the edits; a failure is shown and the report stays empty and unsaved.
    void revertDocument();
    // Opens an untitled copy of the saved file; without a file it says so.
    void duplicateDocument();

private:
    void buildMenus(QMainWindow& window);

    QPointer<ReportDocument> m_document;
    ReportViewController* m_content = nullptr;
    UndoActionBinding* m_undoBinding = nullptr;
};
