/*
 * Fills and edits two tables of the selected button's triggers, one for the triggers run on
 * activation and one for those run on deactivation. Each table has its own model, which copies the
 * trigger list from the document's board when it is reloaded; edits, drops and deletions are
 * written to the board, not kept in the model. Refreshes go through update(), which looks up the
 * selected button, switches each section on or off by the button's type and reloads both models.
 * Selecting rows also reaches the board: the buttons those triggers act on get a callout, and a
 * notification asks for the edit view to be updated.
 */
#include "scheme/ui/InspectorAutomationViewController.h"

#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonType.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightButtonTriggerWindowController.h"
#include "scheme/ui/InspectorTables.h"
#include "scheme/ui/PopUpCellDelegate.h"
#include "services/Bundle.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// The application's picture of that name; an empty icon where it has none.
const QIcon& automationImage(const QString& name)
{
    // Lookups that find no picture are stored too, as an empty icon, so a missing resource is
    // searched for only once. The returned references stay valid because std::map does not move
    // its entries when others are added.
    static std::map<QString, QIcon> loaded;
    if (const auto found = loaded.find(name); found != loaded.end())
        return found->second;
    const auto path = Bundle::pathForResource(name, QStringLiteral("svg"));
    return loaded.emplace(name, path ? QIcon(*path) : QIcon()).first->second;
}

// Activate, deactivate and toggle: the items of the action pop-up.
const QString& automationActionTitle(int item)
{
    // Translated once, on the first call, and kept for the rest of the run. The order must match
    // the action values: item i stands for the action with value i + 1.
    static const QString titles[] = { localized("Activate", "automation inspector, action"),
        localized("Deactivate", "automation inspector, action"), localized("Toggle", "automation inspector, action") };
    return titles[std::clamp(item, 0, 2)];
}

// Decides two things: whether a selected button gets the deactivation table, and whether a
// triggered button offers deactivate and toggle in the action pop-up.
bool automationClosable(const HighlightButton& button)
{
    return button.type() == HighlightButtonType::Highlight || button.type() == HighlightButtonType::Toggle;
}

// Item-data role of the action column: whether the triggered button can be deactivated or toggled.
constexpr int automationClosableRole = Qt::UserRole + 2;

// The rows of one table: the selected button's triggers of the kind before its own action, a null entry for
// the own row, then those after it.
class AutomationTriggerModel : public QAbstractTableModel {
public:
    AutomationTriggerModel(HighlightschemeDocument* document, HighlightTriggerType kind, QObject* parent)
        : QAbstractTableModel(parent)
        , m_document(document)
        , m_kind(kind)
    {
    }

    // Rows of `button` (none without one).
    void reload(const std::shared_ptr<HighlightButton>& button)
    {
        // The reset makes the view drop its selection and indexes, which refer to the old rows. A
        // selection model that is reset emits no selectionChanged, so work tied to that signal has
        // to be done before this call.
        beginResetModel();
        m_button = button;
        m_rows.clear();
        auto scheme = board();
        if (button && scheme) {
            // Relies on the board returning the triggers that run before the action ahead of those
            // that run after it, since the own row goes in front of the first "after" trigger.
            // With A before and B after, the rows are A, null, B.
            const auto sorted = scheme->sortedTriggers(*button, m_kind);
            bool ownRow = false;
            for (const auto& trigger : sorted) {
                if (!ownRow && trigger->order() == HighlightTriggerOrder::after) {
                    m_rows.push_back(nullptr);
                    ownRow = true;
                }
                m_rows.push_back(trigger);
            }
            // Without any "after" trigger the own row comes last, so a button with no triggers
            // still shows one row.
            if (!ownRow)
                m_rows.push_back(nullptr);
        }
        endResetModel();
    }

    // Gives null both for the own row and for a row out of range, so callers need a single check.
    // The reference points into m_rows and must not be kept across a reload.
    const std::shared_ptr<HighlightTrigger>& triggerAt(int row) const
    {
        static const std::shared_ptr<HighlightTrigger> none;
        return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)] : none;
    }

    // The format differs by kind, so a row dragged from the activation table is not accepted by
    // the deactivation table, or the other way round.
    QString dragType() const
    {
        return QString::fromLatin1(
            m_kind == HighlightTriggerType::onActivate ? DragType::triggerOnActivate : DragType::triggerOnDeactivate);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case InspectorAutomationViewController::highlightName:
            return localized("Button", "automation inspector column");
        case InspectorAutomationViewController::highlightTriggerAction:
            return localized("Action", "automation inspector column");
        default:
            return QString();
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_button)
            return {};
        const auto& trigger = triggerAt(index.row());
        const auto& triggered = trigger ? trigger->triggeredButton() : nullptr;
        switch (index.column()) {
        case InspectorAutomationViewController::highlightIcon: {
            // A trigger whose button is gone keeps its row, with neither icon nor name, so it can
            // still be selected and deleted. The arrow picture is for the own row alone.
            if (trigger && !triggered)
                return {};
            const QString name = trigger ? typeIconName(triggered->type()) : QStringLiteral("arrow.right.to.line.alt");
            if (role == InspectorAutomationViewController::imageNameRole)
                return name;
            if (role == Qt::DecorationRole)
                return automationImage(name);
            return {};
        }
        case InspectorAutomationViewController::highlightName:
            if (role != Qt::DisplayRole)
                return {};
            if (!trigger)
                return m_button->name() + QStringLiteral(" (self)");
            return triggered ? triggered->name() : QString();
        case InspectorAutomationViewController::highlightTriggerAction: {
            if (!trigger)
                return {};
            // Actions count from 1 and pop-up items from 0: action 3 is item 2, "Toggle". An
            // action of 0 would give -1, which is shown as empty text.
            const int item = static_cast<int>(trigger->action()) - 1;
            if (role == Qt::EditRole)
                return item;
            if (role == Qt::DisplayRole)
                return item >= 0 ? automationActionTitle(item) : QString();
            if (role == automationClosableRole)
                return triggered && automationClosable(*triggered);
            return {};
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // An invalid index stands for the area outside the rows; allowing drops there lets a row
        // be dropped between two others or below the last.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        // The own row can be dragged like the others, which moves several triggers to its other
        // side in one go. It has no action, so its action cell is not editable.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        if (index.column() == InspectorAutomationViewController::highlightTriggerAction && triggerAt(index.row()))
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    // The chosen pop-up item i is the action i + 1; anything else, and the own row, is ignored.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.column() != InspectorAutomationViewController::highlightTriggerAction)
            return false;
        const auto& trigger = triggerAt(index.row());
        auto scheme = board();
        bool ok = false;
        const int item = value.toInt(&ok);
        if (!trigger || !scheme || !ok || item < 0 || item > 2)
            return false;
        scheme->updateTrigger(trigger, static_cast<HighlightTriggerActionType>(item + 1));
        // A new action does not change the trigger's place, so the row is repainted without a
        // reload and the selection survives.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }

    QStringList mimeTypes() const override { return { dragType() }; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        std::vector<std::size_t> rows;
        // The view passes one index per selected cell, so a selected row can turn up here once for
        // each of its columns.
        for (const QModelIndex& index : indexes)
            rows.push_back(static_cast<std::size_t>(index.row()));
        // The caller takes ownership of the returned object, hence the release.
        return TableRowDrag::mimeData(dragType(), IndexSet::fromIndexes(std::move(rows))).release();
    }

    bool canDropMimeData(const QMimeData* mime, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return mime && mime->hasFormat(dragType());
    }

    // A drop onto a row counts as a drop above the next one; crossing the own row changes a trigger's order.
    bool dropMimeData(const QMimeData* mime, Qt::DropAction, int row, int, const QModelIndex& parent) override
    {
        auto scheme = board();
        if (!mime || !scheme || !m_button)
            return false;
        const auto rows = TableRowDrag::draggedRows(*mime, dragType(), m_rows.size());
        if (!rows)
            return false;
        // The move is tried on a copy; m_rows changes only when the reload below reads the board's
        // new order.
        auto list = m_rows;
        // For a drop onto a row Qt passes -1 as the row and the target as the parent, while a drop
        // between rows has an invalid parent. Both are handed over so that one destination comes
        // out.
        TableRowDrag::moveRows(
            list, *rows, TableRowDrag::dropDestination(row, parent.isValid() ? parent.row() : -1, m_rows.size()));
        std::vector<Highlightscheme::TriggerPlace> places;
        bool afterOwnRow = false;
        // The place of the own row in the new list decides each trigger's order. It also uses up a
        // position: A, own row, B gives A before at 0 and B after at 2. With the own row dragged
        // to the top, A becomes after at 1 and B after at 2.
        for (std::size_t position = 0; position < list.size(); ++position) {
            if (!list[position]) {
                afterOwnRow = true;
                continue;
            }
            places.push_back(
                { list[position], afterOwnRow ? HighlightTriggerOrder::after : HighlightTriggerOrder::before,
                    static_cast<std::int64_t>(position) });
        }
        scheme->setTriggerPlaces(places, QStringLiteral("reorder triggers"));
        reload(m_button);
        // After a successful move the view asks the model to remove the source rows. This model
        // does not override removeRows, and the inherited one does nothing, so the rows just moved
        // are kept. Overriding it would make a drag delete triggers.
        return true;
    }

private:
    std::shared_ptr<Highlightscheme> board() const { return m_document ? m_document->highlightscheme() : nullptr; }

    // Turns null when the document is destroyed, so board() has to be checked before each use.
    QPointer<HighlightschemeDocument> m_document;
    HighlightTriggerType m_kind;
    std::shared_ptr<HighlightButton> m_button;
    std::vector<std::shared_ptr<HighlightTrigger>> m_rows;
};

// The unchecked cast holds because makeTable gives both tables this model and nothing here
// replaces it.
AutomationTriggerModel* automationModel(QTableView* table)
{
    return static_cast<AutomationTriggerModel*>(table->model());
}

} // namespace

InspectorAutomationViewController::InspectorAutomationViewController(HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("InspectorAutomationViewController"));
    auto* layout = new QVBoxLayout(this);
    m_labelActivateTriggers = new QLabel(localized("When activated", "automation inspector"), this);
    m_labelActivateTriggers->setObjectName(QStringLiteral("labelActivateTriggers"));
    m_outletAddOnActivateTrigger = new QPushButton(this);
    m_outletAddOnActivateTrigger->setObjectName(QStringLiteral("outletAddOnActivateTrigger"));
    m_outletActivateTriggers = makeTable(tableViewActivateTriggers);
    InspectorTables::addTableSection(*layout, *m_labelActivateTriggers, *m_outletAddOnActivateTrigger,
        localized("Add a trigger", "automation inspector"), *m_outletActivateTriggers);
    m_labelDeactivateTriggers = new QLabel(localized("When deactivated", "automation inspector"), this);
    m_labelDeactivateTriggers->setObjectName(QStringLiteral("labelDeactivateTriggers"));
    m_outletAddOnDeactivateTrigger = new QPushButton(this);
    m_outletAddOnDeactivateTrigger->setObjectName(QStringLiteral("outletAddOnDeactivateTrigger"));
    m_outletDeactivateTriggers = makeTable(tableViewDeactivateTriggers);
    InspectorTables::addTableSection(*layout, *m_labelDeactivateTriggers, *m_outletAddOnDeactivateTrigger,
        localized("Add a trigger", "automation inspector"), *m_outletDeactivateTriggers);
    connect(m_outletAddOnActivateTrigger, &QPushButton::clicked, this,
        &InspectorAutomationViewController::addOnActivateTrigger);
    connect(m_outletAddOnDeactivateTrigger, &QPushButton::clicked, this,
        &InspectorAutomationViewController::addOnDeactivateTrigger);
}

InspectorAutomationViewController::~InspectorAutomationViewController() = default;

HighlightButtonTriggerWindowController* InspectorAutomationViewController::triggerWindowController() const
{
    return m_triggerWindowController;
}

// The identifier serves as the object name and also picks the trigger kind: anything but the
// activation table's identifier gives a deactivation table.
QTableView* InspectorAutomationViewController::makeTable(const char* identifier)
{
    const bool activate = qstrcmp(identifier, tableViewActivateTriggers) == 0;
    auto* table = new QTableView(this);
    table->setObjectName(QString::fromLatin1(identifier));
    // setModel and setItemDelegateForColumn do not take ownership, so the model and the delegate
    // get the table as parent and are destroyed with it.
    table->setModel(new AutomationTriggerModel(
        m_document, activate ? HighlightTriggerType::onActivate : HighlightTriggerType::onDeactivate, table));
    // Deactivate and toggle only for buttons that can be closed.
    table->setItemDelegateForColumn(highlightTriggerAction,
        new PopUpCellDelegate(
            [](QComboBox& popUp, const QModelIndex& index) {
                for (int item = 0; item < 3; ++item)
                    popUp.addItem(automationActionTitle(item));
                if (!index.data(automationClosableRole).toBool()) {
                    // A combo box uses a QStandardItemModel unless given another model, and that
                    // allows single items to be disabled. The two items stay visible, so item
                    // numbers still match the actions.
                    auto* items = qobject_cast<QStandardItemModel*>(popUp.model());
                    items->item(1)->setEnabled(false);
                    items->item(2)->setEnabled(false);
                }
            },
            table));
    InspectorTables::setUpRowTable(*table, QAbstractItemView::InternalMove);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    table->horizontalHeader()->setSectionResizeMode(highlightIcon, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(highlightName, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(highlightTriggerAction, QHeaderView::ResizeToContents);
    table->setMinimumHeight(120);
    // Must come after setModel, which creates the selection model; setting another model later
    // would leave this connection on the old one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, table] { markTriggeredButtons(table); });
    return table;
}

void InspectorAutomationViewController::viewDidLoad()
{
    update();
}

std::shared_ptr<Highlightscheme> InspectorAutomationViewController::scheme() const
{
    return m_document ? m_document->highlightscheme() : nullptr;
}

std::shared_ptr<HighlightButton> InspectorAutomationViewController::selectedButton() const
{
    return InspectorTables::singleSelectedButton(m_document);
}

// The selections are cleared while the models still hold the old rows. That emits
// selectionChanged, and markTriggeredButtons takes the callouts off the buttons of those rows;
// after the reload these triggers could no longer be reached from the table.
void InspectorAutomationViewController::update()
{
    m_outletActivateTriggers->clearSelection();
    m_outletDeactivateTriggers->clearSelection();
    enableControls(selectedButton());
}

void InspectorAutomationViewController::disableControls()
{
    enableControls(nullptr);
}

// Each control is switched once, to what the button allows: switching all off first costs every refresh a
// restyling of both tables.
void InspectorAutomationViewController::enableControls(const std::shared_ptr<HighlightButton>& button)
{
    // Highlight and Toggle buttons get both tables, Visual buttons and a null button get neither,
    // and the remaining types get the activation table only.
    const bool activate = button && button->type() != HighlightButtonType::Visual;
    const bool deactivate = activate && automationClosable(*button);
    InspectorTables::enable(
        *m_labelActivateTriggers, *m_outletAddOnActivateTrigger, *m_outletActivateTriggers, activate);
    InspectorTables::enable(
        *m_labelDeactivateTriggers, *m_outletAddOnDeactivateTrigger, *m_outletDeactivateTriggers, deactivate);
    // A section that is off is reloaded with no button, so it shows no rows at all, not even the
    // own row.
    automationModel(m_outletActivateTriggers)->reload(activate ? button : nullptr);
    automationModel(m_outletDeactivateTriggers)->reload(deactivate ? button : nullptr);
}

void InspectorAutomationViewController::showTriggerSheet(bool onActivate)
{
    const auto button = selectedButton();
    // While a sheet is set, further clicks on either add button do nothing, so the two kinds share
    // one sheet at a time.
    if (!button || m_triggerWindowController)
        return;
    auto* sheet = new HighlightButtonTriggerWindowController(window());
    sheet->configure(button, onActivate);
    m_triggerWindowController = sheet;
    // The refresh is passed along so that a trigger made in the sheet can appear in the tables.
    InspectorTables::openSheet(*sheet, *this, [this] { update(); });
}

void InspectorAutomationViewController::deleteSelectedTriggers()
{
    auto board = scheme();
    if (!board || !selectedButton())
        return;
    for (QTableView* table : { m_outletActivateTriggers, m_outletDeactivateTriggers }) {
        const auto rows = InspectorTables::selectedRows(*table);
        // The triggers are collected first and removed afterwards, because row numbers are only
        // good for the list as it was when selected. The own row gives null and is skipped, so the
        // button's own action cannot be deleted.
        std::vector<std::shared_ptr<HighlightTrigger>> removed;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (const auto& trigger = automationModel(table)->triggerAt(static_cast<int>(*row)))
                removed.push_back(trigger);
        }
        for (const auto& trigger : removed)
            board->removeTrigger(trigger);
    }
    update();
}

// Item views pass on keys they have no use for, so a press in either table arrives here. The key
// is accepted even when nothing was selected, which keeps it from reaching the parent widgets.
void InspectorAutomationViewController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteSelectedTriggers();
        event->accept();
        return;
    }
    QorlViewController::keyPressEvent(event);
}

void InspectorAutomationViewController::markTriggeredButtons(QTableView* table)
{
    auto board = scheme();
    if (!board)
        return;
    auto* model = automationModel(table);
    const QItemSelectionModel* selection = table->selectionModel();
    // Goes through all rows, not just the selected ones, because deselected rows have to switch
    // their callout off again.
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto& trigger = model->triggerAt(row);
        if (trigger && trigger->triggeredButton())
            trigger->triggeredButton()->setCallout(selection->isRowSelected(row));
    }
    // Posted once after the loop, with the board as the object, so that one selection change
    // causes one update request however many rows it touched.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateHighlightEditView), board.get());
}
