// The project's side of its window: finding the window and its panes, the window for sheets, the top-right pane,
// and the capture-mode switch that clears the window's video state.

#include "project/ProjectDocument.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteDispatch.h"
#include "timeline/Timeline.h"
#include "widgets/ToolViewController.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QSplitter>

namespace {

QString unqualified(const QString& className)
{
    static const QString prefix = QStringLiteral("Quorlane.");
    return className.startsWith(prefix) ? className.mid(prefix.size()) : className;
}

// Depth first, children in order; `root` itself is not compared.
QObject* findDescendant(QObject* root, const QString& className)
{
    for (QObject* child : root->children()) {
        if (QLatin1String(child->metaObject()->className()) == className)
            return child;
        if (QObject* found = findDescendant(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

void ProjectDocument::refreshOnMainQueue()
{
    // Later, so that the menus show the states the project has once the current work is done.
    runOnMain([guard = QPointer<ProjectDocument>(this)] {
        if (!guard)
            return;
        if (MainWindowController* window = guard->mainWindowController())
            window->refreshMenuStates();
    });
}

MainWindowController* ProjectDocument::mainWindowController()
{
    if (auto* cached = qobject_cast<MainWindowController*>(m_mainWindowController.data()))
        return cached;
    const std::vector<QObject*> controllers = windowControllers();
    // Only the first window controller counts.
    auto* first = controllers.empty() ? nullptr : qobject_cast<MainWindowController*>(controllers.front());
    m_mainWindowController = first;
    return first;
}

QObject* ProjectDocument::viewController(const QString& className)
{
    MainWindowController* controller = mainWindowController();
    QObject* content = controller ? controller->contentViewController() : nullptr;
    return content ? findDescendant(content, unqualified(className)) : nullptr;
}

ToolViewController* ProjectDocument::toolViewControllerPane()
{
    if (auto* cached = qobject_cast<ToolViewController*>(m_toolViewController.data()))
        return cached;
    auto* found = qobject_cast<ToolViewController*>(viewController(QStringLiteral("Quorlane.ToolViewController")));
    m_toolViewController = found;
    return found;
}

QWidget* ProjectDocument::toolView()
{
    // Read through the pane each time, so that a tool view it has replaced is never handed out.
    ToolViewController* controller = toolViewControllerPane();
    QWidget* view = controller ? controller->toolView() : nullptr;
    m_toolView = view;
    return view;
}

QObject* ProjectDocument::reportPane()
{
    if (m_reportPane)
        return m_reportPane.data();
    m_reportPane = viewController(QStringLiteral("Quorlane.ReportAnalyserViewController"));
    return m_reportPane.data();
}

QWidget* ProjectDocument::windowForSheet() const
{
    if (isLoadingForExternalUse())
        return nullptr;
    // The look-up only fills a cache.
    MainWindowController* controller = const_cast<ProjectDocument*>(this)->mainWindowController();
    return controller ? controller->window() : nullptr;
}

void ProjectDocument::showTopRightView()
{
    MainWindowController* controller = mainWindowController();
    AnalyserViewController* content = controller ? controller->contentViewController() : nullptr;
    if (!content)
        return;
    QWidget* pane = content->topRightView();
    QSplitter* split = content->topSplitView();
    const int index = split->indexOf(pane);
    const bool squeezed = index < 0 || index >= split->sizes().size() || split->sizes()[index] == 0;
    if (pane->isHidden() || squeezed)
        content->updateTopPanes();
}

void ProjectDocument::setCaptureMode(bool on)
{
    m_captureMode = on;
    if (!on) {
        m_captureName.reset();
        if (m_remoteDispatch->remoteServer()) {
            m_remoteDispatch->setRemoteServer(nullptr);
            NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
        }
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
        return;
    }
    if (MainWindowController* controller = mainWindowController())
        controller->setVideoState(MainWindowController::VideoState::none);
    m_captureName = displayName() + QLatin1Char(' ')
        + QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}
