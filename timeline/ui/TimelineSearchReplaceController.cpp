/*
 * Gives the shared search panel the options of the current timeline's search and hands changed
 * options and replace requests on to it. The search object is looked up through the document at
 * each use and never stored, so the panel works on whichever timeline the document holds at that
 * moment.
 */
#include "timeline/ui/TimelineSearchReplaceController.h"

#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"

#include <QCheckBox>
#include <QPainter>
#include <QPixmap>

QIcon TimelineSearchReplaceController::searchIcon(bool searching, const QColor& plain)
{
    QIcon icon;
    // Both sizes come from one drawing in 16 units. At 32 pixels the scale is 2, so the 8.5 wide
    // circle becomes 17 wide and the stroke grows with it.
    for (const int size : { 16, 32 }) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(searching ? QColor(255, 149, 0) : plain, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        // The circle's centre is at 6.25 and its radius is 4.25, so it crosses the diagonal near
        // 9.26. A handle starting at 9.6 still touches the 1.8 wide stroke.
        painter.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

TimelineSearchReplaceController::TimelineSearchReplaceController(ProjectDocument* document, QWidget* parent)
    : SearchReplacePanel("timeline search and replace panel", parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("TimelineSearchReplaceController"));
    // Null without a document or timeline, in which case each option is passed false as its state.
    const TimelineSearchReplace* search = searchReplace();
    m_onlyInSelection = addOption("onlyInSelection", "Only in selection", search && search->onlyInSelection(), 2, 0);
    m_searchRows = addOption("searchRows", "Row names", search && search->searchRows(), 0, 1);
    m_searchComments = addOption("searchComments", "Comments", search && search->searchComments(), 1, 1);
    m_searchEvents = addOption("searchEvents", "Events", search && search->searchEvents(), 2, 1);
    m_searchTimedEvents = addOption("searchTimedEvents", "Timed events", search && search->searchTimedEvents(), 3, 1);
    m_searchGlobalMarkers
        = addOption("searchGlobalMarkers", "Global markers", search && search->searchGlobalMarkers(), 4, 1);
    showEngine();
}

TimelineSearchReplace* TimelineSearchReplaceController::searchReplace() const
{
    // The QPointer turns null when the document is destroyed, so a panel that outlives it gets
    // null here and not a dangling pointer.
    if (!m_document || !m_document->timeline())
        return nullptr;
    return m_document->timeline()->searchReplace();
}

SearchReplace* TimelineSearchReplaceController::engine() const
{
    return searchReplace();
}

void TimelineSearchReplaceController::applyOwnOptions()
{
    TimelineSearchReplace* search = searchReplace();
    // All the boxes are written to the search together, whichever of them was changed.
    search->setOnlyInSelection(m_onlyInSelection->isChecked());
    Preferences::set(
        PreferenceIdentifier::SearchReplace::SearchReplaceOptionsOnlyInSelection, m_onlyInSelection->isChecked());
    // Each setter stores its option.
    search->setSearchRows(m_searchRows->isChecked());
    search->setSearchComments(m_searchComments->isChecked());
    search->setSearchEvents(m_searchEvents->isChecked());
    search->setSearchTimedEvents(m_searchTimedEvents->isChecked());
    search->setSearchGlobalMarkers(m_searchGlobalMarkers->isChecked());
}

void TimelineSearchReplaceController::runReplace(const QString& query, const QString& replacement)
{
    // Held here: the panel may close while the questions are up.
    const std::shared_ptr<Timeline> timeline = m_document->timeline();
    searchReplace()->replaceAll(query, replacement, timeline);
}
