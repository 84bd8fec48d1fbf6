/*
 * Shows and edits one project of a multi-project report: its location, timeline, whether it is
 * used, and the replacements for the report's variables. showProject fills the controls and ends
 * in reloadVariables, which pairs the variables of the report on the main controller's canvas with
 * the project's values. Each edit goes the other way: it changes the project first, then tells the
 * document through projectSettingsChanged, and some refresh the menu as well. m_filling separates
 * the panel's own writing into the table from the user's typing.
 */
#include "reports/ui/MultiProjectReportsInspectorViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/MultiProject.h"
#include "reports/Report.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/MultiProjectReportsMenuViewController.h"
#include "reports/ui/ReportAnalyserView.h"
#include "scheme/HighlightVariable.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

MultiProjectReportsInspectorViewController::MultiProjectReportsInspectorViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("MultiProjectReportsInspectorViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    auto* location = new QHBoxLayout;
    m_projectWarning = new QLabel(this);
    m_projectWarning->setObjectName(QStringLiteral("projectWarning"));
    m_projectWarning->setPixmap(
        QPixmap::fromImage(tinted(bundledSymbolImage(QStringLiteral("exclamationmark.triangle.fill"), 16), Qt::red)));
    m_projectWarning->setToolTip(localized("The project could not be found.", "multi project report inspector"));
    location->addWidget(m_projectWarning);
    m_projectLocation = new QLineEdit(this);
    m_projectLocation->setObjectName(QStringLiteral("projectLocation"));
    m_projectLocation->setReadOnly(true);
    location->addWidget(m_projectLocation, 1);
    m_chooseLocation = new QPushButton(localized("Choose…", "multi project report inspector"), this);
    m_chooseLocation->setObjectName(QStringLiteral("chooseProjectLocation"));
    connect(m_chooseLocation, &QPushButton::clicked, this, [this] { chooseLocation(); });
    location->addWidget(m_chooseLocation);
    form->addRow(localized("Location", "multi project report inspector"), location);

    m_activateTimeline = new QComboBox(this);
    m_activateTimeline->setObjectName(QStringLiteral("activateTimeline"));
    // Emitted only for a choice by the user, so selecting the current timeline in showProject does
    // not load it again.
    connect(m_activateTimeline, &QComboBox::activated, this, [this](int index) { activateTimeline(index); });
    form->addRow(localized("Timeline", "multi project report inspector"), m_activateTimeline);

    m_useThisProject = new QCheckBox(localized("Use this project", "multi project report inspector"), this);
    m_useThisProject->setObjectName(QStringLiteral("useThisProject"));
    // As with the timelines, setting the check state in code does not emit this signal.
    connect(m_useThisProject, &QCheckBox::clicked, this, [this] { useThisProject(); });
    form->addRow(QString(), m_useThisProject);
    layout->addLayout(form);

    m_variablesTableView = new QTableWidget(0, 2, this);
    m_variablesTableView->setObjectName(QStringLiteral("variablesTableView"));
    m_variablesTableView->setHorizontalHeaderLabels({ localized("Variable", "multi project report inspector"),
        localized("Replacement", "multi project report inspector") });
    // The titles are localized, so each header item also carries an identifier that stays the same
    // in every language.
    m_variablesTableView->horizontalHeaderItem(variableNameColumn)
        ->setData(Qt::UserRole, QStringLiteral("MultiProjectVariableName"));
    m_variablesTableView->horizontalHeaderItem(variableReplacementColumn)
        ->setData(Qt::UserRole, QStringLiteral("MultiProjectVariableReplacement"));
    m_variablesTableView->horizontalHeader()->setStretchLastSection(true);
    m_variablesTableView->verticalHeader()->hide();
    // Emitted for items put in by code too; without the m_filling check, filling the table would
    // write every value back to the project.
    connect(m_variablesTableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == variableReplacementColumn)
            setReplacement(item->row(), item->text());
    });
    layout->addWidget(m_variablesTableView, 1);
    // Without a project the panel begins empty and disabled.
    showProject(nullptr);
}

MultiProjectReportsInspectorViewController::~MultiProjectReportsInspectorViewController() = default;

void MultiProjectReportsInspectorViewController::showProject(const std::shared_ptr<MultiProject>& project)
{
    m_currentMultiProject = project;
    m_filling = true;
    QStringList timelines;
    QString location;
    // Stays true without a project, so that an empty panel shows no warning.
    bool found = true;
    if (project) {
        if (const auto* loaded = project->document())
            timelines = loaded->timelineFiles();
        // The project must exist and its document must be loaded. If either is missing, the
        // location stays empty and the warning shows.
        found = project->projectExists() && project->document();
        if (found)
            location = project->url();
    }
    // Shown again at every load of the report's projects: only what changed is set, as a control set again lays
    // the panel out anew and with it the window around it.
    QStringList listed;
    for (int index = 0; index < m_activateTimeline->count(); ++index)
        listed << m_activateTimeline->itemText(index);
    if (listed != timelines) {
        m_activateTimeline->clear();
        m_activateTimeline->addItems(timelines);
    }
    // Looked up after the list is filled, because adding items to an empty box selects the first
    // one. A timeline that is not listed gives -1, which leaves the box without a selection.
    const int current = project ? timelines.indexOf(project->currentTimeline()) : -1;
    if (m_activateTimeline->currentIndex() != current)
        m_activateTimeline->setCurrentIndex(current);
    const Qt::CheckState checked = project && project->isEnabled() ? Qt::Checked : Qt::Unchecked;
    if (m_useThisProject->checkState() != checked)
        m_useThisProject->setCheckState(checked);
    // Has to come before reloadVariables, which fills the table only while it is enabled.
    for (QWidget* control : std::initializer_list<QWidget*> { m_useThisProject, m_activateTimeline,
             m_variablesTableView, m_projectLocation, m_chooseLocation })
        control->setEnabled(bool(project));
    if (m_projectLocation->text() != location)
        m_projectLocation->setText(location);
    m_projectWarning->setVisible(!found);
    m_filling = false;
    reloadVariables();
}

// A row's number is the variable's index in the report, which setReplacement uses to find the
// variable again. The rows therefore have to be reloaded when the canvas shows another report.
void MultiProjectReportsInspectorViewController::reloadVariables()
{
    m_filling = true;
    // Emptied first, so that without a project or a report no rows of the former one remain.
    m_variablesTableView->setRowCount(0);
    const auto project = currentMultiProject();
    ReportAnalyserView* canvas = m_main ? m_main->reportView() : nullptr;
    const auto report = canvas ? canvas->report() : nullptr;
    if (project && report && m_variablesTableView->isEnabled()) {
        const auto values = project->variables();
        const auto& variables = report->variables();
        m_variablesTableView->setRowCount(int(variables.size()));
        for (int row = 0; row < int(variables.size()); ++row) {
            auto* name = new QTableWidgetItem(variables[row]->name());
            // Leaves out the editable flag: names come from the report, and only the replacements
            // can be typed.
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_variablesTableView->setItem(row, variableNameColumn, name);
            // A variable for which the project has no value gets an empty cell.
            m_variablesTableView->setItem(
                row, variableReplacementColumn, new QTableWidgetItem(values.value(variables[row]->name())));
        }
    }
    m_filling = false;
}

void MultiProjectReportsInspectorViewController::reloadSelectedReport()
{
    if (m_main)
        m_main->reloadSelectedReport();
}

void MultiProjectReportsInspectorViewController::chooseLocation()
{
    const auto project = currentMultiProject();
    if (!project)
        return;
    auto* dialog = new QFileDialog(window(), localized("Choose the project file.", "multi project report inspector"));
    dialog->setObjectName(QStringLiteral("projectLocationPanel"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A project is picked as a directory, so the panel offers directories instead of single files.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PanelFolder::follow(
        dialog, QString::fromLatin1(PanelFolderKeys::documents), QFileInfo(project->url()).absolutePath());
    QPointer<MultiProjectReportsInspectorViewController> self(this);
    connect(dialog, &QFileDialog::accepted, this, [self, dialog] {
        const QStringList chosen = dialog->selectedFiles();
        // Brings the path into one form: "/a/b/../p/" becomes "/a/p".
        if (self && !chosen.isEmpty())
            self->changeLocation(QDir::cleanPath(chosen.front()));
    });
    dialog->open();
}

// The order matters: the loading state is shown before the work starts, the new location is set
// before reload reads it, and the document hears of the change last. An empty path or no current
// project changes nothing.
void MultiProjectReportsInspectorViewController::changeLocation(const QString& path)
{
    const auto project = currentMultiProject();
    if (!project || path.isEmpty())
        return;
    if (m_main)
        m_main->showLoading();
    project->setUrl(path);
    project->reload(false);
    if (m_document)
        m_document->projectSettingsChanged();
}

// The result comes through a callback. On failure an alert is shown and neither the document nor
// the menu is told; on success both are, so that they take up the new timeline.
void MultiProjectReportsInspectorViewController::activateTimeline(int index)
{
    const auto project = currentMultiProject();
    const QString title = m_activateTimeline->itemText(index);
    if (!project || index < 0 || title.isEmpty())
        return;
    // The panel may have gone by the time the timeline has loaded, so the callbacks hold a
    // QPointer and not `this`.
    QPointer<MultiProjectReportsInspectorViewController> self(this);
    project->setCurrentTimeline(title, [self](bool ok) {
        if (!ok) {
            Functions::runModalAlert(
                localized("Unable to load the timeline.", "Loading of the timeline was not possible"),
                { localized("Ok", "default ok button") }, AlertStyle::warning);
            return;
        }
        // Waits for the next pass of the event loop, so the document and the menu react after
        // setCurrentTimeline's callback has returned and not from inside it.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            if (self->m_document)
                self->m_document->projectSettingsChanged();
            if (self->m_menu)
                self->m_menu->reloadData();
        });
    });
}

void MultiProjectReportsInspectorViewController::useThisProject()
{
    const auto project = currentMultiProject();
    if (!project)
        return;
    // By the time clicked arrives the box already has its new state, so that state is passed on as
    // it is.
    project->setEnabled(m_useThisProject->checkState() == Qt::Checked);
    if (m_document)
        m_document->projectSettingsChanged();
    // Comes after setEnabled so that the project's entry is reloaded with the new state.
    if (m_menu)
        m_menu->reloadItem(project.get());
}

// The canvas is asked for its report again at each edit, and the row is checked against that
// report's variables, as the report may have been replaced since the table was filled.
void MultiProjectReportsInspectorViewController::setReplacement(int row, const QString& value)
{
    const auto project = currentMultiProject();
    ReportAnalyserView* canvas = m_main ? m_main->reportView() : nullptr;
    const auto report = canvas ? canvas->report() : nullptr;
    if (!project || !report || row < 0 || row >= int(report->variables().size()))
        return;
    // Only when the project reports true does the document hear of it, so an edit that was not
    // taken causes no further work.
    if (!project->setReplacementValue(report->variables()[row]->name(), value))
        return;
    if (m_document)
        m_document->projectSettingsChanged();
}
