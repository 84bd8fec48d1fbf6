// The project as the hub of its window: what it asks of its windows (through ProjectWindows), the project mode,
// the creation date, the report range and the choice of angle layout.

#include "project/ProjectDocument.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PackageMoveWatcher.h"
#include "project/ProjectWindows.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/MainVideo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace {

const QString creationDateKey = QStringLiteral("creationDate");

} // namespace

void ProjectDocument::makeWindowControllers()
{
    if (isLoadingForExternalUse())
        return;
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->makeWindowControllers(*this);
}

void ProjectDocument::showWindows()
{
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->showWindows(*this);
}

void ProjectDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (windows && windows->askToSaveChanges(*this, completion))
        return;
    Document::canClose(std::move(completion));
}

void ProjectDocument::refreshTimelineNow(bool redraw)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::timelineChanged), m_timeline.get(),
        { { QStringLiteral("redraw"), redraw } });
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->refreshTimelinePane(*this, redraw);
    if (m_simpleReport)
        m_simpleReport->reload();
}

void ProjectDocument::refreshOnMainQueue()
{
    // Later, so that the menus show the states the project has once the current work is done.
    runOnMain([guard = QPointer<ProjectDocument>(this)] {
        ProjectWindows* windows = ProjectWindows::shared();
        if (guard && windows)
            windows->refreshMenuStates(*guard);
    });
}

QObject* ProjectDocument::viewController(const QString& className)
{
    ProjectWindows* windows = ProjectWindows::shared();
    return windows ? windows->viewController(*this, className) : nullptr;
}

QWidget* ProjectDocument::toolView()
{
    ProjectWindows* windows = ProjectWindows::shared();
    return windows ? windows->toolView(*this) : nullptr;
}

QObject* ProjectDocument::reportPane()
{
    ProjectWindows* windows = ProjectWindows::shared();
    return windows ? windows->reportPane(*this) : nullptr;
}

QWidget* ProjectDocument::windowForSheet() const
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (isLoadingForExternalUse() || !windows)
        return nullptr;
    // The look-up only fills the window cache.
    return windows->windowForSheet(const_cast<ProjectDocument&>(*this));
}

void ProjectDocument::showTopRightView()
{
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->showTopRightView(*this);
}

void ProjectDocument::setCaptureMode(bool on)
{
    m_captureMode = on;
    m_remoteDispatch->projectChanged();
    if (!on) {
        m_captureName.reset();
        // The web hook follows capture; the remote server keeps serving the companion apps after it.
        if (const auto webHook = m_remoteDispatch->webHook()) {
            webHook->stop();
            m_remoteDispatch->setWebHook(nullptr);
        }
        // Following another Mac's capture ends with this project's.
        if (const auto client = std::exchange(m_remoteClient, nullptr))
            client->disconnect();
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
        return;
    }
    if (ProjectWindows* windows = ProjectWindows::shared())
        windows->showVideoState(*this, ProjectWindows::VideoState::none);
    m_captureName = displayName() + QLatin1Char(' ')
        + QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

ProjectMode ProjectDocument::projectMode() const
{
    const MainVideo* video = mainVideo();
    if (captureMode())
        return video && video->recording() ? ProjectMode::liveCapturing : ProjectMode::live;
    return video && video->playing() ? ProjectMode::postPlaying : ProjectMode::post;
}

QDateTime ProjectDocument::creationDate()
{
    if (m_creationDate)
        return *m_creationDate;
    const QVariant stored = setting(creationDateKey);
    if (stored.typeId() != QMetaType::QDateTime || !stored.toDateTime().isValid()) {
        QDateTime born;
        if (!fileUrl().isEmpty()) {
            const QFileInfo package(fileUrl());
            born = package.exists() ? package.birthTime() : QDateTime();
        }
        storeCreationDate(born.isValid() ? born : QDateTime::currentDateTime());
    }
    m_creationDate = setting(creationDateKey).toDateTime();
    return *m_creationDate;
}

void ProjectDocument::storeCreationDate(const QDateTime& date)
{
    // In whole seconds, as project.plist keeps it: the date read back after a reopen is the one used from the first.
    const QDateTime whole = date.addMSecs(-date.time().msec());
    changeSettings([&whole](QVariantMap& settings) {
        const QVariant stored = settings.value(creationDateKey);
        if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid())
            return;
        settings.insert(creationDateKey, whole);
    });
}

void ProjectDocument::selectAngleLayout(int index)
{
    const auto& layouts = angleLayouts()->items;
    if (index < 0 || index >= static_cast<int>(layouts.size()))
        return;
    setCurrentAngleLayout(layouts[static_cast<std::size_t>(index)]);
    storeCurrentAngleLayout();
}

void ProjectDocument::refreshSubVideoAngleLayout()
{
    const auto& current = currentSubVideoAngleLayout();
    if (!current)
        return;
    for (const auto& layout : angleLayouts()->items) {
        if (layout && layout->uuid == current->uuid) {
            // The same layout rebuilt: take the new object without storing or saving anything.
            m_currentSubVideoAngleLayout = layout;
            return;
        }
    }
}

void ProjectDocument::refreshCurrentAngleLayout()
{
    const auto& layouts = angleLayouts()->items;
    if (layouts.empty())
        return;
    if (m_currentAngleLayout) {
        const QUuid current = m_currentAngleLayout->uuid;
        const auto found = std::find_if(layouts.begin(), layouts.end(),
            [&](const std::shared_ptr<AngleLayout>& layout) { return layout && layout->uuid == current; });
        if (found != layouts.end()) {
            // The same layout rebuilt: nothing to store.
            m_currentAngleLayout = *found;
            return;
        }
    }
    setCurrentAngleLayout(layouts.front());
    storeCurrentAngleLayout();
}

void ProjectDocument::presentedItemDidMoveToUrl(const QString& path)
{
    // At once where possible: until the document takes the new place, the picture reads the old one, which is gone.
    if (isMainThread()) {
        setFileUrl(path);
        return;
    }
    runOnMain([document = QPointer<ProjectDocument>(this), path] {
        if (!document)
            return;
        document->setFileUrl(path);
    });
}

void ProjectDocument::followPackageMoveNow()
{
    if (!m_isClosing && m_moveWatcher)
        m_moveWatcher->readEvents();
}

void ProjectDocument::showReportRange()
{
    const auto& start = timelineReportStartTime();
    const auto& end = timelineReportEndTime();
    if (start && end) {
        m_timeline->setDynamicStartTime(std::min(*start, *end));
        m_timeline->setDynamicEndTime(std::max(*start, *end));
    } else {
        m_timeline->setDynamicStartTime(start);
        m_timeline->setDynamicEndTime(end);
    }
    // Recomputing the report shown beside the timeline is the report pane's, which this window does not have.
}
