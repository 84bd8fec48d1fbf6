#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class ProjectDocument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TimelineSearchReplace;

// The small panel in which the analyst searches the project's current timeline and replaces text in it. It edits
// the options of the timeline's search, starts and ends the search and starts a replace-all; the search itself
// lives in the timeline, so it goes on after the panel closes and a panel opened later shows it. The options it
// applies are stored in the settings. Main thread only.
class TimelineSearchReplaceController : public QWidget {
    Q_OBJECT
public:
    explicit TimelineSearchReplaceController(ProjectDocument* document, QWidget* parent = nullptr);

    // The search button's picture: a magnifying glass, orange while a search is active.
    static QIcon searchIcon(bool searching, const QColor& plain);

    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QLabel* resultLabel() const { return m_resultLabel; }
    QCheckBox* ignoreCase() const { return m_ignoreCase; }
    QCheckBox* fullWordMatch() const { return m_fullWordMatch; }
    QCheckBox* onlyInSelection() const { return m_onlyInSelection; }
    QCheckBox* searchRows() const { return m_searchRows; }
    QCheckBox* searchComments() const { return m_searchComments; }
    QCheckBox* searchEvents() const { return m_searchEvents; }
    QCheckBox* searchTimedEvents() const { return m_searchTimedEvents; }
    QCheckBox* searchGlobalMarkers() const { return m_searchGlobalMarkers; }

    // The panel's buttons.
    void find();
    void replace();
    void reset();

signals:
    // The search started or ended: the timeline pane tints its search button.
    void searchStateChanged();

private:
    TimelineSearchReplace* searchReplace() const;
    // Copies the check boxes into the search, stores them and searches for the query field's text.
    void applyOptions();
    void showState();

    QPointer<ProjectDocument> m_document;
    QLabel* m_resultLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_fullWordMatch = nullptr;
    QCheckBox* m_onlyInSelection = nullptr;
    QCheckBox* m_searchRows = nullptr;
    QCheckBox* m_searchComments = nullptr;
    QCheckBox* m_searchEvents = nullptr;
    QCheckBox* m_searchTimedEvents = nullptr;
    QCheckBox* m_searchGlobalMarkers = nullptr;
};
