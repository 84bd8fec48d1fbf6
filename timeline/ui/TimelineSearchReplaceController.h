#pragma once

#include "widgets/SearchReplacePanel.h"

#include <QColor>
#include <QIcon>
#include <QPointer>

class ProjectDocument;
class TimelineSearchReplace;

// The small panel in which the analyst searches the project's current timeline and replaces text in it: the shared
// panel with the timeline's own parts to search. The search itself lives in the timeline, so it goes on after the
// panel closes and a panel opened later shows it. Main thread only.
class TimelineSearchReplaceController : public SearchReplacePanel {
    Q_OBJECT
public:
    explicit TimelineSearchReplaceController(ProjectDocument* document, QWidget* parent = nullptr);

    // The search button's picture: a magnifying glass, orange while a search is active.
    static QIcon searchIcon(bool searching, const QColor& plain);

    QCheckBox* onlyInSelection() const { return m_onlyInSelection; }
    QCheckBox* searchRows() const { return m_searchRows; }
    QCheckBox* searchComments() const { return m_searchComments; }
    QCheckBox* searchEvents() const { return m_searchEvents; }
    QCheckBox* searchTimedEvents() const { return m_searchTimedEvents; }
    QCheckBox* searchGlobalMarkers() const { return m_searchGlobalMarkers; }

protected:
    SearchReplace* engine() const override;
    void applyOwnOptions() override;
    void runReplace(const QString& query, const QString& replacement) override;

private:
    TimelineSearchReplace* searchReplace() const;

    QPointer<ProjectDocument> m_document;
    QCheckBox* m_onlyInSelection = nullptr;
    QCheckBox* m_searchRows = nullptr;
    QCheckBox* m_searchComments = nullptr;
    QCheckBox* m_searchEvents = nullptr;
    QCheckBox* m_searchTimedEvents = nullptr;
    QCheckBox* m_searchGlobalMarkers = nullptr;
};
