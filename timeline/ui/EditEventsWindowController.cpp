/*
 * Edits working copies of the events in two tables and writes them back only on save.
 * editHighlights() or editPlaylistHighlights() fills m_currentEvents and m_currentTimedEvents, and
 * reloadEvents() has to follow before the tables show them. Typing, deleting and dropping change
 * these lists, not the highlights, and reload the tables afterwards. save() and closeSheet() both
 * end the dialog through done(), whose finished signal has EditEvents call clear(), so anything to
 * be written must be written before it.
 */
#include "timeline/ui/EditEventsWindowController.h"

#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/KeyCodes.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "services/Functions.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEvents.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// One of the sheet's two tables over the controller's list.
class EditEventsTableModel : public QAbstractTableModel {
public:
    EditEventsTableModel(const EditEventList& list, bool timed, EditEventsWindowController* controller)
        : QAbstractTableModel(controller)
        , m_list(list)
        , m_timed(timed)
        , m_controller(controller)
    {
    }

    // Tells the view to read everything again. The reset also drops the table's selection, so row
    // numbers needed afterwards must be collected first.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_list.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : (m_timed ? 2 : 1); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the list as it is now, since the list may already be shorter
        // than what the view last laid out.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount({}))
            return {};
        const EditEvent& event = m_list[static_cast<std::size_t>(index.row())];
        if (index.column() == 1)
            return event.time ? Functions::timeString(*event.time) : QString();
        return event.name;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 1)
            return localized("Time", "edit events table column");
        return m_timed ? localized("Timed event", "edit events table column")
                       : localized("Event", "edit events table column");
    }

    // Cells are never edited in place; only the untimed rows move.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The invalid index stands for the space outside the rows. It has to accept drops too, or
        // a block could only be dropped onto a row and not between rows or below the last one.
        if (!m_timed)
            flags |= index.isValid() ? Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : Qt::ItemIsDropEnabled;
        return flags;
    }

    Qt::DropActions supportedDragActions() const override { return m_timed ? Qt::IgnoreAction : Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return m_timed ? Qt::IgnoreAction : Qt::MoveAction; }
    QStringList mimeTypes() const override { return { QString::fromLatin1(DragType::editEvent) }; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        if (m_timed)
            return nullptr;
        std::vector<int> rows;
        // There is one index per selected cell. This table has a single column, so each row comes
        // up once.
        for (const QModelIndex& index : indexes)
            rows.push_back(index.row());
        return m_controller->writeRows(rows);
    }

    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&) const override
    {
        return !m_timed && action == Qt::MoveAction && data
            && data->hasFormat(QString::fromLatin1(DragType::editEvent));
    }

    // Qt reports a drop on a row as a valid parent, a drop between rows as an invalid parent with
    // the row below the gap, and a drop in the empty area as row -1. The last becomes the row
    // count: with 4 rows it is 4, meaning after the last.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) override
    {
        if (!canDropMimeData(data, action, row, 0, parent))
            return false;
        if (parent.isValid())
            return m_controller->acceptDrop(data, parent.row(), true);
        return m_controller->acceptDrop(data, row < 0 ? rowCount({}) : row, false);
    }

private:
    // A reference to the controller's own list, not a copy: each change shows in data() at once,
    // but the view learns of it only through reload().
    const EditEventList& m_list;
    bool m_timed;
    EditEventsWindowController* m_controller;
};

// The unchecked cast holds because both tables get an EditEventsTableModel in the constructor; a
// table given another model must not be passed here.
EditEventsTableModel* tableModel(QTableView* table)
{
    return static_cast<EditEventsTableModel*>(table->model());
}

QTableView* makeTable(const char* identifier, QAbstractItemModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(identifier));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    return table;
}

// Names are compared exactly, so "Goal" and "goal" count as two events.
bool holdsUntimed(const EditEventList& list, const QString& name)
{
    return std::any_of(
        list.begin(), list.end(), [&](const EditEvent& event) { return !event.time && event.name == name; });
}

} // namespace

EditEventsWindowController::EditEventsWindowController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EditEventsWindowController"));
    setSizeGripEnabled(true);
    resize(520, 420);

    m_inputField = new QComboBox(this);
    m_inputField->setObjectName(QStringLiteral("inputField"));
    m_inputField->setEditable(true);
    // Keeps the combo box from adding typed text to its own choices on Return; reloadEvents()
    // alone decides what is offered.
    m_inputField->setInsertPolicy(QComboBox::NoInsert);
    m_inputField->lineEdit()->setPlaceholderText(localized("Add an event", "edit events input placeholder"));
    connect(m_inputField->lineEdit(), &QLineEdit::returnPressed, this, &EditEventsWindowController::addTypedEvent);

    auto* eventsModel = new EditEventsTableModel(m_currentEvents, false, this);
    m_eventsTable = makeTable(eventsTableIdentifier, eventsModel, this);
    m_eventsTable->setDragEnabled(true);
    m_eventsTable->setAcceptDrops(true);
    m_eventsTable->setDropIndicatorShown(true);
    // A table view treats a drop as overwriting a cell unless told otherwise. With this off it
    // also offers the gaps between rows, which acceptDrop() needs for inserting.
    m_eventsTable->setDragDropOverwriteMode(false);
    m_eventsTable->setDragDropMode(QAbstractItemView::DragDrop);
    m_eventsTable->setDefaultDropAction(Qt::MoveAction);

    auto* timedModel = new EditEventsTableModel(m_currentTimedEvents, true, this);
    m_timedEventsTable = makeTable(timedEventsTableIdentifier, timedModel, this);

    // Selecting in one table clears the other.
    connect(m_eventsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The check ends the exchange: clearing the other table makes that one report a change
        // with nothing selected, which must not clear this one in turn. keyPressEvent() relies on
        // at most one table having a selection.
        if (m_eventsTable->selectionModel()->hasSelection())
            m_timedEventsTable->clearSelection();
    });
    connect(m_timedEventsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_timedEventsTable->selectionModel()->hasSelection())
            m_eventsTable->clearSelection();
    });

    m_saveButton = new QPushButton(localized("Save", "edit events button"), this);
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    m_cancelButton = new QPushButton(localized("Cancel", "edit events button"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    // Return belongs to the combo box: no button is the default.
    for (QPushButton* button : { m_saveButton, m_cancelButton }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_saveButton, &QPushButton::clicked, this, &EditEventsWindowController::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &EditEventsWindowController::closeSheet);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_inputField);
    layout->addWidget(new QLabel(localized("Events", "edit events table title"), this));
    layout->addWidget(m_eventsTable, 3);
    layout->addWidget(new QLabel(localized("Timed events", "edit events table title"), this));
    layout->addWidget(m_timedEventsTable, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    m_inputField->setFocus();
}

EditEventsWindowController::~EditEventsWindowController() = default;

void EditEventsWindowController::setEditEvents(EditEvents* editEvents)
{
    m_editEvents = editEvents;
}

void EditEventsWindowController::editHighlights(
    ProjectDocument* document, const std::vector<std::shared_ptr<Highlight>>& highlights)
{
    m_theDocument = document;
    m_selectedHighlights = highlights;
    fillLists();
}

void EditEventsWindowController::editPlaylistHighlights(ProjectDocument* document,
    PlaylistDocumentHost* playlistDocument, const std::vector<std::shared_ptr<PlaylistHighlight>>& items)
{
    m_theDocument = document;
    // Kept only when there is no project, so reloadEvents() has one source of names to offer.
    m_playlistDocument = WeakHost<PlaylistDocumentHost>(document ? nullptr : playlistDocument);
    m_selectedPlaylistHighlights = items;
    fillLists();
}

// Merges the events of all edited items into the working lists. Untimed names are listed once, in
// the order they first appear: items with A, B and B, C give A, B, C. Timed events are taken only
// when a single item is edited, and there duplicates stay, since the same name may occur at
// several times.
void EditEventsWindowController::fillLists()
{
    m_currentEvents.clear();
    m_currentTimedEvents.clear();
    QSet<QString> listed;
    const auto take = [&](const QString& name, std::optional<double> time, bool single) {
        if (!time) {
            if (!listed.contains(name)) {
                listed.insert(name);
                m_currentEvents.push_back({ name, std::nullopt });
            }
        } else if (single) {
            m_currentTimedEvents.push_back({ name, time });
        }
    };
    std::size_t count = 0;
    if (m_selectedHighlights) {
        count = m_selectedHighlights->size();
        for (const auto& highlight : *m_selectedHighlights) {
            for (const auto& event : highlight->events())
                take(event->name(), event->time(), count == 1);
        }
    } else if (m_selectedPlaylistHighlights) {
        count = m_selectedPlaylistHighlights->size();
        for (const auto& item : *m_selectedPlaylistHighlights) {
            for (const auto& event : item->events())
                take(event->name, event->time, count == 1);
        }
    }
    // With several items the timed list is left empty on purpose, so its table is disabled rather
    // than suggesting that the items have no timed events.
    m_timedEventsTable->setEnabled(count == 1);
}

// Has to run after each change to the working lists: it redraws both tables and offers again the
// names that are not in the untimed list. A name just added leaves the choices, and one just
// removed comes back if the project or playlist knows it.
void EditEventsWindowController::reloadEvents()
{
    tableModel(m_eventsTable)->reload();
    tableModel(m_timedEventsTable)->reload();

    QStringList names;
    if (m_theDocument) {
        names = m_theDocument->timeline()->eventNames();
        if (ProjectWindows* windows = ProjectWindows::shared()) {
            if (ToolPane* tools = windows->toolPane(*m_theDocument))
                names += tools->eventButtonNames();
        }
        // Plain text order: capitals before small letters.
        std::sort(names.begin(), names.end());
    }
    // A stand-alone playlist offers the names its items use.
    if (!m_theDocument && m_playlistDocument)
        names = m_playlistDocument->eventNames(false);
    QSet<QString> listed;
    for (const EditEvent& event : m_currentEvents)
        listed.insert(event.name);
    QStringList offered;
    offered.reserve(names.size());
    for (const QString& name : names) {
        if (!listed.contains(name))
            offered.append(name);
    }
    // Adding items to an empty editable combo box makes the first one current and writes it into
    // the field. The typed text is therefore set aside and put back, even when empty; otherwise
    // save() would take the first offered name for typed input and add it.
    const QString typed = m_inputField->currentText();
    m_inputField->clear();
    m_inputField->addItems(offered);
    m_inputField->setEditText(typed);
}

void EditEventsWindowController::addTypedEvent()
{
    const QString name = m_inputField->currentText();
    // Emptied before the checks, so a name already listed just disappears from the field, and
    // before reloadEvents(), which would otherwise put the text back.
    m_inputField->setEditText(QString());
    if (name.isEmpty() || holdsUntimed(m_currentEvents, name))
        return;
    m_currentEvents.push_back({ name, std::nullopt });
    reloadEvents();
}

void EditEventsWindowController::removeSelectedRows(QTableView* table, EditEventList& list)
{
    std::vector<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Highest row first, so that an erase does not shift the rows still to come. Removing rows 1
    // and 3 of A, B, C, D takes D and then B and leaves A, C; in the other order D would have
    // moved to row 2 and been missed.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < list.size())
            list.erase(list.begin() + row);
    }
    table->clearSelection();
    reloadEvents();
}

// Sees only keys the focused widget let pass, so deleting text in the input field does not remove
// rows. Delete with nothing selected goes on to QDialog, while Escape and Return are handled here
// so that QDialog's own handling does not apply.
void EditEventsWindowController::keyPressEvent(QKeyEvent* event)
{
    const std::optional<quint16> code = KeyCodes::keyCode(event->key(), event->modifiers());
    if (code == KeyCodes::Key::Delete || code == KeyCodes::Key::ForwardDelete) {
        if (m_eventsTable->selectionModel()->hasSelection()) {
            removeSelectedRows(m_eventsTable, m_currentEvents);
            return;
        }
        if (m_timedEventsTable->selectionModel()->hasSelection()) {
            removeSelectedRows(m_timedEventsTable, m_currentTimedEvents);
            return;
        }
    } else if (code == KeyCodes::Key::Escape) {
        closeSheet();
        return;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The combo box took it already; nothing else answers Return.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only row numbers travel with the drag, not names; acceptDrop() looks them up in m_currentEvents.
// The caller owns the result, and with null the view starts no drag.
QMimeData* EditEventsWindowController::writeRows(const std::vector<int>& rows) const
{
    std::vector<std::size_t> indexes;
    for (const int row : rows) {
        if (row >= 0)
            indexes.push_back(static_cast<std::size_t>(row));
    }
    const auto archive = KeyedArchiver::archivedData(QVariant::fromValue(IndexSet::fromIndexes(std::move(indexes))));
    if (!archive)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(DragType::editEvent), *archive);
    return data;
}

// Moves the dragged rows as one block, in list order, and reloads. False means the data was
// unusable and the list is unchanged.
bool EditEventsWindowController::acceptDrop(const QMimeData* data, int row, bool onRow)
{
    if (!data)
        return false;
    const auto read = KeyedUnarchiver::unarchivedObject(
        data->data(QString::fromLatin1(DragType::editEvent)), { QStringLiteral("NSIndexSet") });
    // value() would turn another type into an empty IndexSet without complaint, so the type is
    // checked first.
    if (!read || read->metaType() != QMetaType::fromType<IndexSet>())
        return false;
    const std::vector<std::size_t> dragged = read->value<IndexSet>().indexesBelow(m_currentEvents.size());
    const auto count = static_cast<int>(m_currentEvents.size());
    if (dragged.empty())
        return false;
    row = std::clamp(row, 0, count);
    // A row equal to the count lies after the last row, where there is nothing to drop onto, so it
    // is treated as a drop between rows.
    onRow = onRow && row < count;
    const std::set<std::size_t> moving(dragged.begin(), dragged.end());
    // Dropping a block onto one of its own rows changes nothing but counts as handled.
    if (onRow && moving.contains(static_cast<std::size_t>(row)))
        return true;

    // Where the block goes, counted among the rows that stay: onto a row it lands below it when it came from
    // above, else above it; between rows above the row.
    EditEventList block;
    // Take A, B, C, D. Dragging A and B onto D (row 3) finds only C staying before it, so place is
    // 1 + 1 = 2 and the result is C, D, A, B. Dragging D onto B (row 1) gives place 1 and A, D, B,
    // C. Dropping A in the gap above C (row 2) gives place 1 and B, A, C, D. For a block with rows
    // on both sides of the target, its first index decides.
    EditEventList staying;
    int place = 0;
    const bool fromAbove = static_cast<int>(dragged.front()) < row;
    for (int index = 0; index < count; ++index) {
        if (index == row)
            place = static_cast<int>(staying.size()) + (onRow && fromAbove ? 1 : 0);
        if (moving.contains(static_cast<std::size_t>(index)))
            block.push_back(m_currentEvents[static_cast<std::size_t>(index)]);
        else
            staying.push_back(m_currentEvents[static_cast<std::size_t>(index)]);
    }
    // The loop stops before this index, so the place after the last row is set here.
    if (row == count)
        place = static_cast<int>(staying.size());
    staying.insert(staying.begin() + place, block.begin(), block.end());
    m_currentEvents = std::move(staying);
    reloadEvents();
    return true;
}

void EditEventsWindowController::closeSheet()
{
    // Ending the sheet has EditEvents let go of it.
    done(QDialog::Rejected);
}

// Text still in the field counts as an event the user meant to add, so it goes into the list
// before anything is written. done() has to stay last: its signal leads to clear(), which drops
// the items and lists being saved.
void EditEventsWindowController::save()
{
    if (!m_inputField->currentText().isEmpty())
        addTypedEvent();
    if (m_selectedHighlights)
        saveHighlights();
    else if (m_selectedPlaylistHighlights)
        savePlaylistHighlights();
    done(QDialog::Accepted);
}

void EditEventsWindowController::saveHighlights()
{
    // With the document or its timeline gone nothing is written; the sheet still closes.
    if (!m_theDocument || !m_theDocument->timeline())
        return;
    m_theDocument->timeline()->editEvents(*m_selectedHighlights, m_currentEvents, m_currentTimedEvents);
}

// Gives each item the whole untimed list, not just the names it had. Take X with A and K at 12 s,
// Y with B, and C added in the sheet: X becomes K at 12 s, A, B, C, and Y becomes A, B, C.
void EditEventsWindowController::savePlaylistHighlights()
{
    const auto& items = *m_selectedPlaylistHighlights;
    const bool single = items.size() == 1;
    // One step on each undo manager the items use (one, as a rule).
    std::vector<UndoManager*> managers;
    // Items may share an undo manager. Each manager is collected once, so that it gets one group
    // and the user one step to undo.
    for (const auto& item : items) {
        UndoManager* manager = item->undoManager();
        if (manager && std::find(managers.begin(), managers.end(), manager) == managers.end())
            managers.push_back(manager);
    }
    for (UndoManager* manager : managers)
        manager->beginUndoGrouping();
    // Each item's list is replaced whole, so its undo puts back the very events in their order.
    for (const auto& item : items) {
        PlaylistHighlight::EventList replaced;
        if (!single) {
            for (const auto& event : item->events()) {
                // With several items the sheet does not show timed events, so each item keeps its
                // own; leaving this out would delete them on save. With a single item they come
                // from the edited list below instead.
                if (event->time)
                    replaced.push_back(event);
            }
        }
        // New event objects are made for each item, so no two items share one.
        for (const EditEvent& entry : m_currentEvents)
            replaced.push_back(std::make_shared<PlaylistEvent>(entry.name, std::nullopt, item));
        if (single) {
            for (const EditEvent& entry : m_currentTimedEvents) {
                if (entry.time)
                    replaced.push_back(std::make_shared<PlaylistEvent>(entry.name, entry.time, item));
            }
        }
        item->setEvents(std::move(replaced));
    }
    for (UndoManager* manager : managers) {
        // Named while the group is still open, so the name belongs to this step. Each group begun
        // above is ended here.
        manager->setActionName(localized("edit events", "Edit events"));
        manager->endUndoGrouping();
    }
}

// Lets go of the items and documents at once, although the window itself is deleted later.
// Afterwards save() would write nothing, as neither item list is set.
void EditEventsWindowController::clear()
{
    m_selectedHighlights.reset();
    m_selectedPlaylistHighlights.reset();
    m_currentEvents.clear();
    m_currentTimedEvents.clear();
    // The models are reloaded directly because reloadEvents() would also fill the combo box again
    // from a document that is being let go.
    tableModel(m_eventsTable)->reload();
    tableModel(m_timedEventsTable)->reload();
    m_theDocument = nullptr;
    m_playlistDocument = WeakHost<PlaylistDocumentHost>();
    m_editEvents = nullptr;
}
