/*
 * Lets the user match the columns of a CSV file to the parts of a timeline highlight, previews the
 * match on the first data line and imports the lines into the project's timeline. load() fills the
 * pop-ups and preselects columns by header; from then on a choice by the user runs
 * evaluateFirstRow(), which refreshes the example fields and m_validates. The mapping is not
 * stored: mapping() reads it from the pop-ups, so preview and import follow the same choice.
 * runImport() checks, asks where the lines should go and hands over to importInto(). The view
 * holds a bare pointer to the CSV, which the window controller's shared pointer keeps alive.
 */
#include "imports/ui/CSVImportWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "project/TimelineImports.h"
#include "services/CSV.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "widgets/ColorWell.h"
#include "widgets/HelpButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands in an example field when the part has no column chosen or the first line gives nothing
// for it.
QString csvNoValue()
{
    return localized("NO VALUE", "CSV import no value found in CSV file for this item!");
}

// Marks a time that should follow from the chosen end or duration but could not be worked out, as
// opposed to one that was not given.
QString csvUnknown()
{
    return localized("UNKNOWN", "CSV import unknown value found in CSV file for this item!");
}

// Seconds in their shortest form that reads back the same, with a point (83 shows as 83.0).
QString csvSecondsText(double seconds)
{
    return CSV::valueText(seconds);
}

} // namespace

CSVImportViewController::CSVImportViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CSVImportViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);
    // Builds one form row. The pop-up and label come in as references to pointers, so the call
    // itself fills the view's members; the returned line lets the caller add a widget of its own.
    const auto addPart = [this, form](QComboBox*& popUp, const char* popUpName, QLabel*& example,
                             const char* exampleName, const QString& title) {
        popUp = new QComboBox(this);
        popUp->setObjectName(QString::fromLatin1(popUpName));
        popUp->setMinimumWidth(180);
        auto* line = new QHBoxLayout();
        line->addWidget(popUp);
        // The colour row passes no label name: its label pointer stays null and a colour well
        // takes the label's place.
        if (exampleName) {
            example = new QLabel(this);
            example->setObjectName(QString::fromLatin1(exampleName));
            example->setMinimumWidth(200);
            line->addWidget(example, 1);
        }
        form->addRow(title, line);
        return line;
    };
    addPart(name, "name", exampleName, "exampleName", localized("Row name", "CSV import label"));
    addPart(startTime, "startTime", exampleStartTime, "exampleStartTime", localized("Start time", "CSV import label"));
    addPart(endTime, "endTime", exampleEndTime, "exampleEndTime", localized("End time", "CSV import label"));
    addPart(duration, "duration", exampleDuration, "exampleDuration", localized("Duration", "CSV import label"));
    QLabel* none = nullptr;
    QHBoxLayout* colourLine
        = addPart(colour, "colour", none, nullptr, localized("Colour of a new row", "CSV import label"));
    exampleColour = new ColorWell(Qt::gray, this);
    exampleColour->setObjectName(QStringLiteral("exampleColour"));
    // The well only shows the colour read from the file; the user cannot change it here.
    exampleColour->setEnabled(false);
    exampleColour->setFixedSize(40, 22);
    colourLine->addWidget(exampleColour);
    colourLine->addStretch(1);
    addPart(comments, "comments", exampleComment, "exampleComment", localized("Comment", "CSV import label"));
    addPart(
        events, "events", exampleEvents, "exampleEvents", localized("Events (comma-separated)", "CSV import label"));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelButton = new QPushButton(localized("Cancel", "CSV import button"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    importButton = new QPushButton(localized("Import", "CSV import button"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(importButton);
    layout->addLayout(buttons);

    // activated fires for a choice by the user, not for setCurrentIndex(), so load() can set the
    // pop-ups without evaluating after each one. End time and duration are left out because they
    // have handlers of their own below.
    for (QComboBox* popUp : { name, startTime, colour, comments, events })
        connect(popUp, &QComboBox::activated, this, [this] { evaluateFirstRow(); });
    // An end and a duration exclude each other.
    connect(endTime, &QComboBox::activated, this, [this] {
        // Index 0 is the "None" item. Setting it from code does not fire activated, so the two
        // handlers cannot set each other off.
        duration->setCurrentIndex(0);
        evaluateFirstRow();
    });
    connect(duration, &QComboBox::activated, this, [this] {
        endTime->setCurrentIndex(0);
        evaluateFirstRow();
    });
}

// Keeps the address of `csv`, not a copy, so the caller must keep the file alive as long as the
// view may evaluate or map. May be called again: each pop-up is cleared first.
void CSVImportViewController::load(const CSV& csv)
{
    m_csv = &csv;
    for (QComboBox* popUp : { name, startTime, endTime, duration, colour, comments, events }) {
        popUp->clear();
        // Row name and start time are required, so they offer no "None" and start on the first
        // header.
        if (popUp != name && popUp != startTime)
            popUp->addItem(localized("None", "menu item import do not use!"), noneTag);
        for (const QString& header : csv.headers)
            popUp->addItem(header);
        popUp->setCurrentIndex(0);
    }
    // A column whose header names a part starts chosen; the rest start as they are listed.
    const CSVColumnMapping named = CSVTimelineImport::columnsByHeader(csv);
    // Turns a column number into a pop-up index. Where "None" is listed first, the headers sit one
    // place lower: column 2 is index 2 in the name pop-up but index 3 in the end time pop-up.
    const auto choose = [](QComboBox* popUp, const std::optional<qsizetype>& column, bool listsNone) {
        if (column)
            popUp->setCurrentIndex(static_cast<int>(*column) + (listsNone ? 1 : 0));
    };
    choose(name, named.name, false);
    choose(startTime, named.start, false);
    choose(endTime, named.end, true);
    choose(duration, named.duration, true);
    choose(colour, named.colour, true);
    choose(comments, named.comment, true);
    choose(events, named.events, true);
    evaluateFirstRow();
}

// Gives the column behind a pop-up's current item, looked up by the header's text. Header items
// carry no data, which reads as 0, so noneTag marks the "None" item alone; a pop-up without items
// has index -1 and gives no column either.
std::optional<qsizetype> CSVImportViewController::chosenColumn(const QComboBox* popUp) const
{
    if (!m_csv || popUp->currentIndex() < 0 || popUp->currentData().toInt() == noneTag)
        return std::nullopt;
    return CSVTimelineImport::column(*m_csv, popUp->currentText());
}

CSVColumnMapping CSVImportViewController::mapping() const
{
    CSVColumnMapping mapping;
    mapping.name = chosenColumn(name);
    mapping.start = chosenColumn(startTime);
    // The end wins if both pop-ups have a column, which preselection by header does not rule out;
    // the mapping thus never holds an end and a duration together.
    if (endTime->currentData().toInt() != noneTag)
        mapping.end = chosenColumn(endTime);
    else
        mapping.duration = chosenColumn(duration);
    mapping.colour = chosenColumn(colour);
    mapping.comment = chosenColumn(comments);
    mapping.events = chosenColumn(events);
    return mapping;
}

std::optional<CSVMappedLine> CSVImportViewController::evaluateFirstRow()
{
    // Without a data line nothing can be checked, so runImport() will refuse the file.
    if (!m_csv || m_csv->data.isEmpty()) {
        m_validates = false;
        return std::nullopt;
    }
    const CSVColumnMapping columns = mapping();
    const CSVMappedLine line = CSVTimelineImport::evaluate(m_csv->data.front(), columns);
    m_validates = line.validates;
    exampleName->setText(line.name.value_or(csvNoValue()));
    exampleStartTime->setText(line.start ? csvSecondsText(*line.start) : csvNoValue());
    // The same precedence as in mapping(): a chosen duration counts only while no end is chosen.
    const bool endChosen = endTime->currentData().toInt() != noneTag;
    const bool durationChosen = !endChosen && duration->currentData().toInt() != noneTag;
    if (endChosen) {
        exampleEndTime->setText(line.end ? csvSecondsText(*line.end) : csvNoValue());
        // With an end chosen the duration is the derived value. No end in the line leaves both
        // fields at NO VALUE; an end without a resulting duration shows UNKNOWN. The branch below
        // does the same with the roles exchanged.
        exampleDuration->setText(!line.end ? csvNoValue()
                : line.duration            ? csvSecondsText(*line.duration)
                                           : csvUnknown());
    } else if (durationChosen) {
        exampleDuration->setText(line.duration ? csvSecondsText(*line.duration) : csvNoValue());
        exampleEndTime->setText(!line.duration ? csvNoValue() : line.end ? csvSecondsText(*line.end) : csvUnknown());
    } else {
        exampleEndTime->setText(csvNoValue());
        exampleDuration->setText(csvNoValue());
    }
    // Without a colour the well is hidden, since any colour it showed would look like one read
    // from the file.
    exampleColour->setVisible(line.colour.has_value());
    if (line.colour)
        exampleColour->setColor(*line.colour);
    exampleComment->setText(line.comment.value_or(csvNoValue()));
    exampleEvents->setText(line.events.value_or(csvNoValue()));
    return line;
}

// Needs a non-null `csv`. Loading comes last, when the view exists and m_csv owns the file the
// view will point to.
CSVImportWindowController::CSVImportWindowController(ProjectDocument& project, std::shared_ptr<CSV> csv)
    : SkinnedWindowController(QStringLiteral("CSVImportWindow"), &project)
    , m_project(&project)
    , m_csv(std::move(csv))
{
    auto* window = new QWidget(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("CSVImportWindow"));
    window->setWindowTitle(localized("Import CSV timeline", "CSV import window title"));
    auto* layout = new QVBoxLayout(window);
    m_view = new CSVImportViewController(window);
    layout->addWidget(m_view);
    connect(m_view->importButton, &QPushButton::clicked, this, &CSVImportWindowController::runImport);
    connect(m_view->cancelButton, &QPushButton::clicked, this, &CSVImportWindowController::close);
    setWindow(window);
    // The local variable hides the member function of the same name, hence this->; setWindow()
    // must have run before.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Import a timeline"));
    m_view->load(*m_csv);
}

CSVImportWindowController* CSVImportWindowController::show(ProjectDocument& project, std::shared_ptr<CSV> csv)
{
    // findChildren() returns a list of its own, so close() may take a controller away from the
    // project during the loop.
    for (auto* open : project.findChildren<CSVImportWindowController*>(Qt::FindDirectChildrenOnly))
        open->close();
    auto* controller = new CSVImportWindowController(project, std::move(csv));
    controller->showWindow();
    return controller;
}

void CSVImportWindowController::runImport()
{
    // Evaluates afresh so that the check below judges the pop-ups as they stand now. Only the
    // first data line is tested here; later lines that do not fit are reported by importInto().
    m_view->evaluateFirstRow();
    if (!m_view->validates()) {
        Functions::runModalAlert(localized("The CSV can not be validated for import as a timeline. Each line needs at "
                                           "least a name for the row and a start time and end time (or duration).",
                                     "error importing CSV"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return;
    }
    if (!m_project) {
        close();
        return;
    }
    const auto choice = TimelineImports::askImportChoice(*m_project,
        localized("Do you want to keep the current timeline and append, override the timeline with the CSV data or "
                  "create a new timeline from the CSV file?",
            "import CSV timeline"),
        "import CSV timeline", true, TimelineImports::Choice::append);
    // On Cancel the window stays open with its mapping, and the timeline is untouched.
    if (!choice)
        return;
    switch (*choice) {
    case TimelineImports::Choice::newTimeline: {
        // The callback may run after this window is gone, so it holds a guarded pointer. A window
        // already closed but not yet deleted still passes that guard; its cleared m_project then
        // keeps the import from running.
        QPointer<CSVImportWindowController> guarded(this);
        TimelineFiles::createTimeline(*m_project, [guarded](bool created) {
            if (!guarded)
                return;
            if (created && guarded->m_project)
                guarded->importInto(*guarded->m_project);
            // Closes whether or not a timeline was created.
            guarded->close();
        });
        return;
    }
    case TimelineImports::Choice::replace:
        // Emptying the timeline is all that sets replace apart; the import itself is the one
        // append uses.
        m_project->timeline()->removeAll();
        [[fallthrough]];
    default:
        importInto(*m_project);
        close();
    }
}

// Imports into the timeline the project has at this moment, which after "new timeline" must
// already be the new one. The view is refreshed and the issues check requested before the report,
// so the alert does not hold them up.
void CSVImportWindowController::importInto(ProjectDocument& project)
{
    const auto result = CSVTimelineImport::importRows(*project.timeline(), *m_csv, m_view->mapping());
    project.refreshTimeline(false);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::timelineNeedsIssuesCheck), project.timeline().get());
    QStringList report;
    if (!result.skippedLines.empty())
        report << CSVTimelineImport::skippedLinesMessage(result.skippedLines);
    if (!result.distantLines.empty())
        report << CSVTimelineImport::distantLinesMessage(result.distantLines);
    if (result.folded > 0)
        report << CSVTimelineImport::foldedLinesMessage(result.folded);
    // Lines left out make the report a warning; folded lines alone are only information. With
    // nothing to report no alert appears.
    const bool leftOut = !result.skippedLines.empty() || !result.distantLines.empty();
    if (!report.isEmpty())
        Functions::runModalAlert(report.join(QStringLiteral("\n\n")), { localized("Ok", "default ok button") },
            leftOut ? AlertStyle::warning : AlertStyle::informational);
}

// Clearing the project first tells a pending new-timeline callback that there is nothing left to
// import into.
void CSVImportWindowController::close()
{
    m_project.clear();
    closeWindow();
    // No longer the project's open import window.
    setParent(nullptr);
    // Deletion waits for the event loop, because close() is also called from runImport() and from
    // the click of a button inside the window, which are still running.
    deleteLater();
}
