#pragma once

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class SearchReplace;

// What every search-and-replace panel shares: the query and replacement fields, the shared options (ignore case,
// whole text), a grid for the panel's own check boxes, the state line and the Reset, Find and Replace buttons. The
// search lives in the model's engine, so a panel opened later shows the same state. Find, Return in the query
// field and Replace apply the check boxes to the engine and store them in the settings first. Main thread only.
class SearchReplacePanel : public QWidget {
    Q_OBJECT
public:
    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QLabel* resultLabel() const { return m_resultLabel; }
    QCheckBox* ignoreCase() const { return m_ignoreCase; }
    QCheckBox* fullWordMatch() const { return m_fullWordMatch; }

    void find();
    void replace();
    void reset();

signals:
    // The search started or ended: the owner tints its search button.
    void searchStateChanged();

protected:
    // `context` is the translator comment of the panel's texts.
    SearchReplacePanel(const char* context, QWidget* parent);

    // The engine the panel works on; none: the buttons do nothing.
    virtual SearchReplace* engine() const = 0;
    // The panel's own check boxes into the engine and the settings.
    virtual void applyOwnOptions() = 0;
    // The engine's replace over the panel's model (the questions are modal: the panel may be gone afterwards).
    virtual void runReplace(const QString& query, const QString& replacement) = 0;

    // A check box of the options grid at `row` and `column` (column 0 holds the shared options, rows 0 and 1).
    QCheckBox* addOption(const char* name, const char* title, bool on, int row, int column);
    // Fills the fields and shared boxes from the engine; the subclass's constructor calls it last.
    void showEngine();
    void showState();
    QString text(const char* key) const;

private:
    void applyOptions();

    const char* m_context;
    QGridLayout* m_options = nullptr;
    QLabel* m_resultLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_fullWordMatch = nullptr;
};
