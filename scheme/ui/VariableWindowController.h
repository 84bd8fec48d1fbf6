#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class HighlightschemeDocument;
class Highlightscheme;
class Report;
class ReportDocument;
class QPushButton;
class QTableView;
class VariableTableModel;

// The variables window of one scheme document: its board's name, colour and calculation variables in one table,
// each added, edited (double click or Edit) and removed (Remove, Delete or Backspace) here. Removing a variable
// takes its "[name]" out of every button and state name as one undoable step, after asking when calculation
// variables use it (they go with it). The table follows every change of the board. Window-modal on the editor
// window; the document closes it when it closes. Main thread only.
//
// Of a report document it lists the report's variables in their order: they are added (by name, without value)
// and removed here, without undo; colour and calculation variables and editing are not offered.
class VariableWindowController : public QDialog {
    Q_OBJECT
public:
    VariableWindowController(HighlightschemeDocument& document, QWidget* parent);
    VariableWindowController(ReportDocument& document, QWidget* parent);
    ~VariableWindowController() override;

    // Makes the scheme and report documents' variablesShow open this window. Safe to call repeatedly.
    static void install();

    void reload();

    // The actions of the buttons; each sheet or question is window-modal on this window.
    void addVariableButton();
    void addColorVariableButton();
    void addCalculationVariable();
    // Edits the selected row: a name variable is renamed, a colour or calculation variable opens its sheet.
    void changeVariable();
    void removeSelectedVariables();

    // The step of addVariableButton after its question: false, after an alert, when the name is refused.
    bool addVariable(const QString& name);
    // The step of renaming after its question.
    bool renameVariable(const QString& oldName, const QString& newName);

    QTableView* variableTableView() const { return m_table; }
    VariableTableModel* model() const { return m_model; }
    QPushButton* colorVariableButton() const { return m_colorButton; }
    QPushButton* calculationVariableButton() const { return m_calculationButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VariableWindowController(HighlightschemeDocument* scheme, ReportDocument* report, QWidget* parent);
    std::shared_ptr<Highlightscheme> scheme() const;
    std::shared_ptr<Report> report() const;
    void observe();
    bool addReportVariable(Report& report, const QString& name);
    std::vector<int> selectedRows() const;

    QPointer<HighlightschemeDocument> m_document;
    QPointer<ReportDocument> m_reportDocument;
    std::weak_ptr<Highlightscheme> m_observed;
    int m_observerToken = 0;
    std::weak_ptr<Report> m_observedReport;
    int m_reportObserverToken = 0;
    QTableView* m_table = nullptr;
    VariableTableModel* m_model = nullptr;
    QPushButton* m_colorButton = nullptr;
    QPushButton* m_calculationButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};
