/*
 * Runs saving and closing for the window of one document. A save goes straight to the document
 * when it has a file and through the save panel when it has none; closing an edited document asks
 * first and may run that same save. Answers arrive through callbacks, possibly after the
 * controller or the document has gone, hence the guarded pointers. Closing takes two passes:
 * windowShouldClose refuses the first close, and closeApproved closes again once the answer allows
 * it.
 */
#include "app/ui/DocumentWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QFileDialog>
#include <QFileInfo>

DocumentWindowController::DocumentWindowController(
    Document* document, FileTexts texts, const QString& frameName, QObject* parent)
    : SkinnedWindowController(frameName, parent)
    , m_baseDocument(document)
    , m_texts(std::move(texts))
{
}

void DocumentWindowController::windowDidLoad()
{
    if (m_baseDocument) {
        connect(m_baseDocument, &Document::documentEditedChanged, this, [this] { updateTitle(); });
        connect(m_baseDocument, &Document::fileUrlChanged, this, [this] { updateTitle(); });
        connect(m_baseDocument, &Document::readOnlyChanged, this, [this] { updateTitle(); });
    }
    updateTitle();
}

void DocumentWindowController::updateTitle()
{
    QWidget* shown = window();
    if (!shown || !m_baseDocument)
        return;
    // Qt puts the edited mark where the title has "[*]" and hides the placeholder while the window
    // is unmodified.
    shown->setWindowTitle(m_baseDocument->windowTitle(m_baseDocument->displayName()) + QStringLiteral("[*]"));
    shown->setWindowModified(m_baseDocument->isDocumentEdited());
}

// The callback also runs when the panel is cancelled, then with an empty path, which
// saveDocumentAs reports as not saved.
void DocumentWindowController::askForPath(
    const QString& message, const QString& proposed, std::function<void(const QString& path)> chosen)
{
    const QString suffix = QStringLiteral(".") + m_texts.extension;
    auto* panel = new QFileDialog(window(), message, QString(),
        QString(m_texts.fileTypeLabel).replace(QStringLiteral("%@"), QStringLiteral("*") + suffix));
    panel->setObjectName(QStringLiteral("documentSavePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    const QFileInfo proposal(proposed);
    // A proposal of /games/a.x opens the panel in /games with a.x filled in; an empty one passes
    // no folder and leaves the place to the key.
    PanelFolder::follow(panel, m_texts.panelFolderKey, proposal.isAbsolute() ? proposal.absolutePath() : QString());
    panel->selectFile(proposal.fileName());
    connect(panel, &QFileDialog::finished, this, [panel, suffix, chosen](int result) {
        const QStringList files = panel->selectedFiles();
        QString path = result == QDialog::Accepted && !files.isEmpty() ? files.constFirst() : QString();
        // With the extension "abc", "final" becomes "final.abc", while "final.ABC" stays as typed.
        if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive))
            path += suffix;
        chosen(path);
    });
    panel->open();
}

// The returned callback reports the outcome even when the controller has gone; an error message
// then has no parent window.
Document::SaveCompletion DocumentWindowController::savedShowingErrors(std::function<void(bool saved)> completion)
{
    QPointer<DocumentWindowController> self(this);
    return [self, completion = std::move(completion)](const std::optional<Error>& error) {
        if (error && !error->wasShown())
            Functions::showMessage(
                error->localizedDescription(), AlertStyle::critical, self ? self->window() : nullptr);
        if (completion)
            completion(!error);
    };
}

void DocumentWindowController::saveDocument(std::function<void(bool saved)> completion)
{
    if (!m_baseDocument)
        return;
    if (m_baseDocument->fileUrl().isEmpty()) {
        saveDocumentAs(std::move(completion));
        return;
    }
    m_baseDocument->save(savedShowingErrors(std::move(completion)));
}

void DocumentWindowController::saveDocumentAs(std::function<void(bool saved)> completion)
{
    if (!m_baseDocument)
        return;
    askForPath(m_texts.savePanelMessage, m_baseDocument->fileUrl(), [this, completion](const QString& path) {
        // The document may have been deleted while the panel was open; that counts as not saved.
        if (!path.isEmpty() && m_baseDocument)
            m_baseDocument->saveAs(path, savedShowingErrors(completion));
        else if (completion)
            completion(false);
    });
}

// The completion must be callable, since it is called without a check, unlike in the save methods.
// With no unsaved edits it runs before this method returns.
void DocumentWindowController::askToSaveChanges(std::function<void(bool mayClose)> completion)
{
    if (!m_baseDocument || !m_baseDocument->isDocumentEdited()) {
        completion(true);
        return;
    }
    const QString message = QString(m_texts.closeQuestion).replace(QStringLiteral("%@"), m_baseDocument->displayName());
    const QStringList buttons { localized("Save", "button that saves before closing"),
        localized("Don't Save", "button that closes without saving"), localized("Cancel", "default cancel button") };
    QPointer<DocumentWindowController> self(this);
    Functions::showAlertWithButtons(message, buttons, AlertStyle::warning, window(), [self, completion](int answer) {
        if (!self) {
            completion(false);
            return;
        }
        // The answers follow the button order above: first Save, second Don't Save. Cancel, or an
        // alert ended in another way, keeps the document open, as does a save that fails or is
        // cancelled in its panel.
        if (answer == ModalResponse::secondButton)
            completion(true);
        else if (answer == ModalResponse::firstButton)
            self->saveDocument([completion](bool saved) { completion(saved); });
        else
            completion(false);
    });
}

bool DocumentWindowController::windowShouldClose()
{
    if (m_closeApproved)
        return true;
    // While the question is open, another attempt to close is refused without asking a second
    // time.
    if (m_closeChecksRunning)
        return false;
    m_closeChecksRunning = true;
    QPointer<DocumentWindowController> self(this);
    askToSaveChanges([self](bool mayClose) {
        if (!self)
            return;
        self->m_closeChecksRunning = false;
        if (mayClose)
            self->closeApproved();
    });
    return false;
}

void DocumentWindowController::closeApproved()
{
    // From here on windowShouldClose returns true, so the close below passes without a new
    // question.
    m_closeApproved = true;
    // Later: the answer may come from inside the window's own close event, which ignores a nested close.
    QPointer<DocumentWindowController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        // Taken before the window closes, since closing may delete the controller and self with
        // it. The close may also have closed the document already, hence the check on isClosed.
        QPointer<Document> document = self->m_baseDocument;
        if (QWidget* shown = self->window())
            shown->close();
        if (document && !document->isClosed())
            document->close();
    });
}

void DocumentWindowController::showRevertResult(const std::optional<Error>& error)
{
    if (error && !error->wasShown())
        Functions::showMessage(error->localizedDescription(), AlertStyle::critical, window());
}

void DocumentWindowController::showDuplicate(const Expected<std::shared_ptr<Document>>& copy)
{
    if (!copy) {
        Functions::showMessage(copy.error().localizedDescription(), AlertStyle::critical, window());
        return;
    }
    (*copy)->makeWindowControllers();
    (*copy)->showWindows();
}
