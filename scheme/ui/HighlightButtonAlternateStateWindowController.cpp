/*
 * Edits the conditions and appearance of one alternate state on a working copy and writes them to
 * the button on Save. configure() loads the copy; the table model works on the sheet's condition
 * list by reference, and the pop-up, the model and addCondition() share one cached list of
 * candidate buttons, in which a cell's edit value is a position. Code that changes the conditions
 * outside the model must call reloadTable() afterwards. ok() decides whether there is enough to
 * save, and saveState() builds a new state and passes the button's list through the scheme.
 */
#include "scheme/ui/HighlightButtonAlternateStateWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/InspectorTables.h"
#include "scheme/ui/PopUpCellDelegate.h"
#include "services/Functions.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

const QString conditionDragType = QString::fromLatin1(DragType::highlightButtonAlternateStateButton);

// The conditions table: one row per conditional button, read as a sentence.
class AlternateConditionModel : public QAbstractTableModel {
public:
    // The sheet is the model's parent and owns the list, so both references stay valid while the
    // model is in use.
    AlternateConditionModel(HighlightButtonAlternateStateWindowController& sheet, Highlightscheme::ButtonList& rows)
        : QAbstractTableModel(&sheet)
        , m_sheet(sheet)
        , m_rows(rows)
    {
    }

    void reload()
    {
        // The list has already changed when this is called, so a reset makes the view read
        // everything again instead of following single insertions and removals.
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Conditions are erased before the model is reset, so the view could still ask for a row
        // that no longer exists.
        if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows.size())
            return {};
        switch (index.column()) {
        case HighlightButtonAlternateStateWindowController::stateIf:
            if (role != Qt::DisplayRole)
                return {};
            // The word follows the position, not the button: a condition dragged to the top
            // changes from "And" to "If".
            return index.row() == 0 ? localized("If",
                       "the start of the if in the alternate state window. if .... is currently "
                       "active")
                                    : localized("And",
                                        "the next line of the if in the alternate state window. and .... is "
                                        "currently active");
        case HighlightButtonAlternateStateWindowController::stateButton: {
            const auto& possible = m_sheet.possibleStateButtons();
            const auto found
                = std::find(possible.begin(), possible.end(), m_rows[static_cast<std::size_t>(index.row())]);
            // A condition whose button is not a candidate shows a blank cell but stays in the
            // list.
            if (found == possible.end())
                return {};
            // The position matches the pop-up's entries because both come from
            // possibleStateButtons(); setData() turns it back into a button.
            if (role == Qt::EditRole)
                return static_cast<int>(found - possible.begin());
            if (role == Qt::DisplayRole)
                return StateSheet::candidateTitle(**found);
            return {};
        }
        case HighlightButtonAlternateStateWindowController::stateActive:
            if (role != Qt::DisplayRole)
                return {};
            return localized("is currently active",
                "The last part of the if statement in the alternate state window. if .... is currently active or "
                "and ... is currently active");
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The invalid index stands for the empty area of the table, where a dragged row may also
        // be dropped.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        if (index.column() == HighlightButtonAlternateStateWindowController::stateButton)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const auto& possible = m_sheet.possibleStateButtons();
        bool ok = false;
        const int position = value.toInt(&ok);
        // The value must be a number within the candidate list: with 3 candidates, 0 to 2 are
        // accepted. The same button may be chosen in several rows.
        if (role != Qt::EditRole || index.column() != HighlightButtonAlternateStateWindowController::stateButton
            || static_cast<std::size_t>(index.row()) >= m_rows.size() || !ok || position < 0
            || static_cast<std::size_t>(position) >= possible.size())
            return false;
        m_rows[static_cast<std::size_t>(index.row())] = possible[static_cast<std::size_t>(position)];
        emit dataChanged(index, index);
        return true;
    }

    QStringList mimeTypes() const override { return { conditionDragType }; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        std::vector<std::size_t> rows;
        // Qt passes one index per selected cell, so a fully selected row brings its number three
        // times.
        for (const QModelIndex& index : indexes)
            rows.push_back(static_cast<std::size_t>(index.row()));
        // Ownership of the data passes to the caller, as Qt expects from mimeData().
        return TableRowDrag::mimeData(conditionDragType, IndexSet::fromIndexes(std::move(rows))).release();
    }

    bool dropMimeData(const QMimeData* mime, Qt::DropAction, int row, int, const QModelIndex& parent) override
    {
        // The current row count goes along so that the dragged rows can be checked against the
        // list.
        const auto rows = mime ? TableRowDrag::draggedRows(*mime, conditionDragType, m_rows.size()) : std::nullopt;
        if (!rows)
            return false;
        // Qt reports a drop onto a row as row -1 with that row as parent, and a drop between rows
        // as the row number with no parent; both forms are passed on.
        TableRowDrag::moveRows(
            m_rows, *rows, TableRowDrag::dropDestination(row, parent.isValid() ? parent.row() : -1, m_rows.size()));
        reload();
        return true;
    }

private:
    HighlightButtonAlternateStateWindowController& m_sheet;
    Highlightscheme::ButtonList& m_rows;
};

} // namespace

HighlightButtonAlternateStateWindowController::HighlightButtonAlternateStateWindowController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HighlightButtonAlternateStateWindowController"));
    setWindowTitle(localized("Alternate state", "alternate state window title"));
    setMinimumWidth(460);
    auto* form = new QFormLayout(this);
    m_fields = new StateAppearanceFields(this, form);
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    // The view does not own its model; the sheet does, as its parent. The list is still empty
    // here, so no candidates are needed yet.
    m_tableView->setModel(new AlternateConditionModel(*this, m_stateButtons));
    m_tableView->setItemDelegateForColumn(stateButton,
        new PopUpCellDelegate(
            [this](QComboBox& popUp, const QModelIndex&) {
                for (const auto& button : possibleStateButtons())
                    popUp.addItem(StateSheet::candidateTitle(*button));
            },
            this));
    InspectorTables::setUpRowTable(*m_tableView, QAbstractItemView::InternalMove);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(stateButton, QHeaderView::Stretch);
    m_tableView->setMinimumHeight(140);
    form->addRow(m_tableView);
    auto* add = new QPushButton(localized("Add condition", "alternate state window"), this);
    add->setObjectName(QStringLiteral("addCondition"));
    form->addRow(add);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("Save", "alternate state window"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);

    connect(add, &QPushButton::clicked, this, &HighlightButtonAlternateStateWindowController::addCondition);
    connect(buttons, &QDialogButtonBox::accepted, this, &HighlightButtonAlternateStateWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &HighlightButtonAlternateStateWindowController::cancel);
    // Comes last because it uses the fields, the table and its model. It leaves the sheet ready
    // for a new state, with no button.
    configure(nullptr, nullptr);
}

const Highlightscheme::ButtonList& HighlightButtonAlternateStateWindowController::possibleStateButtons()
{
    // Computed on first use and kept until the next configure(), so the positions handed out as
    // edit values keep their meaning while the sheet is open.
    if (!m_possibleStateButtons) {
        m_possibleStateButtons = StateSheet::candidateButtons(m_currentButton, [](const HighlightButton& button) {
            return button.type() == HighlightButtonType::Highlight || button.type() == HighlightButtonType::Toggle;
        });
    }
    return *m_possibleStateButtons;
}

void HighlightButtonAlternateStateWindowController::configure(
    const std::shared_ptr<HighlightButton>& button, const std::shared_ptr<HighlightButtonAlternateState>& state)
{
    m_currentButton = button;
    // The candidates depend on the button, so the cached list must go before the table is read
    // again.
    m_possibleStateButtons.reset();
    m_currentButtonState = state;
    auto scheme = button ? button->highlightscheme() : nullptr;
    if (state) {
        // Copies the list, so adding, moving or deleting conditions leaves the state itself alone
        // until Save.
        m_stateButtons = state->conditionalButtons();
        m_fields->show(scheme, state->name(), state->color(), state->colorVariable());
    } else {
        m_stateButtons.clear();
        m_fields->show(scheme, std::nullopt, std::nullopt, nullptr);
    }
    reloadTable();
}

void HighlightButtonAlternateStateWindowController::reloadTable()
{
    // The cast holds because the constructor gives the view this model; replacing it would break
    // this.
    static_cast<AlternateConditionModel*>(m_tableView->model())->reload();
}

void HighlightButtonAlternateStateWindowController::addCondition()
{
    // Also guards the front() below, which needs a non-empty list.
    if (possibleStateButtons().empty()) {
        Functions::runModalAlert(localized("There are no buttons to use for alternate states in the highlight scheme.",
                                     "highlight button conditional issue"),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    // The first candidate is a starting value that may repeat an existing condition; the analyst
    // picks another in the row's pop-up.
    m_stateButtons.push_back(possibleStateButtons().front());
    reloadTable();
}

void HighlightButtonAlternateStateWindowController::deleteSelectedConditions()
{
    const auto rows = InspectorTables::selectedRows(*m_tableView);
    // Goes from the last row to the first, relying on ascending rows: for 1 and 3, erasing 1 first
    // would move row 3 to position 2 and the wrong condition would go.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row < m_stateButtons.size())
            m_stateButtons.erase(m_stateButtons.begin() + static_cast<std::ptrdiff_t>(*row));
    }
    reloadTable();
}

void HighlightButtonAlternateStateWindowController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteSelectedConditions();
        event->accept();
        return;
    }
    // Other keys keep their dialog meaning; Escape, for instance, rejects the dialog with the same
    // result 0 as cancel().
    QDialog::keyPressEvent(event);
}

void HighlightButtonAlternateStateWindowController::cancel()
{
    done(0);
}

void HighlightButtonAlternateStateWindowController::ok()
{
    // Both parts are needed: something alternate to show and at least one condition. If the
    // analyst agrees to drop the changes, the sheet ends with 1 without saving, and an edited
    // state stays as it was; otherwise it stays open.
    if (!m_fields->hasAlternate() || m_stateButtons.empty()) {
        if (Functions::confirm(localized("You can not save an alternate state without conditional buttons, an "
                                         "alternate name or an alternate colour. Do you want to ignore the changes "
                                         "made to the state?",
                "highlight editor")))
            done(1);
        return;
    }
    if (m_currentButton)
        saveState();
    done(1);
}

void HighlightButtonAlternateStateWindowController::saveState()
{
    auto scheme = m_currentButton->highlightscheme();
    const auto name = m_fields->chosenName();
    if (scheme && name)
        StateSheet::registerNameVariables(*scheme, *name);
    // A button without a list gets an empty one attached first, because the new state is created
    // with the list it belongs to.
    auto list = m_currentButton->alternateStates();
    if (!list) {
        list = std::make_shared<HighlightButtonAlternateStates>(m_currentButton);
        m_currentButton->setAlternateStates(list);
    }
    // The edited state is not altered: a new one is built from the fields and takes its place. For
    // a new state m_currentButtonState is null.
    auto elements = StateSheet::withStateInPlace(list->elements(), m_currentButtonState,
        HighlightButtonAlternateState::create(
            name, m_fields->chosenColor(), m_fields->chosenColourVariable(), m_stateButtons, list));
    // The scheme makes the change under the given action name, which is what makes it undoable. A
    // button without a scheme has its list assigned directly, with no undo step.
    if (scheme)
        scheme->setAlternateStates(m_currentButton, std::move(elements), QStringLiteral("edit alternate state"));
    else
        list->elements() = std::move(elements);
}
