#pragma once

#include "platform/Document.h"
#include "platform/Expected.h"
#include "widgets/SkinnedWindowController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// The window of one document of its own file (a highlight scheme, a report): saving with a save panel when the
// document has no file yet, the question before an edited document closes, and the title with its edited mark.
// Errors are shown on the window.
class DocumentWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    struct FileTexts {
        QString extension; // without the dot
        QString savePanelMessage;
        QString fileTypeLabel; // the save panel's filter; "%@" stands for "*.extension"
        QString closeQuestion; // "%@" stands for the display name
        QString panelFolderKey; // where the save panel opens for a document never saved (PanelFolderKeys)
    };

    DocumentWindowController(Document* document, FileTexts texts, const QString& frameName, QObject* parent = nullptr);

    Document* baseDocument() const { return m_baseDocument.data(); }

    // Save, asking for a place while the document has no file.
    void saveDocument(std::function<void(bool saved)> completion = {});
    void saveDocumentAs(std::function<void(bool saved)> completion = {});
    // Asks whether an edited document is saved before it closes; `completion` gets whether it may close.
    void askToSaveChanges(std::function<void(bool mayClose)> completion);

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;

    // Hands `chosen` a path with the document's extension chosen in a save panel; nothing when cancelled. The panel
    // opens beside `proposed` when that is a path, else where this kind of document was last chosen.
    void askForPath(const QString& message, const QString& proposed, std::function<void(const QString& path)> chosen);
    void updateTitle();
    // Revert to Saved and Duplicate end the same way for every kind of document: an error is shown on the window,
    // a copy gets its windows.
    void showRevertResult(const std::optional<Error>& error);
    void showDuplicate(const Expected<std::shared_ptr<Document>>& copy);

private:
    // Shows a save's error on the window (unless it was shown), then tells `completion` whether it saved.
    Document::SaveCompletion savedShowingErrors(std::function<void(bool saved)> completion);
    void closeApproved();

    QPointer<Document> m_baseDocument;
    FileTexts m_texts;
    bool m_closeApproved = false;
    bool m_closeChecksRunning = false;
};
