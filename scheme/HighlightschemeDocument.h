#pragma once

#include "platform/Document.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>

class Highlightscheme;
class QMimeData;
class QWidget;

// The document of the scheme editor: a "Qorlhighlightscheme" file and the board it edits. Its board registers
// undo with the document's undo manager and marks it edited on every change. Read-only (enciphered) files are
// refused. A completed save (not an autosave) posts "savedHighlightscheme" with the document as object. Main
// thread only.
class HighlightschemeDocument : public Document {
public:
    static constexpr const char* typeName = "Qorl Highlight scheme";
    static constexpr const char* fileExtension = "Qorlhighlightscheme";

    explicit HighlightschemeDocument(QObject* parent = nullptr);
    ~HighlightschemeDocument() override;

    const std::shared_ptr<Highlightscheme>& highlightscheme() const { return m_highlightscheme; }

    // Starts loading the file into the board; the board is complete once isLoading() turns false. Empty files,
    // other types, files that are no JSON object and read-only copies are refused.
    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    Expected<QByteArray> dataOfType(const QString& typeName) override;
    // Reads the document's file again into the emptied board (asynchronously, as an open does). A file that cannot
    // be read leaves the board as it is and is the error; so is a document without a file.
    std::optional<Error> revert();
    // A new untitled document with a copy of the file, named after this one; FileDoesNotExists without a file.
    Expected<std::shared_ptr<Document>> duplicate();
    // A save asked for while the board loads writes nothing and reports success.
    void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion) override;
    // Writes the enciphered copy that tagging panels open read-only; on failure no file is left at `path`.
    std::optional<Error> saveReadOnlyCopy(const QString& path);
    // The name proposed for the read-only copy: the display name and " read-only".
    QString readOnlyCopyName() const;

    // --- pasteboard (the application's clipboard)
    // Puts the selected buttons on the clipboard; without a selection the clipboard keeps what it has.
    void copy();
    // Copies, then removes the selected buttons.
    void cut();
    // Pastes the clipboard's buttons ("paste button", each 10 points further while a button holds its place),
    // else its image: as the background of the selected buttons, or as a new button whose longer side is 200.
    void paste();
    void paste(const QMimeData& mime);

    // Scales the board onto the screen of the device last chosen for the canvas outline (its height less 25
    // points, with margins right and below equal to those left and above), each axis on its own or, with
    // `keepAspect`, both by the smaller factor: one "resize to bounds" step. Without a chosen device it says so.
    void fitToDeviceBounds(bool keepAspect);

    // The loading state the editor window shows.
    bool isLoading() const { return m_loading; }
    double loadingProgress() const { return m_loadingProgress; }
    void showLoadingIndicator();
    void setLoadingProgress(double percent);
    // Ends loading: progress 100 now, the loading display 0.2 s later.
    void finishLoading();
    bool isShowingLoadingIndicator() const { return m_showingLoadingIndicator; }

    // Through the installed HighlightschemeWindows: the editor window, and the question before an edited board
    // closes.
    void makeWindowControllers() override;
    void showWindows() override;
    void canClose(std::function<void(bool shouldClose)> completion) override;

    // --- variables window: made by the installed presenter on first use, closed with the document
    // The presenter makes (when `existing` is null) or refreshes and shows the window on `window` (the editor
    // window; null: the active one); it answers the window.
    using VariablesPresenter
        = std::function<QObject*(HighlightschemeDocument& document, QObject* existing, QWidget* window)>;
    static void setVariablesPresenter(VariablesPresenter presenter);
    // Nothing without a presenter.
    void variablesShow(QWidget* window = nullptr);
    QObject* variableWindowController() const { return m_variableWindowController.data(); }

    void close() override;

private:
    QPointer<QObject> m_variableWindowController;
    std::shared_ptr<Highlightscheme> m_highlightscheme;
    bool m_loading = false;
    bool m_showingLoadingIndicator = false;
    double m_loadingProgress = 0;
};
