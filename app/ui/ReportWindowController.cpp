/*
 * Sets up the report designer's window around its content view controller and connects the menus
 * to the document. The constructor builds the content, toolbar and menus on a new QMainWindow and
 * then hands it to the base class with setWindow. Menu commands look up the document, canvas or
 * window when they are triggered, so they do nothing once it is gone. Saving a read-only copy asks
 * for a path first and does its work in a callback; reverting and duplicating pass the document's
 * result on to be shown.
 */
#include "app/ui/ReportWindowController.h"

#include "app/ui/ApplicationMenus.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/UndoActionBinding.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/DocumentCommands.h"
#include "widgets/HelpButton.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

ReportWindowController::ReportWindowController(ReportDocument* document, QObject* parent)
    : DocumentWindowController(document,
        { QString::fromLatin1(ReportDocument::fileExtension),
            localized("Choose where to save the report.", "save panel message"),
            localized("Reports (%@)", "save panel file type"),
            localized(
                "Do you want to save the changes made to the report “%@”?", "question when an edited report closes"),
            QString::fromLatin1(PanelFolderKeys::reports) },
        QStringLiteral("Report Window"), parent)
    , m_document(document)
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("Report Window Controller"));
    // Closing hides the window without deleting it, so the raw pointers to its content and tools
    // do not dangle after a close.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1300, 800);
    m_content = new ReportViewController(document, window);
    window->setCentralWidget(m_content);
    // The builders take the window as an argument because mainWindow() reads window(), and this
    // window is handed over by setWindow only afterwards.
    buildToolbar(*window);
    buildMenus(*window);
    setWindow(window);
    // Written with this-> because the local variable hides the method of the same name.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Design a report"));
}

// The notification centre is shared and outlives a single window, so both registrations are taken
// back here instead of staying behind with it.
ReportWindowController::~ReportWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(m_openDocumentsObserver);
    NotificationCenter::defaultCenter().removeObserver(m_searchRedrawObserver);
}

// Null when there is no window or it is not a QMainWindow.
QMainWindow* ReportWindowController::mainWindow() const
{
    return qobject_cast<QMainWindow*>(window());
}

void ReportWindowController::buildMenus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(localized("&File", "Menu title"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // Takes any handler, connected with this controller as context, so the connection ends with
    // the controller even if the action lives on. The action is returned so that a shortcut can be
    // set in the same statement. The object names are fixed and untranslated, which lets an action
    // be found whatever the language.
    const auto add = [this, file](const QString& title, const char* name, auto handler) {
        QAction* action = file->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ApplicationMenus::addFileItems(file);
    add(localized("New Report", "Menu item"), "openReportBuilder", [] {
        if (DocumentCommands* commands = DocumentCommands::shared())
            commands->openReportBuilder();
    });
    file->addSeparator();
    add(localized("&Save", "Menu item"), "saveDocument", [this] { saveDocument(); })->setShortcut(QKeySequence::Save);
    add(localized("Save &As…", "Menu item"), "saveDocumentAs", [this] {
        saveDocumentAs();
    })->setShortcut(QKeySequence::SaveAs);
    add(localized("Save as Read-Only Copy…", "Menu item"), "saveAsReadOnly", [this] { saveAsReadOnly(); });
    add(localized("Duplicate", "Menu item"), "duplicateDocument", [this] { duplicateDocument(); });
    add(localized("Revert to Saved", "Menu item"), "revertDocumentToSaved", [this] { revertDocument(); });
    file->addSeparator();
    // Goes through the widget's close, which sends a close event that can be refused, instead of
    // just hiding the window.
    add(localized("&Close", "Menu item"), "performClose", [this] {
        if (QWidget* shown = this->window())
            shown->close();
    })->setShortcut(QKeySequence::Close);

    QMenu* edit = bar->addMenu(localized("&Edit", "Menu title"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoBinding = ApplicationMenus::addUndoItems(edit, this);
    // The binding gets this document's undo manager, so Undo and Redo act on this report and not
    // on another window's.
    if (m_document)
        m_undoBinding->setUndoManager(m_document->undoManager());
    edit->addSeparator();
    // For commands that are plain methods of the document. The method pointer is kept in the
    // handler and the document is tested at each trigger, as its QPointer turns null when the
    // document is destroyed. The standard key gives each platform its usual shortcut.
    const auto command = [this, edit](const QString& title, const char* name, QKeySequence::StandardKey key,
                             void (ReportDocument::*run)()) {
        QAction* action = edit->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, run] {
            if (m_document)
                (m_document->*run)();
        });
    };
    command(localized("Cut", "Menu item"), "cut", QKeySequence::Cut, &ReportDocument::cut);
    command(localized("Copy", "Menu item"), "copy", QKeySequence::Copy, &ReportDocument::copy);
    command(localized("Paste", "Menu item"), "paste", QKeySequence::Paste, &ReportDocument::paste);
    command(localized("Select All", "Menu item"), "selectAll", QKeySequence::SelectAll, &ReportDocument::selectAll);
    QAction* findReplace = edit->addAction(localized("Find and Replace…", "Menu item"));
    findReplace->setObjectName(QStringLiteral("findReplace"));
    findReplace->setShortcut(QKeySequence::Find);
    // Not made with command, because the search panel belongs to this controller and not to the
    // document.
    connect(findReplace, &QAction::triggered, this, [this] { searchReplace(); });

    QMenu* view = bar->addMenu(localized("&View", "Menu title"));
    view->setObjectName(QStringLiteral("viewMenu"));
    // The canvas is asked for when a device is chosen, not when the menu is built, so a canvas
    // replaced meanwhile is still the right one.
    view->addMenu(HighlightschemeDeviceMenu::make(localized("Device Bounds", "Menu item"), view, [this](QAction* item) {
        if (ReportView* shown = canvas())
            shown->setDeviceBoundsFrom(item);
    }));
    ApplicationMenus::addHelpMenu(bar);
}

void ReportWindowController::saveAsReadOnly()
{
    if (!m_document)
        return;
    const QString suffix = QStringLiteral(".") + QString::fromLatin1(ReportDocument::fileExtension);
    // The extension constant has no dot, so the suffix adds it. For a report saved in "/r" with
    // the copy name "A", the proposal is "/r/A" plus the suffix; a report without a file proposes
    // the bare name.
    QString proposed = m_document->readOnlyCopyName() + suffix;
    if (!m_document->fileUrl().isEmpty())
        proposed = QFileInfo(m_document->fileUrl()).dir().filePath(proposed);
    askForPath(localized("Select the location to save the read only version of this report. WARNING! It's not "
                         "possible to revert a read only version to an editable version",
                   "report document"),
        proposed, [this](const QString& path) {
            // An empty path means there is no place to write to. The document is tested again
            // because it may have closed between the question and the answer.
            if (path.isEmpty() || !m_document)
                return;
            // A returned error means the copy failed; success shows nothing.
            if (const auto error = m_document->saveReadOnlyCopy(path))
                Functions::showMessage(error->localizedDescription(), AlertStyle::critical, window());
        });
}

// The document does the work and its result goes straight to showRevertResult, so this method has
// no failure handling of its own.
void ReportWindowController::revertDocument()
{
    if (m_document)
        showRevertResult(m_document->revert());
}

// Like revertDocument, leaves the outcome, a copy or a failure, to the method that shows it.
void ReportWindowController::duplicateDocument()
{
    if (m_document)
        showDuplicate(m_document->duplicate());
}
