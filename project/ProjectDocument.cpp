#include "project/ProjectDocument.h"

#include "app/NotificationName.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "remote/RemoteDispatch.h"
#include "timeline/Timeline.h"
#include "video/AngleLayouts.h"

#include <QPointer>

ProjectDocument::ProjectDocument(QObject* parent)
    : Document(parent)
    , m_uuid(QUuid::createUuid())
    , m_mode(static_cast<TimelineMode>(0)) // the highlight mode
    , m_remoteDispatch(RemoteDispatch::create())
    , m_angleLayouts(std::make_shared<AngleLayouts>())
{
    setFileType(QString::fromLatin1(typeName));
    m_timeline = Timeline::create(this);
}

ProjectDocument::~ProjectDocument() = default;

QString ProjectDocument::stillFramesFolder() const
{
    const QString package = fileUrl();
    return package.isEmpty() ? QString() : package + QStringLiteral("/stillFrames");
}

void ProjectDocument::setCurrentSubVideoAngleLayout(std::shared_ptr<AngleLayout> layout)
{
    if (layout && m_currentSubVideoAngleLayout && layout->uuid == m_currentSubVideoAngleLayout->uuid)
        return;
    m_currentSubVideoAngleLayout = std::move(layout);
}

void ProjectDocument::saveDocument()
{
    if (!fileUrl().isEmpty())
        save();
}

void ProjectDocument::refreshTimeline(bool redraw)
{
    runOnMain([document = QPointer<ProjectDocument>(this), redraw] {
        if (!document)
            return;
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::timelineChanged),
            document->m_timeline.get(), { { QStringLiteral("redraw"), redraw } });
    });
}

void ProjectDocument::applySorting()
{
    switch (m_sorting) {
    case TimelineSorting::manual:
        return;
    case TimelineSorting::nameAsc:
        m_timeline->sortRows(QStringLiteral("name"), true);
        break;
    case TimelineSorting::nameDesc:
        m_timeline->sortRows(QStringLiteral("name"), false);
        break;
    case TimelineSorting::colorAsc:
        m_timeline->sortRows(QStringLiteral("colour"), true);
        break;
    case TimelineSorting::colorDesc:
        m_timeline->sortRows(QStringLiteral("colour"), false);
        break;
    }
    refreshTimeline(false);
}
