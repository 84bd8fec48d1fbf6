#pragma once

#include "widgets/QorlViewController.h"

#include "project/MultiProjectReportDocument.h"

#include <QPointer>

#include <memory>

class MultiProject;
class MultiProjectReportDocument;
class MultiProjectReportsMainViewController;
class MultiProjectReportsMenuViewController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The inspector of a multi-project report: for the project selected in the list, where its package lies, which
// of its timelines counts, whether it takes part, and its own values for the shown report's variables. Every edit
// marks the document edited and computes the shown report again. Main thread only.
class MultiProjectReportsInspectorViewController : public QorlViewController {
    Q_OBJECT
public:
    static constexpr int variableNameColumn = 0;
    static constexpr int variableReplacementColumn = 1;

    explicit MultiProjectReportsInspectorViewController(QWidget* parent = nullptr);
    ~MultiProjectReportsInspectorViewController() override;

    void setDocument(MultiProjectReportDocument* document) { m_document = document; }
    void setMainViewController(MultiProjectReportsMainViewController* main) { m_main = main; }
    void setMenuViewController(MultiProjectReportsMenuViewController* menu) { m_menu = menu; }

    // Shows the project, or nothing (every control off).
    void showProject(const std::shared_ptr<MultiProject>& project);
    std::shared_ptr<MultiProject> currentMultiProject() const { return m_currentMultiProject.lock(); }

    // The package now lies at `path`: it is read again there, keeping its values.
    void changeLocation(const QString& path);
    // The timeline of that pop-up entry becomes current.
    void activateTimeline(int index);
    // The check box's state: on takes part, off or mixed does not.
    void useThisProject();
    // The project's value for the variable of that table row; an empty one removes it.
    void setReplacement(int row, const QString& value);

    QLineEdit* projectLocation() const { return m_projectLocation; }
    QComboBox* activateTimelineButton() const { return m_activateTimeline; }
    QCheckBox* useThisProjectButton() const { return m_useThisProject; }
    QTableWidget* variablesTableView() const { return m_variablesTableView; }
    QLabel* projectWarning() const { return m_projectWarning; }

private:
    void reloadVariables();
    void reloadSelectedReport();
    void chooseLocation();

    QPointer<MultiProjectReportDocument> m_document;
    QPointer<MultiProjectReportsMainViewController> m_main;
    QPointer<MultiProjectReportsMenuViewController> m_menu;
    std::weak_ptr<MultiProject> m_currentMultiProject;
    QLineEdit* m_projectLocation = nullptr;
    QPushButton* m_chooseLocation = nullptr;
    QComboBox* m_activateTimeline = nullptr;
    QCheckBox* m_useThisProject = nullptr;
    QTableWidget* m_variablesTableView = nullptr;
    QLabel* m_projectWarning = nullptr;
    bool m_filling = false;
};
