#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class ReportDocument;
class ReportSearchReplace;

// The find and replace panel of the report designer. Its eight boxes choose the options of the report's search;
// Find (or Return in the query) applies them, stores them in the settings and searches, Replace replaces every
// match, Reset ends the search. The search lives in the report, so it goes on when the panel closes and a panel
// opened later shows it; only the replacement text is not kept. Main thread only.
class ReportSearchReplaceController : public QWidget {
    Q_OBJECT
public:
    explicit ReportSearchReplaceController(ReportDocument* document, QWidget* parent = nullptr);

    ReportDocument* document() const { return m_document.data(); }
    QLabel* resultLabel() const { return m_resultLabel; }
    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QCheckBox* ignoreCase() const { return m_ignoreCase; }
    QCheckBox* fullWordMatch() const { return m_fullWordMatch; }
    QCheckBox* onlyInSelection() const { return m_onlyInSelection; }
    QCheckBox* searchLabel() const { return m_searchLabel; }
    QCheckBox* searchImage() const { return m_searchImage; }
    QCheckBox* searchVPBlocks() const { return m_searchVPBlocks; }
    QCheckBox* searchVariables() const { return m_searchVariables; }
    QCheckBox* searchVariableCustomValues() const { return m_searchVariableCustomValues; }

    // The panel's buttons.
    void find();
    void replace();
    void reset();

signals:
    // The search started or ended: the window tints its search button.
    void searchStateChanged();

private:
    ReportSearchReplace* searchReplace() const;
    // Copies the boxes into the search and the settings, then searches for the query field's text.
    void applyOptions();
    void showState();

    QPointer<ReportDocument> m_document;
    QLabel* m_resultLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_fullWordMatch = nullptr;
    QCheckBox* m_onlyInSelection = nullptr;
    QCheckBox* m_searchLabel = nullptr;
    QCheckBox* m_searchImage = nullptr;
    QCheckBox* m_searchVPBlocks = nullptr;
    QCheckBox* m_searchVariables = nullptr;
    QCheckBox* m_searchVariableCustomValues = nullptr;
};
