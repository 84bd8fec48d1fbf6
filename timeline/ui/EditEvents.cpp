/*
 * Builds the event editing window in the constructor, feeds it highlights or playlist items, and
 * takes everything down in close(). Both constructors end in makeWindow(), which ties the window's
 * finished signal and the project's willClose to that teardown and then fills the window through
 * configure(). m_closing marks the teardown as begun, so a second route into it returns at once.
 */
#include "timeline/ui/EditEvents.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "timeline/Highlight.h"
#include "timeline/ui/EditEventsWindowController.h"

#include <QWidget>

EditEvents::EditEvents(ProjectDocument* document, HighlightList highlights, bool show)
    : m_document(document)
    , m_highlights(std::move(highlights))
{
    // The count comes from the member because the parameter has been moved from by now.
    makeWindow(QString::number(m_highlights->size()), document ? document->displayName() : QString(), show);
}

EditEvents::EditEvents(const std::shared_ptr<Playlist>& playlist, ItemList items, bool show)
    : m_playlistHighlights(std::move(items))
{
    if (playlist) {
        if (PlaylistProjectHost* project = playlist->document())
            m_document = qobject_cast<ProjectDocument*>(project->hostObject());
        if (!m_document)
            m_playlistDocument = WeakHost<PlaylistDocumentHost>(playlist->playlistDocument());
    }
    makeWindow(QString::number(m_playlistHighlights->size()), playlist ? playlist->name() : QString(), show);
}

EditEvents::~EditEvents()
{
    // Set before the deletes, so that windowEnded() and close() return at once if the dying window
    // sets either of them off.
    m_closing = true;
    delete m_windowController.data();
    // A window closed a moment ago whose deletion has not come yet.
    delete m_closedWindow.data();
}

EditEventsWindowController* EditEvents::windowController() const
{
    return m_windowController.data();
}

void EditEvents::makeWindow(const QString& count, const QString& owner, bool show)
{
    m_windowController = new EditEventsWindowController();
    m_windowController->setWindowTitle(localized("Edit events for %@ selected Highlights in %@",
        "window title for edit events, args: count of highlights, name of the document", count, owner));
    connect(m_windowController, &QDialog::finished, this, [this] { windowEnded(); });
    if (m_document)
        connect(m_document, &ProjectDocument::willClose, this, &EditEvents::close);
    configure();
    if (show)
        m_windowController->show();
}

void EditEvents::configure()
{
    if (!m_windowController)
        return;
    m_windowController->setEditEvents(this);
    if (m_highlights && m_document)
        m_windowController->editHighlights(m_document, *m_highlights);
    else if (m_playlistHighlights)
        m_windowController->editPlaylistHighlights(m_document, m_playlistDocument.get(), *m_playlistHighlights);
    m_windowController->reloadEvents();
}

void EditEvents::showWindow(QWidget* parent, std::function<void()> completion)
{
    // Stored right away rather than in the queued call, so a close() that comes before the window
    // opens still runs it.
    m_completion = std::move(completion);
    QPointer<EditEvents> self(this);
    QPointer<QWidget> window(parent);
    runOnMain([self, window] {
        if (!self || !self->m_windowController)
            return;
        EditEventsWindowController* sheet = self->m_windowController;
        if (window) {
            // The flags have to be passed along: setParent() without them would turn the dialog
            // into a plain child widget inside the parent.
            sheet->setParent(window, sheet->windowFlags() | Qt::Sheet);
            sheet->setWindowModality(Qt::WindowModal);
        }
        sheet->open();
    });
}

void EditEvents::windowEnded()
{
    if (m_closing)
        return;
    close();
}

void EditEvents::close()
{
    if (m_closing)
        return;
    m_closing = true;
    QPointer<EditEventsWindowController> window = m_windowController;
    m_windowController = nullptr;
    if (window) {
        window->clear();
        window->hide();
        // Later: it may be ending right now, inside its own signal.
        window->deleteLater();
        m_closedWindow = window;
    }
    m_highlights.reset();
    m_playlistHighlights.reset();
    m_document = nullptr;
    m_playlistDocument = WeakHost<PlaylistDocumentHost>();
    // Comes last, when the window and items are already let go. The exchange empties the member
    // before the call, so the completion cannot run twice.
    if (auto completion = std::exchange(m_completion, {}))
        completion();
}
