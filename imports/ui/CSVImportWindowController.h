#pragma once

#include "imports/CSVTimelineImport.h"
#include "widgets/SkinnedWindowController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ColorWell;
class ProjectDocument;
class QComboBox;
class QLabel;
class QPushButton;

// The content of the CSV import window: one pop-up per part of a highlight (row name, start, end or duration,
// colour of a new row, comment, events) listing the file's headers, the mapping applied to the first data line,
// and Import and Cancel.
class CSVImportViewController : public QWidget {
    Q_OBJECT
public:
    // The tag of the "None" item: no column chosen.
    static constexpr int noneTag = 999;

    explicit CSVImportViewController(QWidget* parent = nullptr);

    // Fills the pop-ups from the headers of `csv` and evaluates the first data line.
    void load(const CSV& csv);
    CSVColumnMapping mapping() const;
    // The first data line under the current mapping, shown in the example fields; none without a data line.
    std::optional<CSVMappedLine> evaluateFirstRow();
    bool validates() const { return m_validates; }

    QComboBox* name = nullptr;
    QComboBox* startTime = nullptr;
    QComboBox* endTime = nullptr;
    QComboBox* duration = nullptr;
    QComboBox* colour = nullptr;
    QComboBox* comments = nullptr;
    QComboBox* events = nullptr;
    QLabel* exampleName = nullptr;
    QLabel* exampleStartTime = nullptr;
    QLabel* exampleEndTime = nullptr;
    QLabel* exampleDuration = nullptr;
    ColorWell* exampleColour = nullptr;
    QLabel* exampleComment = nullptr;
    QLabel* exampleEvents = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    std::optional<qsizetype> chosenColumn(const QComboBox* popUp) const;

    const CSV* m_csv = nullptr;
    bool m_validates = false;
};

// The window of one CSV timeline import into a project; the project keeps at most one open (its child).
class CSVImportWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    CSVImportWindowController(ProjectDocument& project, std::shared_ptr<CSV> csv);

    // Closes the window the project still has open, then shows a new one for `csv`.
    static CSVImportWindowController* show(ProjectDocument& project, std::shared_ptr<CSV> csv);

    CSVImportViewController* viewController() const { return m_view; }
    // The Import button: refuses a first line without a name, start and end; else asks Replace, Append, New
    // timeline or Cancel and imports.
    void runImport();
    // Lets go of the project and the file and closes the window.
    void close();

private:
    void importInto(ProjectDocument& project);

    QPointer<ProjectDocument> m_project;
    std::shared_ptr<CSV> m_csv;
    CSVImportViewController* m_view = nullptr;
};
