#pragma once

#include "platform/Document.h"

#include <QByteArray>

#include <memory>

class Highlightscheme;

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

    // Starts loading the file into the board; the board is complete once isLoading() turns false.
    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    std::optional<Error> writeToUrl(const QString& path, const QString& typeName) override;
    // Writes the enciphered copy that tagging panels open read-only.
    std::optional<Error> saveReadOnlyCopy(const QString& path);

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

    void close() override;

private:
    std::shared_ptr<Highlightscheme> m_highlightscheme;
    bool m_loading = false;
    bool m_showingLoadingIndicator = false;
    double m_loadingProgress = 0;
};
