#include "app/ui/SubVideoWindowController.h"

#include "drawing/ui/DrawingView.h"
#include "platform/AlertStyle.h"
#include "project/SubVideo.h"
#include "services/Functions.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"

#include "platform/Localized.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

SubVideoWindowController::SubVideoWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("SubVideoWindow"), parent)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("SubVideoWindow"));
    window->resize(960, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_subVideoViewController = new SubVideoViewController(window);
    layout->addWidget(m_subVideoViewController, 1);
    m_videoControls = new SubVideoVideoControlsViewController(window);
    layout->addWidget(m_videoControls);
    SubVideoView* view = m_subVideoViewController->subVideoView();
    view->setDelegate(m_videoControls);
    QPointer<SubVideoWindowController> self(this);
    connect(view, &SubVideoView::closeRequested, this, [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->close();
            });
    });
    // The next angle layout of the playing entry.
    auto* nextAngle = new QAction(localized("Switch to next angle", "Menu item"), window);
    nextAngle->setObjectName(QStringLiteral("switchToNextAngle"));
    nextAngle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    nextAngle->setShortcutContext(Qt::WindowShortcut);
    connect(nextAngle, &QAction::triggered, view, &SubVideoView::switchToNextAngle);
    window->addAction(nextAngle);
    setWindow(window);
}

SubVideoWindowController::~SubVideoWindowController()
{
    // Released with its project: the view lets go of its player and entries before the widgets go.
    if (SubVideoView* view = subVideoView())
        view->tearDown();
}

SubVideoViewController* SubVideoWindowController::subVideoViewController() const
{
    return m_subVideoViewController;
}

SubVideoVideoControlsViewController* SubVideoWindowController::videoControls() const
{
    return m_videoControls;
}

SubVideoView* SubVideoWindowController::subVideoView() const
{
    return m_subVideoViewController ? m_subVideoViewController->subVideoView() : nullptr;
}

void SubVideoWindowController::setOwner(ProjectDocument* project, std::weak_ptr<SubVideo> subvideo)
{
    m_subvideo = subvideo;
    if (SubVideoView* view = subVideoView()) {
        view->setMainDocument(project);
        view->setSubvideo(std::move(subvideo));
    }
}

void SubVideoWindowController::switchDrawingToolOff()
{
    if (m_subVideoViewController)
        m_subVideoViewController->setDrawingToolEnabled(false);
}

void SubVideoWindowController::showWindow()
{
    SkinnedWindowController::showWindow();
    if (m_subVideoViewController)
        m_subVideoViewController->setFocus();
}

bool SubVideoWindowController::isVisible() const
{
    return window() && window()->isVisible();
}

void SubVideoWindowController::close()
{
    if (window() && window()->isVisible())
        window()->close();
    else if (!m_closed)
        windowWillClose(); // never shown: the view and the project still let go
}

void SubVideoWindowController::setTitles(const QString& viewTitle, const QString& windowTitle)
{
    if (SubVideoView* view = subVideoView())
        view->title = viewTitle;
    if (window())
        window()->setWindowTitle(windowTitle);
}

bool SubVideoWindowController::hasVideoPane() const
{
    return subVideoView() != nullptr;
}

void SubVideoWindowController::install(std::shared_ptr<PlayerItem> item,
    const std::vector<std::shared_ptr<SubVideoHighlight>>& entries, const QSizeF& angleSize)
{
    SubVideoView* view = subVideoView();
    if (!view)
        return;
    if (DrawingView* drawingView = view->drawingView()) {
        drawingView->setAngleSize(angleSize);
        drawingView->updateVideoRect();
    }
    view->setHighlights(entries, std::move(item));
    view->attachVideoOutput();
}

void SubVideoWindowController::showMessageAndClose(const QString& message)
{
    QPointer<SubVideoWindowController> self(this);
    Functions::showMessage(message, AlertStyle::informational, window(), [self] {
        if (self)
            self->close();
    });
}

void SubVideoWindowController::showMessage(const QString& message)
{
    Functions::showMessage(message, AlertStyle::warning, window(), [] {});
}

void SubVideoWindowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (SubVideoView* view = subVideoView())
        view->tearDown();
    if (auto subvideo = m_subvideo.lock())
        subvideo->detach();
    SkinnedWindowController::windowWillClose();
}
