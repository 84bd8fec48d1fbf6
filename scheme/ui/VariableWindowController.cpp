/*
 * Runs the window that lists, adds, edits and removes the variables of either a board or a report.
 * Exactly one of m_document and m_reportDocument is set at construction, and the methods branch on
 * what scheme() and report() return. reload() first moves the change observer to the document's
 * present board or report, then hands that object to the table model. Edits go to the board or
 * report itself; the table follows through the observer or an explicit model reload. Questions and
 * sheets that end later hold a QPointer to the window, since it may be gone by then.
 */
#include "scheme/ui/VariableWindowController.h"

#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeCalculationVariableWindowController.h"
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"
#include "scheme/ui/VariableTableModel.h"
#include "services/Functions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void variablesWindowWarn(const QString& message)
{
    // There is a single button, so the answer is not needed.
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
}

QString variablesWindowQuoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// Opens the sheet for one use; `ended` runs when it ends, with whether it was saved.
template <typename Sheet> void variablesWindowRunSheet(Sheet* sheet, std::function<void(bool saved)> ended)
{
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once closed, so a caller must not keep the pointer after this call.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Result 1 is QDialog::Accepted. The callback runs after a cancel too, then with false.
    QObject::connect(sheet, &QDialog::finished, sheet, [ended = std::move(ended)](int result) { ended(result == 1); });
    sheet->open();
}

} // namespace

// Both public constructors delegate to the private one and pass null for the other kind of
// document, which settles for the window's lifetime what it edits.
VariableWindowController::VariableWindowController(HighlightschemeDocument& document, QWidget* parent)
    : VariableWindowController(&document, nullptr, parent)
{
}

VariableWindowController::VariableWindowController(ReportDocument& document, QWidget* parent)
    : VariableWindowController(nullptr, &document, parent)
{
}

VariableWindowController::VariableWindowController(
    HighlightschemeDocument* scheme, ReportDocument* report, QWidget* parent)
    : QDialog(parent)
    , m_document(scheme)
    , m_reportDocument(report)
{
    setObjectName(QStringLiteral("VariableWindowController"));
    auto* layout = new QVBoxLayout(this);
    m_model = new VariableTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("variableTableView"));
    // Setting the model gives the view a new selection model, so this has to come before the
    // selectionChanged connection further down.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(VariableTableModel::nameColumn, 180);
    m_table->setColumnWidth(VariableTableModel::typeColumn, 150);
    // The clicked index is not passed on: changeVariable() works from the selection, and it
    // returns at once for a report.
    connect(m_table, &QTableView::doubleClicked, this, [this] { changeVariable(); });
    layout->addWidget(m_table);

    auto* row = new QHBoxLayout;
    const auto button = [this, row](const QString& title, const char* name, void (VariableWindowController::*action)()) {
        auto* item = new QPushButton(title, this);
        item->setObjectName(QLatin1String(name));
        // In a dialog, push buttons are auto-default, and Return could press one of these, adding
        // or removing a variable unasked.
        item->setAutoDefault(false);
        connect(item, &QPushButton::clicked, this, action);
        row->addWidget(item);
        return item;
    };
    button(localized("Add Variable…", "add variable buttons"), "addVariableButton",
        &VariableWindowController::addVariableButton);
    m_colorButton = button(localized("Add Colour Variable…", "add variable buttons"), "colorVariableButton",
        &VariableWindowController::addColorVariableButton);
    m_calculationButton = button(localized("Add Calculation Variable…", "add variable buttons"),
        "calculationVariableButton", &VariableWindowController::addCalculationVariable);
    m_editButton = button(localized("Edit…", "variables window"), "editVariableButton",
        &VariableWindowController::changeVariable);
    m_removeButton = button(localized("Remove", "variables window"), "removeVariableButton",
        &VariableWindowController::removeSelectedVariables);
    row->addStretch();
    auto* close = new QPushButton(localized("Close", "variables window"), this);
    close->setObjectName(QStringLiteral("cancel"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    layout->addLayout(row);
    // Editing needs a selection and a board, removing needs only a selection. With a report and
    // two rows selected, Remove is enabled and Edit stays disabled.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool any = !selectedRows().empty();
        // A report's variables are not edited here.
        m_editButton->setEnabled(any && !m_document.isNull());
        m_removeButton->setEnabled(any);
    });
    resize(620, 380);
    // Fills the table, sets the title and registers the first observer, so it needs the model, the
    // table and the buttons to exist.
    reload();
}

// The board or report can outlive the window, so the observer is taken off here. If the observed
// object is already gone, lock() gives null and there is nothing to remove.
VariableWindowController::~VariableWindowController()
{
    if (auto observed = m_observed.lock())
        observed->removeChangeCounterObserver(m_observerToken);
    if (auto observed = m_observedReport.lock())
        observed->removeChangeObserver(m_reportObserverToken);
}

namespace {

// Shows the variables window for a document, reusing the one passed as existing if it is of this
// class. Null or another type makes a new one, with the constructor chosen by Owner. The window is
// returned so that the next call can pass it back.
template <typename Owner> QObject* variablesWindowPresent(Owner& document, QObject* existing, QWidget* window)
{
    auto* controller = qobject_cast<VariableWindowController*>(existing);
    if (!controller) {
        // A new window is parented to the top-level window around the given widget, or to the
        // active window if none was given.
        QWidget* parent = window ? window->window() : QApplication::activeWindow();
        controller = new VariableWindowController(document, parent);
        controller->setWindowModality(Qt::WindowModal);
    }
    // A reused window may have been hidden while its document took on another board or report, so
    // it is reloaded before it is shown.
    controller->reload();
    controller->show();
    controller->raise();
    controller->activateWindow();
    return controller;
}

} // namespace

// Registers one presenter for each document type; both are instances of the same template.
void VariableWindowController::install()
{
    HighlightschemeDocument::setVariablesPresenter(&variablesWindowPresent<HighlightschemeDocument>);
    ReportDocument::setVariablesPresenter(&variablesWindowPresent<ReportDocument>);
}

std::shared_ptr<Highlightscheme> VariableWindowController::scheme() const
{
    return m_document ? m_document->highlightscheme() : nullptr;
}

std::shared_ptr<Report> VariableWindowController::report() const
{
    return m_reportDocument ? m_reportDocument->report() : nullptr;
}

// Keeps one observer on the object being shown. It returns early when that object is unchanged, so
// repeated reload() calls do not stack observers; otherwise it removes the old observer before
// adding the new one.
void VariableWindowController::observe()
{
    if (m_reportDocument) {
        auto shown = report();
        // Two nulls compare equal as well, so a document without a report ends here when nothing
        // was observed before.
        if (shown == m_observedReport.lock())
            return;
        if (auto observed = m_observedReport.lock())
            observed->removeChangeObserver(m_reportObserverToken);
        m_observedReport = shown;
        // The old token belongs to the previous report and must not be used with the new one.
        m_reportObserverToken = 0;
        if (!shown)
            return;
        QPointer<VariableWindowController> self(this);
        m_reportObserverToken = shown->addChangeObserver([self](const ReportChange& change) {
            // Other changes to a report do not touch the rows, so they leave the table alone.
            if (self && change.subject == ReportChange::Subject::variables)
                self->m_model->reload();
        });
        return;
    }
    auto board = scheme();
    if (board == m_observed.lock())
        return;
    if (auto observed = m_observed.lock())
        observed->removeChangeCounterObserver(m_observerToken);
    m_observed = board;
    m_observerToken = 0;
    if (!board)
        return;
    QPointer<VariableWindowController> self(this);
    // The counter's value is ignored: whatever changed on the board, the rows are read again.
    m_observerToken = board->addChangeCounterObserver([self](std::int64_t) {
        if (self)
            self->m_model->reload();
    });
}

void VariableWindowController::reload()
{
    // Comes first so that the observer already sits on the object whose variables are about to be
    // listed.
    observe();
    // The cast gives both branches the common base type, so the title code serves either kind of
    // document.
    const Document* document = m_document ? static_cast<const Document*>(m_document.data()) : m_reportDocument.data();
    if (document) {
        const QString name = document->displayName();
        setWindowTitle(localized("Variables for %1", "window title for variables")
                .arg(name.isEmpty() ? localized("Unknown", "Unknown name for an item") : name));
        // A report has name variables only.
        m_colorButton->setEnabled(!m_document.isNull());
        m_calculationButton->setEnabled(!m_document.isNull());
    }
    if (m_reportDocument)
        m_model->setReport(report());
    else
        m_model->setScheme(scheme());
    // Resetting the model clears the selection without a selectionChanged signal, so the handler
    // that sets these buttons does not run and they are disabled here.
    m_editButton->setEnabled(false);
    m_removeButton->setEnabled(false);
}

// Gives the selected rows in ascending order, whatever order they were picked in: choosing row 4
// and then row 1 yields 1, 4. changeVariable() relies on this to edit the topmost one.
std::vector<int> VariableWindowController::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns true only if the variable was added. An empty or taken name is refused with an alert;
// having neither board nor report is refused silently.
bool VariableWindowController::addVariable(const QString& name)
{
    auto board = scheme();
    auto shown = report();
    if (!board && !shown)
        return false;
    if (name.isEmpty()) {
        variablesWindowWarn(localized("You need to provide a name for the variable.", "add variable buttons"));
        return false;
    }
    // A report has its own check for duplicates and no test against the reserved names, so it
    // branches off before the board's rules.
    if (shown)
        return addReportVariable(*shown, name);
    // Built-in names stand in texts as tokens too.
    if (board->hasTokenVariable(name) || Highlightscheme::reservedVariableNames().contains(name)) {
        variablesWindowWarn(localized("There is already a variable with this name.", "add variable buttons"));
        return false;
    }
    board->addVariable(name);
    return true;
}

// The caller has already ruled out an empty name. The comparison is exact, so Total and total
// count as two variables.
bool VariableWindowController::addReportVariable(Report& report, const QString& name)
{
    const auto& variables = report.variables();
    const bool taken = std::any_of(
        variables.begin(), variables.end(), [&name](const auto& variable) { return variable->name() == name; });
    if (taken) {
        variablesWindowWarn(localized("There is already a variable with this name.", "add variable buttons"));
        return false;
    }
    // The new variable starts without a value.
    report.setVariable(name, std::nullopt);
    report.noteVariablesEdit();
    m_model->reload();
    return true;
}

// Works for boards only. An unchanged name returns false without an alert, since there is nothing
// to do or to explain; any refusal by the board is reported as a name already taken.
bool VariableWindowController::renameVariable(const QString& oldName, const QString& newName)
{
    auto board = scheme();
    if (!board || oldName == newName)
        return false;
    if (newName.isEmpty()) {
        variablesWindowWarn(localized("You need to provide a name for the variable.", "add variable buttons"));
        return false;
    }
    if (!board->renameVariable(oldName, newName)) {
        variablesWindowWarn(localized("There is already a variable with this name.", "add variable buttons"));
        return false;
    }
    return true;
}

void VariableWindowController::addVariableButton()
{
    if (!scheme() && !report())
        return;
    QPointer<VariableWindowController> self(this);
    // The answer arrives in a callback. No value means no name was given and nothing happens,
    // whereas an empty text reaches addVariable() and gets its alert.
    Functions::askTextOkCancel(localized("Please give the name for the new variable.", "add variable buttons"),
        QString(), false, this, [self](std::optional<QString> name) {
            if (self && name)
                self->addVariable(*name);
        });
}

void VariableWindowController::addColorVariableButton()
{
    if (!scheme())
        return;
    variablesWindowRunSheet(new HighlightschemeColorVariableWindowController(scheme(), this), [](bool) {});
}

void VariableWindowController::addCalculationVariable()
{
    // A report window has no scheme, so no sheet opens for it.
    if (!scheme())
        return;
    variablesWindowRunSheet(new HighlightschemeCalculationVariableWindowController(scheme(), this), [](bool) {});
}

// Edits one variable, the topmost of the selection: with rows 2 and 5 selected, row 2 is opened.
// Colour and calculation variables get their own sheet, a name variable a plain question for the
// new name.
void VariableWindowController::changeVariable()
{
    const auto rows = selectedRows();
    if (rows.empty() || !scheme())
        return;
    // Copied rather than referenced, because a model reload clears the vector behind entries().
    const VariableTableModel::Entry entry = m_model->entries()[static_cast<std::size_t>(rows.front())];
    QPointer<VariableWindowController> self(this);
    const auto reloadAfter = [self](bool) {
        if (self)
            self->m_model->reload();
    };
    if (entry.color) {
        auto* sheet = new HighlightschemeColorVariableWindowController(scheme(), this);
        // The sheet is given its variable before it opens, which sets editing apart from adding.
        sheet->configure(entry.color);
        variablesWindowRunSheet(sheet, reloadAfter);
    } else if (entry.calculation) {
        auto* sheet = new HighlightschemeCalculationVariableWindowController(scheme(), this);
        sheet->configure(entry.calculation);
        variablesWindowRunSheet(sheet, reloadAfter);
    } else if (entry.variable) {
        // The old name is kept by value, as the callback looks the variable up by name when the
        // answer comes.
        const QString oldName = entry.variable->name();
        Functions::askTextOkCancel(localized("Please give the new name of the variable.", "rename variable"), oldName,
            false, this, [self, oldName](std::optional<QString> name) {
                if (self && name)
                    self->renameVariable(oldName, *name);
            });
    }
}

// Removes the selected rows. A report's go at once; for a board, the selection is sorted by kind,
// calculations that depend on it are looked up, and the analyst is asked if there are some outside
// the selection.
void VariableWindowController::removeSelectedVariables()
{
    const auto rows = selectedRows();
    if (auto shown = report()) {
        // No question and no undo for a report's variables; its items keep their "[name]" texts.
        if (rows.empty())
            return;
        // Passed as row numbers, which match because the model lists the report's variables in the
        // report's own order.
        shown->removeVariables(rows);
        shown->noteVariablesEdit();
        m_model->reload();
        return;
    }
    auto board = scheme();
    if (!board || rows.empty())
        return;
    // Shared pointers are gathered instead of row numbers, so the choice still holds if the rows
    // are reloaded while the question is open.
    std::vector<std::shared_ptr<HighlightVariable>> variables;
    std::vector<std::shared_ptr<HighlightVariableColor>> colors;
    std::vector<std::shared_ptr<HighlightVariableCalculation>> calculations;
    QStringList names;
    for (int row : rows) {
        const auto& entry = m_model->entries()[static_cast<std::size_t>(row)];
        if (entry.variable)
            variables.push_back(entry.variable);
        if (entry.color)
            colors.push_back(entry.color);
        if (entry.calculation)
            calculations.push_back(entry.calculation);
        // Names of calculation variables are collected too, so calculations that use them are
        // found as well. Colour variables are not looked up.
        if (!entry.color)
            names << entry.name();
    }
    // A calculation never counts through a variable that is gone: it goes too, once the analyst agreed.
    QStringList dependents;
    for (const QString& name : names) {
        for (const auto& calculation : board->calculationsUsing(name)) {
            // Only calculations outside the selection need a question. If Count and Share both use
            // Name, and Name and Share are selected, the message lists Count alone.
            const bool chosen = std::find(calculations.begin(), calculations.end(), calculation) != calculations.end();
            // A calculation that uses several of the removed variables is listed once.
            if (!chosen && !dependents.contains(variablesWindowQuoted(calculation->name())))
                dependents << variablesWindowQuoted(calculation->name());
        }
    }
    if (!dependents.isEmpty()) {
        const QString message
            = localized("The calculation variables %1 use the variables to remove. They will be removed as well.",
                "variables window: removing a variable that calculations use")
                  .arg(dependents.join(QStringLiteral(", ")));
        const int answer = Functions::runModalAlert(message,
            { localized("Remove", "variables window"), localized("Cancel", "default cancel button") },
            AlertStyle::warning);
        // Remove is the first button; with another answer the board stays untouched, selected rows
        // included.
        if (answer != ModalResponse::firstButton)
            return;
    }
    // The three lists hold just the selected rows; the dependents named in the question are not
    // added to them.
    board->removeVariables(variables, colors, calculations);
    m_model->reload();
}

void VariableWindowController::keyPressEvent(QKeyEvent* event)
{
    // Both keys are taken because keyboards differ in which one deletes. With nothing selected the
    // key is still consumed, but nothing is removed.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        removeSelectedVariables();
        event->accept();
        return;
    }
    // The remaining keys keep their dialog meaning, such as Escape closing the window.
    QDialog::keyPressEvent(event);
}
