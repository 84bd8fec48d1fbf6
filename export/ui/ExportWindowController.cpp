/*
 * Shows the export jobs in a single queue window and passes the user's clicks back to them. Once
 * install() has registered the display object, rows report through it to the static functions,
 * which move to the main thread before they touch the window. The first showAndAddRow creates that
 * window. The model's vector of shared pointers is the one list of jobs, and the table reads its
 * cells from the rows on demand. The controls only call pause, resume, retry or cancel on a row;
 * removeRow is what takes it off the list.
 */
#include "export/ui/ExportWindowController.h"

#include "platform/Dispatch.h"
#include "services/ImageExtensions.h"
#include "services/LocalizedString.h"
#include "widgets/HelpButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Null until the first showAndAddRow has run on the main thread. Closing only hides the window, so
// the pointer stays valid afterwards.
ExportWindowController* sharedController = nullptr;

// The order must match columnIdentifiers(): reloadRow turns a name into a position there, so
// "status" has to be at index 3, the value of statusColumn.
enum Column { iconColumn, nameColumn, typeColumn, statusColumn, progressColumn, buttonColumn, deleteColumn };

constexpr int symbolSize = 16;

QImage symbolImage(const QString& name)
{
    // Requests 32, twice the size the table draws at, which leaves detail for high-density
    // screens.
    return bundledSymbolImage(name, symbolSize * 2);
}

// Picks the symbol by priority, and click() relies on the same order: a finished or unpausable row
// has no button, a paused one offers resume even if it also has an error, a failed one offers
// retry, and the rest offer pause.
std::optional<QString> buttonSymbol(const ExportRow& row)
{
    if (row.done || !row.canPause)
        return std::nullopt;
    if (row.isPaused)
        return QStringLiteral("play-fill");
    if (row.error)
        return QStringLiteral("arrow.uturn.backward");
    return QStringLiteral("pause.fill");
}

// Forwards the rows' reports to the window. Adding and reloading are queued for the main thread,
// but removeRow has to return an answer, so it works on the list directly in the caller's thread.
class WindowRowDisplay : public ExportRowDisplay {
public:
    void showAndAddRow(std::shared_ptr<ExportRow> row) override { ExportWindowController::showAndAddRow(std::move(row)); }
    void reloadRow(const ExportRow* row, const QString& column) override
    {
        ExportWindowController::reloadRow(row, column);
    }
    bool removeRow(const ExportRow* row) override
    {
        ExportWindowController* controller = ExportWindowController::shared();
        // Without a window there is no list, so the row counts as not removed.
        return controller && controller->removeRow(row);
    }
};

} // namespace

const QStringList& ExportRowTableModel::columnIdentifiers()
{
    static const QStringList identifiers { "icon", "name", "type", "status", "progress", "button", "deleteButton" };
    return identifiers;
}

int ExportRowTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: Qt asks for the children of a cell with a valid parent, and those must
    // count as none.
    return parent.isValid() ? 0 : int(rows.size());
}

int ExportRowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

// Answers from the row's current state and caches nothing, so a changed row appears as soon as the
// view is told to read its cell again.
QVariant ExportRowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size()))
        return {};
    const ExportRow& row = *rows[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case nameColumn:
            return row.name();
        case typeColumn:
            return row.kindTitle();
        case statusColumn:
            return row.status();
        case progressColumn:
            return QStringLiteral("%1%").arg(row.progressPercentage());
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole) {
        switch (index.column()) {
        case iconColumn:
            return QIcon(QPixmap::fromImage(symbolImage(row.icon())));
        case buttonColumn:
            if (const auto symbol = buttonSymbol(row))
                return QIcon(QPixmap::fromImage(symbolImage(*symbol)));
            return {};
        // The bin is shown for every row, finished ones included, because cancel is also how those
        // are cleared away.
        case deleteColumn:
            return QIcon(QPixmap::fromImage(tinted(symbolImage(QStringLiteral("trash")), Qt::red)));
        default:
            return {};
        }
    }
    // Gives the button's symbol name as text, so its state can be read without comparing images;
    // it is empty when the cell has no button.
    if (role == Qt::UserRole && index.column() == buttonColumn)
        return buttonSymbol(row).value_or(QString());
    return {};
}

QVariant ExportRowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return localizedString("Name", "Export window column");
    case typeColumn:
        return localizedString("Type", "Export window column");
    case statusColumn:
        return localizedString("Status", "Export window column");
    case progressColumn:
        return localizedString("Progress", "Export window column");
    // The icon and button columns have no heading.
    default:
        return {};
    }
}

// A reset makes the view read everything again and drops its selection, so it is kept for changes
// to the list itself; changes within a row go through reloadCell.
void ExportRowTableModel::reloadAll()
{
    beginResetModel();
    endResetModel();
}

void ExportRowTableModel::reloadCell(int row, int column)
{
    ++cellReloads;
    const QModelIndex cell = index(row, column);
    // Reports one cell only, which leaves the selection and the scroll position alone.
    emit dataChanged(cell, cell);
}

void ExportWindowController::install()
{
    // Static because the display is registered by address and must outlive this call. Calling
    // install() again registers the same object.
    static WindowRowDisplay display;
    ExportRowDisplay::setShared(&display);
}

ExportWindowController* ExportWindowController::shared()
{
    return sharedController;
}

ExportWindowController::ExportWindowController()
{
    setWindowTitle(localizedString("Export Queue", "Export window title"));
    // Closing hides the window with its list intact, and the next showAndAddRow brings the same
    // window back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    HelpButton::placeInCorner(this, QStringLiteral("The export queue"));
    m_table = new QTableView(this);
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setIconSize(QSize(symbolSize, symbolSize));
    QHeaderView* header = m_table->horizontalHeader();
    // These columns hold just a 16-pixel symbol, so the user cannot resize them; the name column
    // takes up the width left over.
    for (int column : { iconColumn, buttonColumn, deleteColumn }) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, 28);
    }
    header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    // The type names the quality an export writes with ("Export · HD 1080 (H.265/HEVC)").
    header->resizeSection(typeColumn, 200);
    header->resizeSection(statusColumn, 180);
    // The table receives the key presses while it has the focus, so the delete keys are caught
    // before it handles them.
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { click(index.row(), index.column()); });

    m_removeFinished = new QPushButton(localizedString("Remove finished", "Export window button"), this);
    connect(m_removeFinished, &QPushButton::clicked, this, [this] { removeFinished(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_removeFinished);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(780, 320);
}

void ExportWindowController::showAndAddRow(std::shared_ptr<ExportRow> row)
{
    // The lambda owns the row until it runs, so the caller may let go of its own pointer at once.
    // A null row only brings the window to the front.
    runOnMain([row = std::move(row)] {
        // Remembered because only a new window is centred; later calls leave it where the user put
        // it.
        const bool created = !sharedController;
        if (created)
            sharedController = new ExportWindowController;
        // A minimised window comes back: show() alone leaves it in the task bar.
        if (sharedController->isMinimized())
            sharedController->setWindowState(sharedController->windowState() & ~Qt::WindowMinimized);
        sharedController->show();
        // Placed by us, in the middle of the screen, at the size it shows with: window managers put a window without
        // a place at its origin, partly off screen under a panel.
        if (QScreen* screen = QGuiApplication::primaryScreen(); created && screen) {
            // The frame includes the title bar, and the available area leaves out desktop panels.
            // A 780 by 350 frame in a 1920 by 1040 area at the origin ends up with its top left at
            // 570, 345.
            QRect frame = sharedController->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            sharedController->move(frame.topLeft());
        }
        sharedController->raise();
        sharedController->activateWindow();
        if (row) {
            sharedController->m_model.rows.push_back(row);
            sharedController->m_model.reloadAll();
            // Shows the new row first; showLiveRow below may then scroll back to an earlier job
            // that is still going.
            sharedController->m_table->scrollToBottom();
        }
        sharedController->showLiveRow();
    });
}

void ExportWindowController::reloadRow(const ExportRow* row, const QString& column)
{
    // Rows report from any thread; the row and column are looked up when the reload runs.
    runOnMain([row, column] {
        if (!sharedController)
            return;
        // The pointer is only compared, never followed, so a row that left the list before this
        // runs gives -1 and the report is dropped. An unknown column name does the same.
        const int index = sharedController->indexOf(row);
        const int columnIndex = int(ExportRowTableModel::columnIdentifiers().indexOf(column));
        if (index < 0 || columnIndex < 0)
            return;
        sharedController->m_model.reloadCell(index, columnIndex);
        // A row that starts (or pauses) is the one to watch: it stays in sight below the finished ones.
        if (column == QLatin1String("status"))
            sharedController->showLiveRow();
    });
}

// Takes the oldest row that is not done, failed or cancelled; a paused one still counts. With rows
// done, failed, running and waiting, that is index 2. If there is none, the table stays where it
// is.
void ExportWindowController::showLiveRow()
{
    const auto live = std::find_if(m_model.rows.begin(), m_model.rows.end(),
        [](const auto& row) { return !row->done && !row->error && !row->isCancelled; });
    if (live != m_model.rows.end())
        m_table->scrollTo(m_model.index(int(live - m_model.rows.begin()), nameColumn));
}

void ExportWindowController::reloadTable()
{
    runOnMain([] {
        if (sharedController)
            sharedController->m_model.reloadAll();
    });
}

int ExportWindowController::indexOf(const ExportRow* row) const
{
    const auto found = std::find_if(
        m_model.rows.begin(), m_model.rows.end(), [row](const auto& listed) { return listed.get() == row; });
    return found == m_model.rows.end() ? -1 : int(found - m_model.rows.begin());
}

// Changes the list at once and on the calling thread, so it belongs on the main thread. It does
// not stop the job.
bool ExportWindowController::removeRow(const ExportRow* row)
{
    const int index = indexOf(row);
    if (index < 0)
        return false;
    // The list keeps the row alive until the caller is done with it.
    const std::shared_ptr<ExportRow> keep = m_model.rows[size_t(index)];
    m_model.rows.erase(m_model.rows.begin() + index);
    // The view is reset a little later through the main queue. Until then data() returns nothing
    // for an index past the shortened list.
    reloadTable();
    return true;
}

void ExportWindowController::click(int row, int column)
{
    if (row < 0 || column < 0 || row >= int(m_model.rows.size()) || column >= m_model.columnCount())
        return;
    // Holds its own reference, because cancel() can take the row off the list while it is still in
    // use here.
    const std::shared_ptr<ExportRow> clicked = m_model.rows[size_t(row)];
    if (column == buttonColumn) {
        if (!buttonSymbol(*clicked))
            return;
        // Mirrors buttonSymbol: a failed row that is also paused shows the play symbol, so it is
        // resumed below and not retried.
        if (clicked->error && !clicked->isPaused) {
            // The retry symbol: the failed job runs again.
            clicked->retry();
            reloadRow(clicked.get(), QStringLiteral("button"));
            return;
        }
        const bool wasPaused = clicked->isPaused;
        // The flag is switched before the call, so resume() and pause() already see the new state.
        clicked->isPaused = !wasPaused;
        if (wasPaused)
            clicked->resume();
        else
            clicked->pause();
        reloadRow(clicked.get(), QStringLiteral("button"));
    } else if (column == deleteColumn) {
        // Nothing is erased here; the row leaves the list when removeRow is called for it.
        clicked->cancel();
    }
}

void ExportWindowController::deleteSelectedRows()
{
    QModelIndexList selected = m_table->selectionModel()->selectedRows();
    std::vector<int> indexes;
    for (const QModelIndex& index : selected)
        indexes.push_back(index.row());
    // Sorting through reverse iterators gives descending order: 1, 4, 2 becomes 4, 2, 1. Removing
    // row 4 then leaves positions 2 and 1 pointing at the rows that were selected.
    std::sort(indexes.rbegin(), indexes.rend());
    for (int index : indexes) {
        // Tested each time, since the list can shrink with every cancel.
        if (index < int(m_model.rows.size()))
            m_model.rows[size_t(index)]->cancel();
    }
}

void ExportWindowController::removeFinished()
{
    // Loops over a copy, because cancelling shortens the real list and would invalidate its
    // iterators. The copy also keeps each row alive until the loop ends.
    const std::vector<std::shared_ptr<ExportRow>> listed = m_model.rows;
    for (const auto& row : listed) {
        if (row->done)
            row->cancel();
    }
}

bool ExportWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            deleteSelectedRows();
            // Returning true keeps the key from the table; every other event goes on to it as
            // usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
