/*
 * Edits the settings of one or several selected variable selectors, and the custom values of a
 * single one. Data flows two ways: the fill methods copy selector state into the widgets, and the
 * widget signals write user edits back to the report. Every change to the custom values builds a
 * full new list and goes through setCustomValuesWithUndo, which stores it and queues a reload of
 * the list widget. List rows therefore stand for indexes into the selector's customValues().
 * Dialogs and the CSV worker answer later, so their callbacks check that the inspector still
 * exists and look up the selected selector again.
 */
#include "reports/ui/ReportInspectorVariableSelectorGeneral.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "reports/Report.h"
#include "reports/ReportItemVariableSelector.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

using SelectorKind = ReportItemVariableSelectorSetValueForType;

} // namespace

// The order in the body matters: connectActions dereferences the widgets that buildControls makes,
// and refresh comes last, when both are done.
ReportInspectorVariableSelectorGeneral::ReportInspectorVariableSelectorGeneral(QWidget* parent)
    : ReportInspector(parent)
    , m_importQueue(std::make_unique<SerialQueue>("com.quorlane.reportCustomValuesImport"))
{
    setObjectName(QStringLiteral("ReportInspectorVariableSelectorGeneral"));
    // The default chooser blocks until the dialog closes. The list is not editable, so the answer
    // is one of the headers, with the first preselected; cancelling gives no column.
    // setColumnChooser can replace the whole step, for example to run an import without a dialog.
    m_columnChooser = [this](const QStringList& headers) -> std::optional<int> {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, localized("Import from CSV", "CSV import in reports"),
            localized("Select the header/first value from the CSV column to use. Note empty values will not be used!",
                "CSV import in reports"),
            headers, 0, false, &ok);
        if (!ok)
            return std::nullopt;
        const int index = static_cast<int>(headers.indexOf(chosen));
        return index >= 0 ? std::optional(index) : std::nullopt;
    };
    buildControls();
    connectActions();
    refresh();
}

// Defined here and not in the header, because unique_ptr needs the complete SerialQueue type to
// delete it and the header only declares that class.
ReportInspectorVariableSelectorGeneral::~ReportInspectorVariableSelectorGeneral() = default;

void ReportInspectorVariableSelectorGeneral::buildControls()
{
    auto* form = new QFormLayout(this);
    m_variableName = new QLineEdit(this);
    m_variableName->setObjectName(QStringLiteral("variableName"));
    form->addRow(localized("Variable", "report variable selector inspector"), m_variableName);
    m_testValue = new QLineEdit(this);
    m_testValue->setObjectName(QStringLiteral("testValue"));
    form->addRow(localized("Test value", "report variable selector inspector"), m_testValue);
    m_showHighlights = new QCheckBox(localized("Highlight names", "report variable selector inspector"), this);
    m_showHighlights->setObjectName(QStringLiteral("showHighlights"));
    form->addRow(localized("Offer", "report variable selector inspector"), m_showHighlights);
    m_showEvents = new QCheckBox(localized("Event names", "report variable selector inspector"), this);
    m_showEvents->setObjectName(QStringLiteral("showEvents"));
    form->addRow(QString(), m_showEvents);
    m_showCustom = new QCheckBox(localized("Custom values", "report variable selector inspector"), this);
    m_showCustom->setObjectName(QStringLiteral("showCustom"));
    form->addRow(QString(), m_showCustom);
    m_customValues = new QListWidget(this);
    m_customValues->setObjectName(QStringLiteral("customValues"));
    // Several rows can be selected for deleting, while a drag moves just the current row (see
    // eventFilter).
    m_customValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_customValues->setDragDropMode(QAbstractItemView::InternalMove);
    m_customValues->setDefaultDropAction(Qt::MoveAction);
    // Two filters are needed because Qt sends key presses to the list itself but drop events to
    // its viewport. eventFilter tells them apart by the watched object.
    m_customValues->installEventFilter(this);
    // Drops are taken here: the row dragged moves, whatever equal values the list holds.
    m_customValues->viewport()->installEventFilter(this);
    form->addRow(m_customValues);
    auto* buttons = new QHBoxLayout;
    m_addCustomValue = new QPushButton(localized("Add…", "report variable selector inspector"), this);
    m_addCustomValue->setObjectName(QStringLiteral("addCustomValue"));
    m_importFromCSV = new QPushButton(localized("Import from CSV", "report variable selector inspector"), this);
    m_importFromCSV->setObjectName(QStringLiteral("importFromCSV"));
    buttons->addWidget(m_addCustomValue);
    buttons->addWidget(m_importFromCSV);
    form->addRow(buttons);
}

void ReportInspectorVariableSelectorGeneral::connectActions()
{
    const auto textAction = [this](QLineEdit* field, SelectorKind kind) {
        connect(field, &QLineEdit::editingFinished, this, [this, field, kind] {
            // editingFinished also comes when the field merely loses focus or Return is pressed on
            // unchanged text. Without this check such a moment would make an edit, and with
            // several selectors selected it would write the shown text to all of them.
            if (!field->isModified())
                return;
            // Cleared before the edit is applied, so a second editingFinished for the same text
            // finds nothing to do.
            field->setModified(false);
            const QString text = field->text();
            // An empty name is no name; an empty test value is kept as it is.
            const std::optional<QString> value
                = kind == SelectorKind::variableName && text.isEmpty() ? std::nullopt : std::optional(text);
            applyEdit([kind, value](Report& report, const auto& items) {
                report.setItemValueString(items, kind, value);
                // Posted after the value is stored, so a listener that reads the report sees the
                // new one. It is sent for the test value as well as for the name.
                NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(NotificationName::reportUpdateVariableSuggestions), &report);
            });
        });
    };
    textAction(m_variableName, SelectorKind::variableName);
    textAction(m_testValue, SelectorKind::variableValue);
    const std::pair<QCheckBox*, SelectorKind> flags[] = {
        { m_showHighlights, SelectorKind::showHighlightValues },
        { m_showEvents, SelectorKind::showEventValues },
        { m_showCustom, SelectorKind::showCustomValues },
    };
    for (const auto& [box, kind] : flags) {
        // clicked comes only from the user, whereas toggled would also fire when fillFromItem
        // calls setChecked and would write the value just read back as an edit.
        connect(box, &QCheckBox::clicked, this, [this, box = box, kind = kind] {
            const auto items = editedItems();
            if (items)
                report()->setItemValueBool(*items, kind, isOn(*box));
        });
    }
    connect(m_customValues, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Qt emits itemChanged for changes made by code too. The flags set in reloadCustomValues
        // would otherwise each be taken for a user edit.
        if (m_reloading)
            return;
        const auto selector = selectedVariableSelector();
        const int row = m_customValues->row(item);
        // The row is checked against the selector's own list, since the widget can briefly differ
        // from it until a queued reload has run.
        if (!selector || row < 0 || row >= selector->customValues().size())
            return;
        QStringList values = selector->customValues();
        values[row] = item->text();
        setCustomValuesWithUndo(values);
    });
    connect(m_addCustomValue, &QPushButton::clicked, this, &ReportInspectorVariableSelectorGeneral::askForCustomValue);
    connect(m_importFromCSV, &QPushButton::clicked, this, &ReportInspectorVariableSelectorGeneral::chooseCSVFile);
}

// Null when there is no single item or when it is of another kind. Callers use this as their test
// for whether custom values can be edited at all.
std::shared_ptr<ReportItemVariableSelector> ReportInspectorVariableSelectorGeneral::selectedVariableSelector() const
{
    return std::dynamic_pointer_cast<ReportItemVariableSelector>(singleItem());
}

// Decides which items this inspector takes. fillFromItem depends on it, as it uses the result of
// its cast without a null check.
bool ReportInspectorVariableSelectorGeneral::inspects(const ReportItem& item) const
{
    return dynamic_cast<const ReportItemVariableSelector*>(&item) != nullptr;
}

void ReportInspectorVariableSelectorGeneral::resetControls()
{
    // fillFromItems disables these three and fillFromItem does not enable them again, so they come
    // back to life here.
    for (QWidget* control : std::initializer_list<QWidget*> { m_importFromCSV, m_addCustomValue, m_customValues })
        control->setEnabled(true);
    for (QCheckBox* box : { m_showHighlights, m_showEvents, m_showCustom })
        resetFlag(*box);
    resetField(*m_variableName);
    resetField(*m_testValue);
    // With no single selector this leaves the list empty.
    reloadCustomValues();
}

// Expects an item that inspects() accepts. The modified marks are cleared so that text put in by
// code is not written back when the field loses focus.
void ReportInspectorVariableSelectorGeneral::fillFromItem(const std::shared_ptr<ReportItem>& item)
{
    const auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item);
    // An unset name is shown as empty text, the counterpart of connectActions storing an empty
    // name as no name.
    m_variableName->setText(selector->variableName().value_or(QString()));
    m_variableName->setModified(false);
    m_testValue->setText(selector->variableValue());
    m_testValue->setModified(false);
    m_showHighlights->setChecked(selector->showHighlightValues());
    m_showEvents->setChecked(selector->showEventValues());
    m_showCustom->setChecked(selector->showCustomValues());
    // Reads from selectedVariableSelector(), not from the item passed in, so the two have to be
    // the same selector.
    reloadCustomValues();
}

// Custom values belong to one selector, so with several selected the list and its buttons are
// switched off. The name, test value and flags stay editable for all of them; the values of every
// selector are gathered and handed to showText and showFlag.
void ReportInspectorVariableSelectorGeneral::fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    const auto selectors = reportInspectorItemsOf<ReportItemVariableSelector>(items);
    for (QWidget* control : std::initializer_list<QWidget*> { m_importFromCSV, m_addCustomValue, m_customValues })
        control->setEnabled(false);
    showText(*m_variableName, reportInspectorValues<QString>(selectors, [](const auto& s) {
        return s.variableName().value_or(QString());
    }));
    showText(*m_testValue, reportInspectorValues<QString>(selectors, [](const auto& s) { return s.variableValue(); }));
    showFlag(*m_showHighlights,
        reportInspectorValues<bool>(selectors, [](const auto& s) { return s.showHighlightValues(); }));
    showFlag(
        *m_showEvents, reportInspectorValues<bool>(selectors, [](const auto& s) { return s.showEventValues(); }));
    showFlag(
        *m_showCustom, reportInspectorValues<bool>(selectors, [](const auto& s) { return s.showCustomValues(); }));
}

// Rebuilds the rows from the selector, which is the source of truth, and drops the selection and
// current row. m_reloading must span the whole rebuild, because connectActions ignores itemChanged
// only while it is set.
void ReportInspectorVariableSelectorGeneral::reloadCustomValues()
{
    m_reloading = true;
    m_customValues->clear();
    if (const auto selector = selectedVariableSelector()) {
        for (const QString& value : selector->customValues()) {
            auto* row = new QListWidgetItem(value, m_customValues);
            // The row is already in the list at this point, so setting its flags emits
            // itemChanged. Editable flags allow renaming in place and drag flags allow reordering.
            row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        }
    }
    m_customValues->clearSelection();
    m_reloading = false;
}

// The one way by which this inspector stores custom values. The caller passes the complete new
// list, so an import of many cells or a deletion of several rows is a single change. Without a
// single selector or edited items nothing happens.
void ReportInspectorVariableSelectorGeneral::setCustomValuesWithUndo(const QStringList& values)
{
    const auto selector = selectedVariableSelector();
    if (!selector || !editedItems())
        return;
    // The report stays alive while its edit runs.
    const std::shared_ptr<Report> owner = report();
    owner->setCustomValues(selector, values);
    owner->noteInspectorEdit();
    // The list shows what the selector holds, also after a move the widget made on its own.
    QPointer<ReportInspectorVariableSelectorGeneral> self(this);
    // Queued and not called directly, because this can run inside itemChanged, where clearing the
    // list would delete the very item being reported while its editor is still closing. The queued
    // call also brings the widget back in line with the selector.
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->reloadCustomValues(); }, Qt::QueuedConnection);
}

// Empty text is dropped, but a value already in the list is added again: duplicates are allowed,
// which is why other methods work with row indexes and not with texts.
void ReportInspectorVariableSelectorGeneral::appendCustomValue(const QString& value)
{
    const auto selector = selectedVariableSelector();
    if (!selector || value.isEmpty())
        return;
    QStringList values = selector->customValues();
    values << value;
    setCustomValuesWithUndo(values);
}

void ReportInspectorVariableSelectorGeneral::deleteSelectedRows()
{
    const auto selector = selectedVariableSelector();
    if (!selector)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : m_customValues->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // Removing from the highest row down keeps the lower indexes valid. With a, b, c, d and rows 1
    // and 3, d goes first and then b, leaving a, c. Going upwards, removing b would shift d to
    // index 2 and row 3 would miss it.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList values = selector->customValues();
    for (const int row : rows) {
        // Skips rows the selector no longer has, in case the widget is not yet reloaded.
        if (row < values.size())
            values.removeAt(row);
    }
    setCustomValuesWithUndo(values);
}

// Both indexes must lie within the current values; `to` is the final position. With a, b, c, d, a
// move from 0 to 2 gives b, c, a, d.
void ReportInspectorVariableSelectorGeneral::moveCustomValue(int from, int to)
{
    const auto selector = selectedVariableSelector();
    if (!selector)
        return;
    QStringList values = selector->customValues();
    // An invalid move, or one onto its own place, stores nothing and so adds no edit. The reload
    // still restores the rows to what the selector holds.
    if (from < 0 || from >= values.size() || to < 0 || to >= values.size() || from == to) {
        reloadCustomValues();
        return;
    }
    values.move(from, to);
    setCustomValuesWithUndo(values);
}

bool ReportInspectorVariableSelectorGeneral::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_customValues && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // An open editor takes its own keys: the list sees these only while no row is edited.
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete)
            && !m_customValues->selectionModel()->selectedRows().isEmpty()) {
            // The key is consumed only when rows are selected; otherwise it falls through to the
            // base class.
            deleteSelectedRows();
            return true;
        }
    }
    if (watched == m_customValues->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The row being dragged is taken to be the current one, which works with equal texts where
        // a search by value could not tell them apart.
        const int from = m_customValues->currentRow();
        // A drop from another widget, or with no current row, is swallowed so that the list does
        // not insert anything by itself.
        if (drop->source() != m_customValues || from < 0)
            return true;
        // Between rows: above the row under the pointer, or below it past its middle; past the last row at the end.
        const QPoint at = drop->position().toPoint();
        const QModelIndex under = m_customValues->indexAt(at);
        // Starts as the row count, which stands for the end of the list when the pointer is under
        // no row.
        int row = m_customValues->count();
        if (under.isValid())
            row = under.row() + (at.y() > m_customValues->visualRect(under).center().y() ? 1 : 0);
        // After a drag that ends as a move, Qt's item view removes the dragged rows itself.
        // Reporting no action prevents that, since moveCustomValue does the whole reordering
        // through the selector.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // `row` counts gaps while the dragged row is still in place; taking it out shifts later
        // gaps up by one. Dragging row 0 to the lower half of row 2 gives gap 3 and target 2,
        // while dragging row 3 to the upper half of row 1 gives gap 1 and target 1.
        moveCustomValue(from, row > from ? row - 1 : row);
        return true;
    }
    return ReportInspector::eventFilter(watched, event);
}

void ReportInspectorVariableSelectorGeneral::askForCustomValue()
{
    if (!selectedVariableSelector())
        return;
    QPointer<ReportInspectorVariableSelectorGeneral> self(this);
    // The answer comes through a callback, by which time the inspector may be gone, hence the
    // QPointer. An answer without text adds nothing, and appendCustomValue finds the selector
    // selected at that moment.
    Functions::askTextOkCancel(
        localized("Fill in the new custom value", "custom value for variable in reports dropdown"), QString(), false,
        window(), [self](std::optional<QString> text) {
            if (self && text)
                self->appendCustomValue(*text);
        });
}

void ReportInspectorVariableSelectorGeneral::chooseCSVFile()
{
    if (!selectedVariableSelector())
        return;
    // A window of its own: the designer stays usable while the analyst looks for the file.
    auto* panel = new QFileDialog(window(),
        localized("Select a CSV file with the replacement values for the variables.", "variable import"), QString(),
        localized("CSV files", "variable import") + QStringLiteral(" (*.csv)"));
    // The panel outlives this method and is not kept in a member, so it deletes itself on closing.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::variables));
    panel->setWindowModality(Qt::NonModal);
    // Connected with the inspector as receiver, so Qt drops the connection if the inspector is
    // destroyed while the panel is open. Cancelling emits no fileSelected and starts no import.
    connect(panel, &QFileDialog::fileSelected, this, &ReportInspectorVariableSelectorGeneral::importCSVFile);
    panel->show();
}

// Only the reading runs on the worker. Everything that touches widgets or the report goes back to
// the main thread through runOnMain.
void ReportInspectorVariableSelectorGeneral::importCSVFile(const QString& path)
{
    QPointer<ReportInspectorVariableSelectorGeneral> self(this);
    m_importQueue->async([self, path] {
        // Shared ownership lets the parsed file pass from one closure to the next without copying
        // its rows. The worker just carries `self` along; it is tested on the main thread.
        auto csv = std::make_shared<CSV>(CSV::read(path));
        runOnMain([self, csv] {
            if (self)
                self->finishImport(*csv);
        });
    });
}

// Runs on the main thread and handles four outcomes: a read error, no columns, a cancelled choice
// and an import. The first two set the message; the others leave it empty, so a receiver of
// importFinished cannot tell a cancelled choice from an import by it.
void ReportInspectorVariableSelectorGeneral::finishImport(const CSV& csv)
{
    QString message;
    if (csv.error) {
        message = csvErrorDescription(*csv.error);
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
    } else if (csv.headers.isEmpty()) {
        message = localized("There are no columns in the CSV file", "CSV import in reports");
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
    } else if (const auto column = m_columnChooser(csv.headers); column && selectedVariableSelector()) {
        // The selector is looked up after the chooser has returned, as its dialog runs an event
        // loop in which the selection can change. New cells are added behind the existing values.
        QStringList values = selectedVariableSelector()->customValues();
        for (const QVariantList& row : csv.data) {
            // Rows may be shorter than the header row: with column 2 chosen, a row of two cells
            // has nothing to give and is skipped.
            if (*column >= row.size())
                continue;
            const QString cell = row[*column].toString();
            if (!cell.isEmpty())
                values << cell;
        }
        setCustomValuesWithUndo(values);
    }
    emit importFinished(message);
}
