/*
 * Shows the alternate and push states of the selected button in two tables and lets the user add,
 * edit, reorder, copy and delete them. Each table has a StateRowModel that keeps only the button
 * and reads its states afresh on every query, so the model must be reloaded after a list changes.
 * Changes to the lists build a new vector and pass it to the Highlightscheme under a named action.
 * update() is the central path: it empties and disables everything, then fills in what suits the
 * selected button. Selecting rows marks the buttons their states refer to on the canvas.
 */
#include "scheme/ui/InspectorAlternateStatesViewController.h"

#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightButtonAlternateStateWindowController.h"
#include "scheme/ui/HighlightButtonPushStateWindowController.h"
#include "scheme/ui/InspectorTables.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using StateKind = HighlightschemeStateDrag::Kind;
using AlternateList = std::vector<std::shared_ptr<HighlightButtonAlternateState>>;
using PushList = std::vector<std::shared_ptr<HighlightButtonPushState>>;

// Returns a copy, empty for a button without a container, so callers can change the list freely
// and compare it with the present one afterwards.
AlternateList alternateStatesOf(const HighlightButton& button)
{
    return button.alternateStates() ? button.alternateStates()->elements() : AlternateList();
}

// Like alternateStatesOf, a copy that is empty when there is no container.
PushList pushStatesOf(const HighlightButton& button)
{
    return button.pushStates() ? button.pushStates()->elements() : PushList();
}

// The colour a state shows: its variable's current colour, else its own; nothing without either.
QVariant stateRowColour(const std::shared_ptr<HighlightVariableColor>& variable, const std::optional<QColor>& color)
{
    if (variable)
        return variable->effectiveColor();
    if (color)
        return *color;
    return {};
}

// Each kind has a format of its own, which keeps rows of one table from being dropped into the
// other.
QString stateRowDragType(StateKind kind)
{
    return QString::fromLatin1(kind == StateKind::alternateStates ? DragType::highlightButtonAlternateStateButton
                                                                  : DragType::highlightButtonPushStateButton);
}

// The pushed button while it is on the board (undo may keep a removed one alive).
std::shared_ptr<HighlightButton> pushedOnBoard(const Highlightscheme* scheme, const HighlightButtonPushState& state)
{
    auto pushed = state.pushedButton();
    return pushed && scheme && scheme->indexOfButton(pushed.get()) ? pushed : nullptr;
}

// The rows of one table: the selected button's states of the kind, in list order.
class StateRowModel : public QAbstractTableModel {
public:
    StateRowModel(HighlightschemeDocument* document, StateKind kind, QObject* parent)
        : QAbstractTableModel(parent)
        , m_document(document)
        , m_kind(kind)
    {
    }

    // Also used with the same button after its list changed, as the model sends no finer signals.
    // A model reset drops the view's selection without emitting selectionChanged, so callouts are
    // not updated by it.
    void reload(const std::shared_ptr<HighlightButton>& button)
    {
        beginResetModel();
        m_button = button;
        endResetModel();
    }
    const std::shared_ptr<HighlightButton>& button() const { return m_button; }
    StateKind kind() const { return m_kind; }

    // Measured on the live list, which may have changed since the last reload; data and
    // dropMimeData check rows against this value.
    std::size_t count() const
    {
        if (!m_button)
            return 0;
        return m_kind == StateKind::alternateStates ? alternateStatesOf(*m_button).size()
                                                    : pushStatesOf(*m_button).size();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Rows have no children, so the table stays flat for a valid parent.
        return parent.isValid() ? 0 : static_cast<int>(count());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : (m_kind == StateKind::alternateStates ? 3 : 4);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (m_kind == StateKind::alternateStates) {
            const char* titles[] = { "If active", "Name", "Colour" };
            return section >= 0 && section < 3 ? localized(titles[section], "alternate states inspector column")
                                               : QVariant();
        }
        const char* titles[] = { "Button", "On", "Name", "Colour" };
        return section >= 0 && section < 4 ? localized(titles[section], "push states inspector column") : QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The view may still ask for a row that has since gone from the list; it gets an empty
        // value instead of a read past the end.
        if (!index.isValid() || !m_button || static_cast<std::size_t>(index.row()) >= count())
            return {};
        const auto row = static_cast<std::size_t>(index.row());
        const bool colourColumn = m_kind == StateKind::alternateStates
            ? index.column() == InspectorAlternateStatesViewController::altColor
            : index.column() == InspectorAlternateStatesViewController::pushColor;
        // The colour column answers only the decoration role, the others only the display role.
        // Display on the colour column compares true with false and stops; decoration on a name
        // column compares false with true and stops; a tooltip on a name column passes the first
        // test and is caught by the second.
        if (colourColumn != (role == Qt::DecorationRole) || (!colourColumn && role != Qt::DisplayRole))
            return {};
        if (m_kind == StateKind::alternateStates) {
            // The list is a temporary, so the state is held by its own shared pointer; a reference
            // into the list would dangle.
            const auto state = alternateStatesOf(*m_button)[row];
            switch (index.column()) {
            case InspectorAlternateStatesViewController::altButtons: {
                QStringList names;
                // A missing button still adds an empty entry, so A, nothing, B reads "A,,B" and
                // the gap can be seen.
                for (const auto& condition : state->conditionalButtons())
                    names << (condition ? condition->name() : QString());
                return names.join(QLatin1Char(','));
            }
            case InspectorAlternateStatesViewController::altName:
                return state->name().value_or(QString());
            // Only the colour column gets here with a decoration role, so the value is a colour
            // for the view to paint.
            default:
                return stateRowColour(state->colorVariable(), state->color());
            }
        }
        const auto state = pushStatesOf(*m_button)[row];
        switch (index.column()) {
        case InspectorAlternateStatesViewController::pushButton: {
            // When the pushed button is off the board the cell stays blank but the row remains, so
            // that table rows keep matching list positions.
            const auto pushed = pushedOnBoard(board().get(), *state);
            return pushed ? pushed->name() : QString();
        }
        case InspectorAlternateStatesViewController::pushAction:
            // Shown as they stand.
            return state->action() == HighlightButtonPushActionType::activate ? QStringLiteral("Activate")
                                                                              : QStringLiteral("Deactivate");
        case InspectorAlternateStatesViewController::pushName:
            return state->name().value_or(QString());
        default:
            return stateRowColour(state->colorVariable(), state->color());
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The empty area below the rows must accept drops too, or nothing could be dropped into an
        // empty table.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }

    QStringList mimeTypes() const override { return { stateRowDragType(m_kind) }; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // The button's place on the board and the rows; nothing for a button no longer on it.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        auto scheme = board();
        // The position on the board identifies the source button in the drag data; the canvas
        // looks the button up by it.
        const auto position = scheme && m_button ? scheme->indexOfButton(m_button.get()) : std::nullopt;
        // With null data the view starts no drag.
        if (!position)
            return nullptr;
        std::vector<std::size_t> rows;
        // The view passes one index per cell, so a fully selected row can appear once for each of
        // its columns; fromIndexes receives them as they come.
        for (const QModelIndex& index : indexes)
            rows.push_back(static_cast<std::size_t>(index.row()));
        // release gives the object to the caller, which owns the result of mimeData by Qt's rules.
        return HighlightschemeStateDrag::mimeData(
            m_kind, static_cast<std::int64_t>(*position), IndexSet::fromIndexes(std::move(rows)))
            .release();
    }

    // Judges by format alone. Whether the rows exist in this list is checked at the drop.
    bool canDropMimeData(const QMimeData* mime, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return mime && mime->hasFormat(stateRowDragType(m_kind));
    }

    // The rows apply to this table's button; a drop onto a row counts as a drop above the next one. Copies
    // (Ctrl) stand at the drop place, the dragged states where they were.
    bool dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int, const QModelIndex& parent) override
    {
        auto scheme = board();
        if (!mime || !scheme || !m_button || !canDropMimeData(mime, action, row, 0, parent))
            return false;
        const auto drag = HighlightschemeStateDrag::source(*mime);
        // Rows of the other kind, or rows that do not fit the present list, end the drop without a
        // change.
        const auto rows = drag && drag->kind == m_kind ? TableRowDrag::rowsWithin(drag->rows, count()) : std::nullopt;
        if (!rows)
            return false;
        // Qt gives row -1 and a valid parent for a drop onto a row, and a row number with an
        // invalid parent for one between rows; both are passed on so that one insertion place
        // comes out.
        const std::size_t destination
            = TableRowDrag::dropDestination(row, parent.isValid() ? parent.row() : -1, count());
        const bool copy = action == Qt::CopyAction;
        if (m_kind == StateKind::alternateStates) {
            // Works on a copy so that it can be compared with the button's own list before the
            // board is involved.
            auto list = alternateStatesOf(*m_button);
            if (copy) {
                // The copies are collected first and inserted together. Inserting inside the loop
                // would shift the later row numbers and invalidate the reference to the state
                // being copied. With A B C D, rows 0 and 2 and destination 3, the result is A B C
                // A' C' D.
                AlternateList copies;
                for (std::size_t dragged : *rows) {
                    const auto& state = list[dragged];
                    // A copy needs the same owner as its original, so a state that has none is
                    // left out.
                    if (state->states())
                        copies.push_back(HighlightButtonAlternateState::create(state->name(), state->color(),
                            state->colorVariable(), state->conditionalButtons(), state->states()));
                }
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(destination), copies.begin(), copies.end());
            } else {
                // The whole move happens here. The model overrides neither removeRows nor setData,
                // so the view's own clean-up after a move drag has no effect on the list.
                TableRowDrag::moveRows(list, *rows, destination);
            }
            // Compares the pointers in order. A row dropped back at its own place gives an equal
            // list, and then no action is sent to the board.
            if (list != alternateStatesOf(*m_button))
                scheme->setAlternateStates(m_button, std::move(list),
                    copy ? QStringLiteral("copy alternate states") : QStringLiteral("reorder alternate states"));
        } else {
            auto list = pushStatesOf(*m_button);
            if (copy) {
                PushList copies;
                for (std::size_t dragged : *rows) {
                    const auto& state = list[dragged];
                    // As with a drop on the canvas, a push state whose button has left the board
                    // is not copied.
                    if (state->states() && pushedOnBoard(scheme.get(), *state))
                        copies.push_back(std::make_shared<HighlightButtonPushState>(state->name(), state->color(),
                            state->colorVariable(), state->pushedButton(), state->action(), state->states()));
                }
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(destination), copies.begin(), copies.end());
            } else {
                TableRowDrag::moveRows(list, *rows, destination);
            }
            if (list != pushStatesOf(*m_button))
                scheme->setPushStates(m_button, std::move(list),
                    copy ? QStringLiteral("copy push states") : QStringLiteral("reorder push states"));
        }
        // The states are read live, but the view still needs the reset to learn that rows changed.
        // This also clears the row selection.
        reload(m_button);
        return true;
    }

private:
    // Null when the document is gone or has no board; callers check for it.
    std::shared_ptr<Highlightscheme> board() const { return m_document ? m_document->highlightscheme() : nullptr; }

    // A QPointer becomes null by itself when the document is destroyed, so the model can outlast
    // it.
    QPointer<HighlightschemeDocument> m_document;
    StateKind m_kind;
    std::shared_ptr<HighlightButton> m_button;
};

// The unchecked cast holds because makeTable gives both tables a StateRowModel; it must not be
// used on any other table.
StateRowModel* stateRowModel(QTableView* table)
{
    return static_cast<StateRowModel*>(table->model());
}

// The list without the entries at `rows`; rows past its end are skipped.
template <typename T> std::vector<T> withoutStateRows(std::vector<T> list, const std::vector<std::size_t>& rows)
{
    // Goes from the back so that erasing does not shift rows still to come, which requires
    // ascending rows. From A B C D with rows 1 and 3, D goes first, then B, leaving A C. From the
    // front, B would go first, row 3 would then lie past the end, and D would stay.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*row));
    }
    return list;
}

// The two types for which the state change setting has a meaning; for others the combo box is
// disabled.
bool stateOwnerChangesWithState(HighlightButtonType type)
{
    return type == HighlightButtonType::Highlight || type == HighlightButtonType::Toggle;
}

} // namespace

// Builds the controls and connections only. The tables stay without a button until viewDidLoad
// calls update.
InspectorAlternateStatesViewController::InspectorAlternateStatesViewController(
    HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("InspectorAlternateStatesViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* allowRow = new QHBoxLayout;
    allowRow->addWidget(new QLabel(localized("Allow state changes:", "alternate states inspector"), this));
    m_allowButtonState = new QComboBox(this);
    m_allowButtonState->setObjectName(QStringLiteral("allowButtonState"));
    // The enum value is stored as item data, so finding and reading back the choice depends
    // neither on the translated title nor on the item order.
    m_allowButtonState->addItem(localized("Always", "alternate states inspector, allow state change"),
        static_cast<int>(HighlightButtonAllowChangeStateType::always));
    m_allowButtonState->addItem(localized("If active", "alternate states inspector, allow state change"),
        static_cast<int>(HighlightButtonAllowChangeStateType::ifActive));
    m_allowButtonState->addItem(localized("If inactive", "alternate states inspector, allow state change"),
        static_cast<int>(HighlightButtonAllowChangeStateType::ifInactive));
    allowRow->addWidget(m_allowButtonState, 1);
    layout->addLayout(allowRow);
    m_labelAlternateStates = new QLabel(localized("Alternate states", "alternate states inspector"), this);
    m_labelAlternateStates->setObjectName(QStringLiteral("labelAlternateStates"));
    m_btnAddAlternateState = new QPushButton(this);
    m_btnAddAlternateState->setObjectName(QStringLiteral("btnAddAlternateState"));
    m_tableViewAlternateStates = makeTable(alternateStatesTable);
    InspectorTables::addTableSection(*layout, *m_labelAlternateStates, *m_btnAddAlternateState,
        localized("Add an alternate state", "alternate states inspector"), *m_tableViewAlternateStates);
    m_labelPushStates = new QLabel(localized("Push states", "alternate states inspector"), this);
    m_labelPushStates->setObjectName(QStringLiteral("labelPushStates"));
    m_btnAddPushState = new QPushButton(this);
    m_btnAddPushState->setObjectName(QStringLiteral("btnAddPushState"));
    m_tableViewPushStates = makeTable(pushStatesTable);
    InspectorTables::addTableSection(*layout, *m_labelPushStates, *m_btnAddPushState,
        localized("Add a push state", "alternate states inspector"), *m_tableViewPushStates);

    // activated fires only on a choice by the user. The setCurrentIndex in enableControls
    // therefore does not come back here and write the displayed value into the selected buttons.
    connect(m_allowButtonState, &QComboBox::activated, this,
        &InspectorAlternateStatesViewController::allowButtonStateChosen);
    // A null state makes the sheet add a new one; opening an existing row passes that row's state.
    connect(m_btnAddAlternateState, &QPushButton::clicked, this, [this] { showAlternateStateSheet(nullptr); });
    connect(m_btnAddPushState, &QPushButton::clicked, this, [this] { showPushStateSheet(nullptr); });
    connect(m_tableViewAlternateStates, &QTableView::doubleClicked, this,
        &InspectorAlternateStatesViewController::openExistingAlternateState);
    connect(m_tableViewPushStates, &QTableView::doubleClicked, this,
        &InspectorAlternateStatesViewController::openExistingPushState);
}

InspectorAlternateStatesViewController::~InspectorAlternateStatesViewController() = default;

HighlightButtonAlternateStateWindowController*
InspectorAlternateStatesViewController::alternateStateWindowController() const
{
    return m_alternateStateWindowController;
}

HighlightButtonPushStateWindowController* InspectorAlternateStatesViewController::pushStateWindowController() const
{
    return m_pushStateWindowController;
}

// The identifier serves twice: as object name and to choose the kind of state. Any text other than
// alternateStatesTable gives a push state table.
QTableView* InspectorAlternateStatesViewController::makeTable(const char* identifier)
{
    const bool alternate = qstrcmp(identifier, alternateStatesTable) == 0;
    auto* table = new QTableView(this);
    table->setObjectName(QString::fromLatin1(identifier));
    // The table is the model's parent, so both are deleted together.
    table->setModel(
        new StateRowModel(m_document, alternate ? StateKind::alternateStates : StateKind::pushStates, table));
    // Rows also leave the table: onto another button of the canvas.
    InspectorTables::setUpRowTable(*table, QAbstractItemView::DragDrop);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setMinimumHeight(110);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be tied to the old one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, table] { markInvolvedButtons(table); });
    return table;
}

void InspectorAlternateStatesViewController::viewDidLoad()
{
    update();
}

std::shared_ptr<Highlightscheme> InspectorAlternateStatesViewController::scheme() const
{
    return m_document ? m_document->highlightscheme() : nullptr;
}

// Null when there is no single button to edit; callers then leave the lists alone.
std::shared_ptr<HighlightButton> InspectorAlternateStatesViewController::selectedButton() const
{
    return InspectorTables::singleSelectedButton(m_document);
}

// The selections are cleared before the models are reset. Clearing a selection emits
// selectionChanged, which takes the callouts off the canvas; the reset alone would be silent and
// leave them there.
void InspectorAlternateStatesViewController::update()
{
    m_tableViewPushStates->clearSelection();
    m_tableViewAlternateStates->clearSelection();
    disableControls();
    if (const auto button = selectedButton())
        enableControls(button);
}

// The starting point of every update, so enableControls only has to switch things on and no rows
// of an earlier button remain.
void InspectorAlternateStatesViewController::disableControls()
{
    m_allowButtonState->setEnabled(false);
    InspectorTables::enable(*m_labelAlternateStates, *m_btnAddAlternateState, *m_tableViewAlternateStates, false);
    InspectorTables::enable(*m_labelPushStates, *m_btnAddPushState, *m_tableViewPushStates, false);
    stateRowModel(m_tableViewAlternateStates)->reload(nullptr);
    stateRowModel(m_tableViewPushStates)->reload(nullptr);
}

void InspectorAlternateStatesViewController::enableControls(const std::shared_ptr<HighlightButton>& button)
{
    if (!button)
        return;
    // Only buttons that stay active can make their look depend on being active.
    const bool changes = stateOwnerChangesWithState(button->type());
    m_allowButtonState->setEnabled(changes);
    // For other types the box shows Always without changing the value stored in the button.
    const auto shown = changes ? button->allowChangeState() : HighlightButtonAllowChangeStateType::always;
    m_allowButtonState->setCurrentIndex(m_allowButtonState->findData(static_cast<int>(shown)));
    InspectorTables::enable(*m_labelAlternateStates, *m_btnAddAlternateState, *m_tableViewAlternateStates, true);
    stateRowModel(m_tableViewAlternateStates)->reload(button);
    // The push table stays disabled and empty, as disableControls left it, because a Visual button
    // takes no push states.
    if (button->type() == HighlightButtonType::Visual)
        return;
    InspectorTables::enable(*m_labelPushStates, *m_btnAddPushState, *m_tableViewPushStates, true);
    stateRowModel(m_tableViewPushStates)->reload(button);
}

// Writes to every selected button, whereas the tables deal with a single one. The number must map
// to a known enum value.
void InspectorAlternateStatesViewController::allowButtonStateChosen()
{
    auto board = scheme();
    const auto value = highlightButtonAllowChangeStateType(m_allowButtonState->currentData().toInt());
    // The index is tested as well, because without a current item the data is invalid and toInt
    // gives 0, which could pass for a real choice.
    if (!board || !value || m_allowButtonState->currentIndex() < 0)
        return;
    const auto selected = board->selectedHighlightButtons();
    if (!selected.empty())
        board->setButtonsValue(selected, HighlightButtonSetValueForType::allowChangeState, *value);
}

void InspectorAlternateStatesViewController::showAlternateStateSheet(
    const std::shared_ptr<HighlightButtonAlternateState>& state)
{
    const auto button = selectedButton();
    // One sheet of this kind at a time: a second request while one is held is dropped.
    if (!button || m_alternateStateWindowController)
        return;
    auto* sheet = new HighlightButtonAlternateStateWindowController(window());
    // The sheet receives its button and state before it is opened.
    sheet->configure(button, state);
    m_alternateStateWindowController = sheet;
    // The callback reads the lists again, as the sheet may have changed them.
    InspectorTables::openSheet(*sheet, *this, [this] { update(); });
}

void InspectorAlternateStatesViewController::showPushStateSheet(const std::shared_ptr<HighlightButtonPushState>& state)
{
    const auto button = selectedButton();
    // Also refuses Visual buttons, in line with the disabled push table and the drops on the
    // canvas.
    if (!button || button->type() == HighlightButtonType::Visual || m_pushStateWindowController)
        return;
    auto* sheet = new HighlightButtonPushStateWindowController(window());
    sheet->configure(button, state);
    m_pushStateWindowController = sheet;
    InspectorTables::openSheet(*sheet, *this, [this] { update(); });
}

// With several rows selected only the first one opens. The states are read anew from the button,
// so the row is checked against the present list before use.
void InspectorAlternateStatesViewController::openExistingAlternateState()
{
    const auto rows = InspectorTables::selectedRows(*m_tableViewAlternateStates);
    const auto button = selectedButton();
    if (rows.empty() || !button)
        return;
    const auto states = alternateStatesOf(*button);
    if (rows.front() < states.size())
        showAlternateStateSheet(states[rows.front()]);
}

void InspectorAlternateStatesViewController::openExistingPushState()
{
    const auto rows = InspectorTables::selectedRows(*m_tableViewPushStates);
    const auto button = selectedButton();
    if (rows.empty() || !button)
        return;
    const auto states = pushStatesOf(*button);
    if (rows.front() < states.size())
        showPushStateSheet(states[rows.front()]);
}

// Deletes the selected rows of both tables, each with its own named action, and calls the board
// for a kind only if rows of it are selected.
void InspectorAlternateStatesViewController::deleteSelectedStates()
{
    auto board = scheme();
    const auto button = selectedButton();
    if (!board || !button)
        return;
    // Both selections are read before the first change, since changing the board could lead to a
    // reload that clears them.
    const auto alternateRows = InspectorTables::selectedRows(*m_tableViewAlternateStates);
    const auto pushRows = InspectorTables::selectedRows(*m_tableViewPushStates);
    if (!alternateRows.empty() && button->alternateStates()) {
        board->setAlternateStates(button, withoutStateRows(alternateStatesOf(*button), alternateRows),
            QStringLiteral("remove alternate state"));
    }
    if (!pushRows.empty() && button->pushStates())
        board->setPushStates(
            button, withoutStateRows(pushStatesOf(*button), pushRows), QStringLiteral("remove push state"));
    // Needed as the models do not notice by themselves that rows have gone.
    update();
}

void InspectorAlternateStatesViewController::keyPressEvent(QKeyEvent* event)
{
    // The delete keys stop here, also when nothing is deleted.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteSelectedStates();
        // An accepted key is not passed on to the parent widget, so it cannot trigger a deletion
        // there.
        event->accept();
        return;
    }
    QorlViewController::keyPressEvent(event);
}

// Callouts are rebuilt from scratch at each selection change of either table. A selection in one
// table thus replaces marks left by the other, and an empty selection simply removes them.
void InspectorAlternateStatesViewController::markInvolvedButtons(QTableView* table)
{
    auto board = scheme();
    if (!board)
        return;
    for (const auto& button : board->storedHighlightButtons())
        button->setCallout(false);
    // Taken from the model rather than from the board's selection, because the row numbers belong
    // to the list this table is showing.
    const auto button = stateRowModel(table)->button();
    if (button) {
        const auto rows = InspectorTables::selectedRows(*table);
        if (table == m_tableViewAlternateStates) {
            const auto states = alternateStatesOf(*button);
            for (std::size_t row : rows) {
                // The list may have become shorter since the rows were selected.
                if (row >= states.size())
                    continue;
                for (const auto& condition : states[row]->conditionalButtons()) {
                    if (condition)
                        condition->setCallout(true);
                }
            }
        } else {
            const auto states = pushStatesOf(*button);
            for (std::size_t row : rows) {
                // Both a row past the end and a pushed button that is off the board give null here
                // and are skipped.
                if (const auto pushed = row < states.size() ? pushedOnBoard(board.get(), *states[row]) : nullptr)
                    pushed->setCallout(true);
            }
        }
    }
    // Posted even when nothing was marked, so that the edit view also redraws after callouts were
    // taken away.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateHighlightEditView), board.get());
}
