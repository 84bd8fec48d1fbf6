// The project as the hub of its window: the project mode, the creation date, the report range
// and the choice of angle layout. What needs the window's widgets is in project/ui/ProjectDocumentWindows.cpp.

#include "project/ProjectDocument.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/MainVideo.h"

#include <QFileInfo>
#include <QPointer>

namespace {

const QString creationDateKey = QStringLiteral("creationDate");

} // namespace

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
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid()) {
        m_creationDate = stored.toDateTime();
        return *m_creationDate;
    }
    if (!fileUrl().isEmpty()) {
        const QFileInfo package(fileUrl());
        QDateTime born = package.exists() ? package.birthTime() : QDateTime();
        if (born.isValid()) {
            storeCreationDate(born);
            m_creationDate = born;
            return born;
        }
    }
    m_creationDate = QDateTime::currentDateTime();
    return *m_creationDate;
}

void ProjectDocument::storeCreationDate(const QDateTime& date)
{
    changeSettings([&date](QVariantMap& settings) {
        const QVariant stored = settings.value(creationDateKey);
        if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid())
            return;
        settings.insert(creationDateKey, date);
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

void ProjectDocument::presentedItemDidMoveToUrl(const QString& path)
{
    runOnMain([document = QPointer<ProjectDocument>(this), path] {
        if (!document)
            return;
        document->setFileUrl(path);
    });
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
