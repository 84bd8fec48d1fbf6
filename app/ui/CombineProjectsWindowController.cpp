/*
 * Lets the user order projects, pick a timeline for each and combine them into one package. Two
 * parallel lists hold the state, m_urls and m_timelineCells; the entries at one index belong to
 * one table row, so each change must touch both and end in reloadData(), which rebuilds the table
 * from them. The combine button leads from the save panel to the check of the target and then to a
 * combine task, whose callbacks move the bar and end in showDone() or in closing the window. After
 * success m_done turns the same button into the one that opens the result.
 */
#include "app/ui/CombineProjectsWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectCombiner.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/Preferences.h"
#include "widgets/DocumentCommands.h"
#include "widgets/PanelFolder.h"
#include "widgets/QorlTableView.h"
#include "widgets/HelpButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString combineRemoveOriginalsKey = QStringLiteral("removeOriginalsAfterCombine");

void combineAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

// A drag's rows as plain numbers; nothing for data that is not such a list.
std::optional<QList<int>> combineDraggedRows(const QMimeData* data)
{
    const QString type = QString::fromLatin1(CombineProjectsWindowController::dragType);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    QList<int> rows;
    for (const QByteArray& part : data->data(type).split(',')) {
        bool ok = false;
        const int row = part.trimmed().toInt(&ok);
        // One bad part rejects the whole list. An empty payload splits into a single empty part,
        // which fails the same way.
        if (!ok || row < 0)
            return std::nullopt;
        rows.append(row);
    }
    // acceptDrop() relies on this: with rising rows it can check the largest through back() and
    // take rows out from the end, and without duplicates no row is taken twice. The text 3,1,3
    // gives 1 and 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace

CombineProjectsWindowController::CombineProjectsWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("CombineProjectsWindowController"), parent)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("CombineProjectsWindowController"));
    window->setWindowTitle(localized("Combine Projects", "combine project window title"));
    auto* layout = new QVBoxLayout(window);
    m_tableView = new QorlTableView(window);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setColumnCount(3);
    m_tableView->setHorizontalHeaderLabels({ localized("Name", "combine project column"),
        localized("Location", "combine project column"), localized("Timeline", "combine project column") });
    m_tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tableView->verticalHeader()->hide();
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setAcceptDrops(true);
    m_tableView->viewport()->setAcceptDrops(true);
    m_tableView->setDropIndicatorShown(true);
    // Drag events are delivered to the viewport, not to the table, so the filter has to sit there
    // to see them.
    m_tableView->viewport()->installEventFilter(this);
    m_tableView->onMouseDown = [this](QMouseEvent* event) {
        m_pressed = event->button() == Qt::LeftButton;
        m_pressPosition = event->position().toPoint();
    };
    m_tableView->onMouseDragged = [this](QMouseEvent* event) {
        // A drag starts once the pointer has gone the desktop's drag distance, counted as
        // horizontal plus vertical way. With a distance of 10, a press at 20,20 and a move to
        // 26,24 gives 6 + 4 = 10 and starts it.
        if (m_pressed
            && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared first because the drag runs its own event loop; later moves must not start a
            // second drag.
            m_pressed = false;
            startDrag();
        }
    };
    m_tableView->onMouseUp = [this](QMouseEvent*) { m_pressed = false; };
    layout->addWidget(m_tableView, 1);
    m_progressHeader = new QLabel(window);
    m_progressHeader->setObjectName(QStringLiteral("progressHeader"));
    QFont bold = m_progressHeader->font();
    bold.setBold(true);
    m_progressHeader->setFont(bold);
    m_progressInformation = new QLabel(window);
    m_progressInformation->setObjectName(QStringLiteral("progressInformation"));
    m_progress = new QProgressBar(window);
    m_progress->setObjectName(QStringLiteral("progress"));
    for (QWidget* each : std::initializer_list<QWidget*> { m_progressHeader, m_progressInformation, m_progress })
        layout->addWidget(each);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    m_removeOriginal
        = new QCheckBox(localized("Move the original projects to the Trash afterwards", "combine project"), window);
    m_removeOriginal->setObjectName(QStringLiteral("removeOriginal"));
    m_cancelBtn = new QPushButton(localized("Cancel", "cancel button"), window);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_combineBtn = new QPushButton(window);
    m_combineBtn->setObjectName(QStringLiteral("combineBtn"));
    m_combineBtn->setDefault(true);
    buttons->addWidget(m_removeOriginal);
    buttons->addStretch();
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_combineBtn);
    layout->addLayout(buttons);
    window->resize(720, 360);
    connect(
        m_removeOriginal, &QCheckBox::toggled, this, [](bool on) { Preferences::set(combineRemoveOriginalsKey, on); });
    connect(m_combineBtn, &QPushButton::clicked, this, &CombineProjectsWindowController::combinePressed);
    connect(m_cancelBtn, &QPushButton::clicked, this, &CombineProjectsWindowController::cancelPressed);
    setWindow(window);
    HelpButton::placeInCorner(window, QStringLiteral("Combine projects"));
    // The toggled handler is already connected, so restoring a stored true writes the same value
    // back; false leaves the box as it is and writes nothing.
    m_removeOriginal->setChecked(Preferences::get(combineRemoveOriginalsKey, false) == QVariant(true));
    resetState();
}

// Asks a running task to stop. The task's callbacks test their QPointer, so a late one finds null
// and does nothing.
CombineProjectsWindowController::~CombineProjectsWindowController()
{
    if (m_currentCombineTask)
        m_currentCombineTask->cancel();
}

void CombineProjectsWindowController::setUrls(const QStringList& urls)
{
    m_urls = urls;
    m_timelineCells.clear();
    for (const QString& url : m_urls) {
        auto* cell = new QComboBox;
        cell->setObjectName(QStringLiteral("timeline"));
        // A project whose timelines cannot be read gets an empty box. Its current index is -1,
        // which timelineNames() turns into no name; otherwise the first timeline is chosen.
        cell->addItems(ProjectCombiner::timelineNames(url).value_or(QStringList()));
        m_timelineCells.append(cell);
    }
    reloadData();
}

void CombineProjectsWindowController::reloadData()
{
    // The choices live on while the rows are rebuilt.
    for (int row = 0; row < m_tableView->rowCount(); ++row) {
        if (QWidget* cell = m_tableView->cellWidget(row, 2)) {
            cell->setParent(nullptr);
            m_tableView->removeCellWidget(row, 2);
        }
    }
    m_tableView->setRowCount(int(m_urls.size()));
    for (int row = 0; row < m_urls.size(); ++row) {
        const QFileInfo info(m_urls[row]);
        auto* name = new QTableWidgetItem(ProjectCombiner::packageName(m_urls[row]));
        // The home folder as "~", as the desktop's file manager writes it.
        QString folder = info.absolutePath();
        // The slash keeps a folder that merely starts with the same letters from matching: with a
        // home of /home/me, /home/me/Films becomes ~/Films while /home/media stays whole.
        if (const QString home = QDir::homePath(); folder == home || folder.startsWith(home + QLatin1Char('/')))
            folder = QStringLiteral("~") + folder.mid(home.size());
        auto* location = new QTableWidgetItem(QDir::toNativeSeparators(folder));
        for (auto* item : { name, location })
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_tableView->setItem(row, 0, name);
        m_tableView->setItem(row, 1, location);
        m_tableView->setCellWidget(row, 2, m_timelineCells[row]);
    }
    m_tableView->resizeColumnToContents(0);
    m_tableView->setColumnWidth(0, m_tableView->columnWidth(0) + 16);
}

// Brings the window back to its list state from any other: a running task is cancelled before its
// handle is let go, and the progress widgets give way to the table. The projects and their
// timeline choices stay.
void CombineProjectsWindowController::resetState()
{
    if (m_currentCombineTask)
        m_currentCombineTask->cancel();
    m_currentCombineTask.reset();
    m_combinedFileLocation.reset();
    m_done = false;
    m_tableView->show();
    for (QWidget* each : std::initializer_list<QWidget*> { m_progressHeader, m_progressInformation, m_progress })
        each->hide();
    m_cancelBtn->setEnabled(true);
    m_combineBtn->setEnabled(true);
    m_combineBtn->setText(localized("Combine", "combine a project button title"));
    m_removeOriginal->setEnabled(true);
}

std::vector<std::optional<QString>> CombineProjectsWindowController::timelineNames() const
{
    std::vector<std::optional<QString>> names;
    for (QComboBox* cell : m_timelineCells)
        names.push_back(cell->currentIndex() >= 0 ? std::optional<QString>(cell->currentText()) : std::nullopt);
    return names;
}

// Rows 2 and 5 become the text 2,5 under the window's own drag type, the form combineDraggedRows()
// reads back. The caller owns the returned data.
QMimeData* CombineProjectsWindowController::writeRows(const QList<int>& rows) const
{
    QStringList numbers;
    for (int row : rows)
        numbers << QString::number(row);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(dragType), numbers.join(QLatin1Char(',')).toLatin1());
    return data;
}

// Row numbers mean something in this table only, so a drag from elsewhere is refused even with the
// right type. A row equal to the project count is allowed and means after the last one. Whether
// the dragged rows exist is checked in acceptDrop().
bool CombineProjectsWindowController::validateDrop(
    const QObject* source, const QMimeData* data, int row, bool onRow) const
{
    return source == m_tableView && !onRow && row >= 0 && row <= m_urls.size() && combineDraggedRows(data);
}

bool CombineProjectsWindowController::acceptDrop(const QMimeData* data, int row)
{
    const auto rows = combineDraggedRows(data);
    if (!rows || rows->back() >= m_urls.size() || row < 0 || row > m_urls.size())
        return false;
    QStringList moved;
    QList<QComboBox*> movedCells;
    int before = 0;
    // Rows are taken from the end so that the smaller indexes still to come stay valid, and
    // prepending restores their order.
    for (int index = int(rows->size()) - 1; index >= 0; --index) {
        const int from = (*rows)[index];
        moved.prepend(m_urls.takeAt(from));
        movedCells.prepend(m_timelineCells.takeAt(from));
        if (from < row)
            ++before;
    }
    // The target row was counted with the moved rows still in place, so those above it are
    // subtracted. For A B C D with rows 0 and 2 dropped at 3, two lie above: B D remains, the
    // insert is at 1 and the result is B A C D.
    const int insertAt = row - before;
    for (int index = 0; index < moved.size(); ++index) {
        m_urls.insert(insertAt + index, moved[index]);
        m_timelineCells.insert(insertAt + index, movedCells[index]);
    }
    reloadData();
    m_tableView->clearSelection();
    for (int index = 0; index < moved.size(); ++index)
        m_tableView->selectionModel()->select(
            m_tableView->model()->index(insertAt + index, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

// Splits a row into zones: the upper quarter means before it, the lower quarter after it, the
// middle the row itself, which validateDrop() refuses. For a row 40 high whose top is 0 the margin
// is 10: y up to 9 is before, from 29 on is after. Low rows keep at least 2 pixels for each edge.
// A point on no row counts as the end of the list.
std::pair<int, bool> CombineProjectsWindowController::dropPlace(const QPoint& position) const
{
    const QModelIndex index = m_tableView->indexAt(position);
    if (!index.isValid())
        return { int(m_urls.size()), false };
    const QRect rect = m_tableView->visualRect(index);
    const int margin = std::max(2, rect.height() / 4);
    if (position.y() < rect.top() + margin)
        return { index.row(), false };
    if (position.y() >= rect.bottom() - margin)
        return { index.row() + 1, false };
    return { index.row(), true };
}

void CombineProjectsWindowController::startDrag()
{
    QList<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    auto* drag = new QDrag(m_tableView);
    drag->setMimeData(writeRows(rows));
    // Returns only when the drag is over. A valid drop has then reordered the lists through the
    // event filter, so nothing is removed from the source here.
    drag->exec(Qt::MoveAction);
}

bool CombineProjectsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tableView->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto* drag = static_cast<QDropEvent*>(event);
        const auto [row, onRow] = dropPlace(drag->position().toPoint());
        const bool valid = validateDrop(drag->source(), drag->mimeData(), row, onRow);
        if (event->type() == QEvent::Drop && valid && acceptDrop(drag->mimeData(), row)) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else if (valid && event->type() != QEvent::Drop) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Handled in either case, so the table's own drop code does not run and move items behind
        // the two lists.
        return true;
    }
    return SkinnedWindowController::eventFilter(watched, event);
}

void CombineProjectsWindowController::combinePressed()
{
    if (m_done && m_combinedFileLocation) {
        const QString location = *m_combinedFileLocation;
        // Posted to the application with a copy of the path, so the open runs after this window
        // has closed and does not need the controller.
        QTimer::singleShot(0, qApp, [location] {
            if (DocumentCommands* commands = DocumentCommands::shared())
                commands->openDocumentsAndShow({ location });
        });
        closeWindow();
        return;
    }
    showSavePanel();
}

void CombineProjectsWindowController::showSavePanel()
{
    const QString extension = QString::fromLatin1(ProjectDocument::packageExtension);
    auto* panel = new QFileDialog(
        window(), localized("Select the location to save the combined project", "combine project save"));
    panel->setObjectName(QStringLiteral("combineSavePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(extension);
    panel->setNameFilter(QStringLiteral("*.") + extension);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::documents),
        m_urls.isEmpty() ? QString() : QFileInfo(m_urls.front()).absolutePath());
    panel->selectFile(localized("Combined project", "combine project save"));
    QPointer<CombineProjectsWindowController> guarded(this);
    connect(panel, &QFileDialog::finished, this, [guarded, panel](int result) {
        if (!guarded)
            return;
        const QStringList chosen = panel->selectedFiles();
        guarded->saveLocationChosen(
            result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.front()) : std::nullopt);
    });
    panel->open();
}

void CombineProjectsWindowController::saveLocationChosen(const std::optional<QString>& path)
{
    if (!path || path->isEmpty()) {
        // Giving up the panel gives up the whole window. The close waits for the event loop, so
        // the panel's finished handler has returned by then.
        QTimer::singleShot(0, this, [this] { closeWindow(); });
        return;
    }
    QString target = QFileInfo(*path).absoluteFilePath();
    const QString extension = QStringLiteral(".") + QString::fromLatin1(ProjectDocument::packageExtension);
    // The panel's default suffix is added only to names without one; a name such as final.v2 gets
    // the extension here.
    if (!target.endsWith(extension))
        target += extension;
    if (const auto refused = ProjectCombiner::refusedTarget(m_urls, target)) {
        combineAlert(*refused, AlertStyle::warning);
        showSavePanel();
        return;
    }
    startCombine(target);
}

void CombineProjectsWindowController::startCombine(const QString& target)
{
    m_tableView->hide();
    m_progressInformation->setText(localized("Started creating new package", "combine project save"));
    for (QWidget* each : std::initializer_list<QWidget*> { m_progressHeader, m_progressInformation, m_progress })
        each->show();
    m_progress->setRange(0, ProjectCombiner::progressSteps(int(m_urls.size())));
    m_progress->setValue(0);
    m_removeOriginal->setEnabled(false);
    m_combineBtn->setEnabled(false);
    m_combinedFileLocation = target;
    m_progressHeader->setText(
        localized("Creating combined project %@", "combine project save", QFileInfo(target).completeBaseName()));
    m_progress->setValue(1);
    std::vector<ProjectCombiner::Source> sources;
    const auto names = timelineNames();
    for (int index = 0; index < m_urls.size(); ++index)
        sources.push_back({ m_urls[index], names[index] });
    QPointer<CombineProjectsWindowController> guarded(this);
    // The task gets the sources, their order and the trash choice as they are now. The callbacks
    // touch widgets directly, so they have to arrive on the main thread.
    m_currentCombineTask = ProjectCombiner::start(std::move(sources), target, m_removeOriginal->isChecked(),
        { [guarded](const QString& text) {
             if (guarded)
                 guarded->m_progressInformation->setText(text);
         },
            [guarded] {
                if (guarded)
                    guarded->m_progress->setValue(guarded->m_progress->value() + 1);
            } },
        [guarded](const ProjectCombiner::Outcome& outcome) {
            if (!guarded)
                return;
            guarded->m_currentCombineTask.reset();
            if (outcome.made) {
                guarded->showDone();
            } else {
                guarded->m_combinedFileLocation.reset();
                if (outcome.error)
                    combineAlert(*outcome.error, outcome.errorStyle);
                // The alert runs its own event loop, in which the controller may be deleted, so
                // the pointer is tested again here and once more before the signal. A run that
                // failed without an error text closes without a message.
                if (guarded)
                    guarded->closeWindow();
            }
            if (guarded)
                emit guarded->combineFinished(outcome.made);
        });
}

void CombineProjectsWindowController::showDone()
{
    m_progressHeader->setText(localized("Done!", "combine project"));
    m_progressInformation->setText(localized("Finished creating the combined package", "combine project"));
    // A range of one step at its end shows a full bar whatever number of steps was counted.
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
    m_cancelBtn->setEnabled(false);
    m_combineBtn->setEnabled(true);
    m_combineBtn->setText(localized("Open", "combine project button done!"));
    m_done = true;
}

// Does not wait for the task to stop: cancel is only asked for and the window closes at once.
// Before a run there is no task and it just closes.
void CombineProjectsWindowController::cancelPressed()
{
    // The task removes what it built; nothing is written at the target before it has finished.
    if (!m_done && m_currentCombineTask)
        m_currentCombineTask->cancel();
    closeWindow();
}
