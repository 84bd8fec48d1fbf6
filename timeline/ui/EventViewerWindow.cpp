/*
 * Builds and runs the separate window that hosts one event viewer table. Each show() makes the
 * window with its toolbar, hands the document to the content controller and queues the first build
 * of the table; from then on the toolbar commands pass through to the controller or the document.
 * On closing, the hook set in makeWindow first has the controller let go of its count, then tells
 * the owner. The widgets outlive a close and are deleted with the viewer object.
 */
#include "timeline/ui/EventViewerWindow.h"

#include "platform/Localized.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "services/VisualTesting.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EventViewerViewController.h"
#include "widgets/HelpButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The top-level window; its close tells the owner once.
class EventViewerTopLevel : public QWidget {
public:
    std::function<void()> willClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // Emptied before it is called: a close that comes in while the hook runs, or later, finds
        // nothing to call.
        if (auto hook = std::exchange(willClose, nullptr))
            hook();
    }
};

} // namespace

EventViewerWindow::~EventViewerWindow()
{
    if (m_window) {
        // The cast holds because makeWindow alone sets m_window, to a window of this type.
        // Emptying the hook keeps a viewer that its owner drops from being reported as closed.
        if (auto* top = static_cast<EventViewerTopLevel*>(m_window.data()))
            top->willClose = nullptr;
        delete m_window.data();
    }
}

void EventViewerWindow::makeWindow(const QString& documentName, std::function<void()> closed)
{
    auto* top = new EventViewerTopLevel;
    top->setObjectName(QStringLiteral("EventViewerWindowController"));
    // Closing hides the window; the destructor deletes it, so window() and the toolbar stay valid
    // until then.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString name = documentName.isEmpty() ? localized("Unknown document", "unknown document name") : documentName;
    top->setWindowTitle(localized("Event viewer for: %@", "event viewer window title", name));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(localized("Event viewer", "event viewer toolbar"), top);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* movie = bar->addAction(top->style()->standardIcon(QStyle::SP_MediaPlay),
        localized("Show movie", "touchbar label event viewer"), [this] { playButton(); });
    movie->setObjectName(QStringLiteral("playButton"));
    m_addToPlaylist = bar->addAction(top->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
        localized("Add to playlist", "touchbar label event viewer"), [this] { addToPlaylistButton(); });
    m_addToPlaylist->setObjectName(QStringLiteral("addToPlaylist"));
    QAction* csv = bar->addAction(top->style()->standardIcon(QStyle::SP_DialogSaveButton),
        localized("Export CSV", "event viewer toolbar item"), [this] { exportCSV(); });
    csv->setObjectName(QStringLiteral("csvExport"));
    HelpButton::addToToolbar(bar, QStringLiteral("The event viewer"));
    layout->addWidget(bar);
    m_toolbar = bar;
    auto* content = new EventViewerViewController(top);
    layout->addWidget(content);
    const auto preset = VisualTesting::shared().presetSize(QStringLiteral("EventViewerWindowController"));
    top->resize(preset ? preset->toSize() : QSize(800, 600));
    m_window = top;
    m_content = content;
    // The content is told first, as `closed` may drop the last reference to this viewer. The
    // content belongs to the window, so the hook holds it weakly.
    top->willClose = [content = QPointer<EventViewerViewController>(content), closed = std::move(closed)] {
        if (content)
            content->closeViewer();
        if (closed)
            closed();
    };
}

std::shared_ptr<EventViewerWindow> EventViewerWindow::show(ProjectDocument& document, std::function<void()> closed)
{
    // The caller has to keep the returned pointer: letting go of the last one deletes the window.
    std::shared_ptr<EventViewerWindow> viewer(new EventViewerWindow);
    viewer->m_document = &document;
    viewer->makeWindow(document.displayName(), std::move(closed));
    // The viewer's own selection starts from nothing.
    document.timeline()->deselectAll();
    document.refreshTimeline(false);
    viewer->m_window->show();
    // The document is set before the rebuild is queued, because the count is taken from it when
    // that turn comes.
    viewer->m_content->setDocument(&document);
    viewer->m_content->rebuildColumnsAsync();
    return viewer;
}

std::shared_ptr<EventViewerWindow> EventViewerWindow::show(PlaylistDocument& document, std::function<void()> closed)
{
    std::shared_ptr<EventViewerWindow> viewer(new EventViewerWindow);
    viewer->m_playlistDocument = &document;
    viewer->makeWindow(document.displayName(), std::move(closed));
    viewer->disableAddToPlaylist();
    viewer->m_window->show();
    viewer->m_content->setPlaylistDocument(&document);
    viewer->m_content->rebuildColumnsAsync();
    return viewer;
}

EventViewerViewController* EventViewerWindow::viewController() const
{
    return m_content.data();
}

void EventViewerWindow::close()
{
    if (m_window)
        m_window->close();
}

QToolBar* EventViewerWindow::toolbar() const
{
    return m_toolbar.data();
}

QAction* EventViewerWindow::addToPlaylist() const
{
    return m_addToPlaylist.data();
}

void EventViewerWindow::playButton()
{
    if (m_content)
        m_content->playSelectedCells();
}

void EventViewerWindow::addToPlaylistButton()
{
    if (m_content)
        m_content->addSelectedToPlaylist();
}

void EventViewerWindow::exportCSV()
{
    // Whichever show() made the viewer decides: a project writes its event viewer report, a
    // playlist goes through its own save panel.
    if (m_document)
        m_document->csvEventViewerReport();
    else if (m_playlistDocument)
        m_playlistDocument->exportCSVSavePanel();
}

void EventViewerWindow::disableAddToPlaylist()
{
    if (!m_addToPlaylist)
        return;
    m_addToPlaylist->setIcon(QIcon());
    m_addToPlaylist->setText(QString());
    m_addToPlaylist->setEnabled(false);
    // Besides being disabled, the action loses the lambda connected in makeWindow, so nothing is
    // left for it to run.
    m_addToPlaylist->disconnect();
}
