#include "timeline/ui/EventViewerWindow.h"

#include "platform/Localized.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "services/VisualTesting.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EventViewerViewController.h"

#include <QCloseEvent>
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
        if (auto hook = std::exchange(willClose, nullptr))
            hook();
    }
};

} // namespace

EventViewerWindow::~EventViewerWindow()
{
    if (m_window) {
        if (auto* top = static_cast<EventViewerTopLevel*>(m_window.data()))
            top->willClose = nullptr;
        delete m_window.data();
    }
}

void EventViewerWindow::makeWindow(const QString& documentName, std::function<void()> closed)
{
    auto* top = new EventViewerTopLevel;
    top->setObjectName(QStringLiteral("EventViewerWindowController"));
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString name = documentName.isEmpty() ? localized("Unknown document", "unknown document name") : documentName;
    top->setWindowTitle(localized("Event viewer for: %@", "event viewer window title", name));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new EventViewerViewController(top);
    layout->addWidget(content);
    const auto preset = VisualTesting::shared().presetSize(QStringLiteral("EventViewerWindowController"));
    top->resize(preset ? preset->toSize() : QSize(800, 600));
    m_window = top;
    m_content = content;
    top->willClose = [content = QPointer<EventViewerViewController>(content), closed = std::move(closed)] {
        if (content)
            content->closeViewer();
        if (closed)
            closed();
    };
}

std::shared_ptr<EventViewerWindow> EventViewerWindow::show(ProjectDocument& document, std::function<void()> closed)
{
    std::shared_ptr<EventViewerWindow> viewer(new EventViewerWindow);
    viewer->makeWindow(document.displayName(), std::move(closed));
    // The viewer's own selection starts from nothing.
    document.timeline()->deselectAll();
    document.refreshTimeline(false);
    viewer->m_window->show();
    viewer->m_content->setDocument(&document);
    viewer->m_content->rebuildColumnsAsync();
    return viewer;
}

std::shared_ptr<EventViewerWindow> EventViewerWindow::show(PlaylistDocument& document, std::function<void()> closed)
{
    std::shared_ptr<EventViewerWindow> viewer(new EventViewerWindow);
    viewer->makeWindow(document.displayName(), std::move(closed));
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
