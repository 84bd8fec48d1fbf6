#include "scheme/HighlightschemeDocument.h"

#include "platform/DocumentError.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightschemeWindows.h"

#include <QPointer>
#include <QTimer>

HighlightschemeDocument::HighlightschemeDocument(QObject* parent)
    : Document(parent)
    , m_highlightscheme(Highlightscheme::create(this))
{
    // Tagging panels that show this file read it again.
    connect(this, &Document::didSave, this, [this] {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::savedHighlightscheme), this);
    });
}

HighlightschemeDocument::~HighlightschemeDocument()
{
    if (m_highlightscheme)
        m_highlightscheme->setDocument(nullptr);
}

std::optional<Error> HighlightschemeDocument::readFromUrl(const QString& path, const QString&)
{
    Expected<HighlightschemeFile::Contents> contents = HighlightschemeFile::readFile(path);
    if (!contents)
        return contents.error();
    // Read-only copies are for tagging only; the editor never opens them.
    if (contents->readOnly)
        return DocumentFailure(DocumentError::ReadOnlyFile);
    m_loading = true;
    m_highlightscheme->load(contents->dictionary, nullptr, {});
    return std::nullopt;
}

std::optional<Error> HighlightschemeDocument::writeToUrl(const QString& path, const QString&)
{
    return HighlightschemeFile::write(*m_highlightscheme, path);
}

std::optional<Error> HighlightschemeDocument::saveReadOnlyCopy(const QString& path)
{
    return HighlightschemeFile::writeReadOnly(*m_highlightscheme, path);
}

void HighlightschemeDocument::showLoadingIndicator()
{
    m_loading = true;
    m_loadingProgress = 0;
    m_showingLoadingIndicator = true;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
}

void HighlightschemeDocument::setLoadingProgress(double percent)
{
    m_loadingProgress = percent;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
}

void HighlightschemeDocument::finishLoading()
{
    // What the loader counted while filling the board is the file's content, not an edit.
    if (m_loading)
        updateChangeCount(ChangeType::changeCleared);
    m_loading = false;
    m_loadingProgress = 100;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
    QTimer::singleShot(200, this, [this] {
        m_showingLoadingIndicator = false;
        m_loadingProgress = 0;
        if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
            windows->loadingStateChanged(*this);
    });
}

void HighlightschemeDocument::makeWindowControllers()
{
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->makeWindowControllers(*this);
}

void HighlightschemeDocument::showWindows()
{
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->showWindows(*this);
}

void HighlightschemeDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    HighlightschemeWindows* windows = HighlightschemeWindows::shared();
    if (windows && windows->askToSaveChanges(*this, completion))
        return;
    Document::canClose(std::move(completion));
}

void HighlightschemeDocument::close()
{
    if (isClosed())
        return;
    if (m_highlightscheme)
        m_highlightscheme->dispose();
    Document::close();
}
