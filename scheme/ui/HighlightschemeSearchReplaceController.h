#pragma once

#include <QPointer>
#include <QWidget>

class HighlightschemeDocument;
class HighlightschemeSearchReplace;
class QCheckBox;
class QLabel;
class QLineEdit;

// The search-and-replace panel of the scheme editor's search button. It moves the query, the options and the
// switches between its controls, the board's search and the settings; the search itself lives in the board, so a
// panel opened later shows the last query and state. Find dims the buttons that do not match; replace asks with
// the counts and changes the names as one undo step. Main thread only.
class HighlightschemeSearchReplaceController : public QWidget {
    Q_OBJECT
public:
    explicit HighlightschemeSearchReplaceController(HighlightschemeDocument* document, QWidget* parent = nullptr);

    HighlightschemeDocument* document() const { return m_document.data(); }
    QLabel* resultLabel() const { return m_resultLabel; }
    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QCheckBox* ignoreCase() const { return m_ignoreCase; }
    QCheckBox* fullWordMatch() const { return m_fullWordMatch; }
    QCheckBox* onlyInSelection() const { return m_onlyInSelection; }
    QCheckBox* searchHighlight() const { return m_searchHighlight; }
    QCheckBox* searchEvent() const { return m_searchEvent; }
    QCheckBox* searchTimedEvent() const { return m_searchTimedEvent; }
    QCheckBox* searchToggle() const { return m_searchToggle; }
    QCheckBox* searchVisual() const { return m_searchVisual; }
    QCheckBox* searchAutomation() const { return m_searchAutomation; }
    QCheckBox* searchVariables() const { return m_searchVariables; }

    void find();
    void replace();
    void reset();

signals:
    // The search started or ended: the window tints its search button.
    void searchStateChanged();

private:
    HighlightschemeSearchReplace* searchReplace() const;
    // Copies the check boxes into the search and the settings.
    void storeOptions();
    // Stores the options, then searches for the query field's text.
    void applyOptions();
    void showState();

    QPointer<HighlightschemeDocument> m_document;
    QLabel* m_resultLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_fullWordMatch = nullptr;
    QCheckBox* m_onlyInSelection = nullptr;
    QCheckBox* m_searchHighlight = nullptr;
    QCheckBox* m_searchEvent = nullptr;
    QCheckBox* m_searchTimedEvent = nullptr;
    QCheckBox* m_searchToggle = nullptr;
    QCheckBox* m_searchVisual = nullptr;
    QCheckBox* m_searchAutomation = nullptr;
    QCheckBox* m_searchVariables = nullptr;
};
