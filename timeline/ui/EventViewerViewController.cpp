/*
 * Shows the event counts of a project or a playlist in a names table and a data table scrolled
 * together, and turns selected cells into highlights to play or add to a playlist. Once a document
 * is set, rebuildColumnsAsync() registers with its cache and queues a request; the answer and
 * later notices from the cache arrive in show(), which refills both tables. The tables' own
 * selection is off: m_selectedCells is the record of it, read back by the data model while
 * painting, and changes to it are mirrored in the selected flag of timeline highlights.
 */
#include "timeline/ui/EventViewerViewController.h"

#include "platform/Dispatch.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "services/HighlightPlayOrder.h"
#include "timeline/EventViewerCache.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EventViewerCells.h"
#include "widgets/ScrollViewSync.h"
#include "widgets/VerticalTableHeaderView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

constexpr int eventViewerColumnWidth = 30;
constexpr int eventViewerLineHeight = 24;

bool eventViewerAllTimelineHighlights(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights)
{
    return std::all_of(highlights.begin(), highlights.end(),
        [](const auto& highlight) { return highlight->highlightKind() == HighlightProtocol::Kind::highlight; });
}

bool eventViewerAllPlaylistItems(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights)
{
    return std::all_of(highlights.begin(), highlights.end(),
        [](const auto& highlight) { return highlight->highlightKind() == HighlightProtocol::Kind::playlistHighlight; });
}

bool eventViewerExtendsSelection()
{
    // Shift works like Control here: it toggles single cells and selects no range. On macOS Qt
    // reports the Command key as ControlModifier.
    return QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

QTableView* makeEventViewerTable(QWidget* parent, const QString& name)
{
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setFocusPolicy(Qt::StrongFocus);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(eventViewerLineHeight);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

} // namespace

EventViewerViewController::EventViewerViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("EventViewerViewController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_loading->setRange(0, 0); // spins until the table is in
    m_loading->setTextVisible(false);
    layout->addWidget(m_loading, 0, Qt::AlignCenter);

    // The data model asks back through this when a cell is painted; the names model gets no such
    // function, as it shows no selection.
    const auto selected = [this](int column, int line) { return isSelected(column, line); };
    m_namesTable = makeEventViewerTable(this, QStringLiteral("eventViewerNames"));
    m_namesModel = new EventViewerTableModel(EventViewerTableModel::Table::names, {}, this);
    m_namesTable->setModel(m_namesModel);
    m_namesHeader = new VerticalTableHeaderView(m_namesTable);
    m_namesTable->setHorizontalHeader(m_namesHeader);
    m_namesTable->setItemDelegate(new EventViewerStringDelegate(m_namesTable));
    m_namesTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_namesTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_namesTable->horizontalHeader()->setStretchLastSection(true);

    m_dataTable = makeEventViewerTable(this, QStringLiteral("eventViewerData"));
    m_dataModel = new EventViewerTableModel(EventViewerTableModel::Table::data, selected, this);
    m_dataTable->setModel(m_dataModel);
    m_dataHeader = new VerticalTableHeaderView(m_dataTable);
    m_dataTable->setHorizontalHeader(m_dataHeader);
    m_dataTable->setItemDelegate(new EventViewerNumberDelegate(m_dataTable));

    layout->addWidget(m_namesTable);
    layout->addWidget(m_dataTable, 1);
    m_namesTable->hide();
    m_dataTable->hide();

    m_scrollSync = new ScrollViewSync(this);
    m_scrollSync->connectAreas(m_namesTable, m_dataTable, Qt::Vertical);

    connect(m_dataTable, &QTableView::clicked, this,
        [this](const QModelIndex& index) { clickCell(index.column(), index.row()); });
    connect(m_namesTable, &QTableView::clicked, this, [this](const QModelIndex& index) { clickName(index.row()); });
    connect(m_dataTable, &QTableView::doubleClicked, this, [this] { playSelectedCells(); });
    connect(m_namesTable, &QTableView::doubleClicked, this, [this] { playSelectedCells(); });
    connect(m_dataHeader, &QHeaderView::sectionClicked, this, [this] { clearSelection(); });
    // A click beside the cells clears the selection; Escape does too.
    m_dataTable->viewport()->installEventFilter(this);
    // The viewport receives the mouse events and the tables the key events, so both need the
    // filter.
    m_dataTable->installEventFilter(this);
    m_namesTable->installEventFilter(this);
}

EventViewerViewController::~EventViewerViewController()
{
    closeViewer();
}

void EventViewerViewController::setDocument(ProjectDocument* document)
{
    // Setting one document clears the other, so cache() has a single source. Nothing is loaded
    // until rebuildColumnsAsync() is called.
    m_document = document;
    m_playlistDocument = nullptr;
}

void EventViewerViewController::setPlaylistDocument(PlaylistDocument* document)
{
    m_playlistDocument = document;
    m_document = nullptr;
}

ProjectDocument* EventViewerViewController::document() const
{
    return m_document.data();
}

PlaylistDocument* EventViewerViewController::playlistDocument() const
{
    return m_playlistDocument.data();
}

EventViewerCache* EventViewerViewController::cache() const
{
    if (m_document)
        return &m_document->timeline()->eventViewerCache();
    if (m_playlistDocument)
        return &m_playlistDocument->eventViewerCache();
    return nullptr;
}

void EventViewerViewController::watch()
{
    // One registration lasts until closeViewer(), so repeated calls add no second observer.
    if (m_watched)
        return;
    m_watched = cache();
    if (!m_watched)
        return;
    // A notice may come after the controller is gone or after closeViewer(); the guarded pointer
    // and the test of m_watched cover both.
    QPointer<EventViewerViewController> self(this);
    m_observer = m_watched->addObserver([self] {
        if (self && self->m_watched)
            self->show(self->m_watched->model());
    });
}

void EventViewerViewController::rebuildColumnsAsync()
{
    if (!m_document && !m_playlistDocument)
        return;
    watch();
    // Calls made while a rebuild is queued are merged into it: three changes in a row cost one
    // rebuild.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QPointer<EventViewerViewController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        // Cleared before rebuilding, so a call made during the rebuild queues another one instead
        // of being lost.
        self->m_rebuildQueued = false;
        self->rebuildTable();
    });
}

void EventViewerViewController::rebuildTable()
{
    // The documents are checked first because m_watched belongs to one of them and must not be
    // used after it is gone.
    EventViewerCache* source = (m_document || m_playlistDocument) ? m_watched : nullptr;
    if (!source) {
        show(nullptr);
        return;
    }
    QPointer<EventViewerViewController> self(this);
    source->request([self](const std::shared_ptr<const EventViewer>& viewer) {
        if (self)
            self->show(viewer);
    });
}

void EventViewerViewController::show(std::shared_ptr<const EventViewer> viewer)
{
    // The cache's observer and the request may deliver the same count; the second is ignored. Null
    // passes, as it has to empty the tables.
    if (viewer && viewer == m_shown)
        return;
    m_shown = std::move(viewer);
    // The selection follows its cells into the new count.
    std::vector<SelectedCell> previous = std::exchange(m_selectedCells, {});

    // The remembered cells are already set aside here, so a repaint during the reset finds no cell
    // selected by its old line and column.
    m_namesModel->setViewer(m_shown);
    m_dataModel->setViewer(m_shown);

    const QFontMetricsF metrics(m_dataTable->font());
    double namesWidth = 0;
    if (m_shown) {
        for (const auto& row : m_shown->rows())
            namesWidth = std::max(namesWidth, metrics.horizontalAdvance(row.name) + 10);
    }
    // A widest name of 73.2 gives 83.2 with its margin, rounded up to 84, and a width of 124;
    // without rows it is 40.
    m_namesTable->setFixedWidth(static_cast<int>(std::ceil(namesWidth)) + 40);
    // The longest title decides the height of both headers.
    m_headerHeight = 0;
    for (int column = 0; column < m_dataModel->columnCount(); ++column) {
        m_dataTable->setColumnWidth(column, eventViewerColumnWidth);
        const QString title = m_dataModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        m_headerHeight = std::max(m_headerHeight, m_dataHeader->titleLength(title) + 10);
    }
    m_dataHeader->setCellHeight(m_headerHeight);
    m_namesHeader->setCellHeight(m_headerHeight);

    // Lines and columns may have moved, so each cell is found again by its names: with a new event
    // inserted before it, a cell in column 3 returns in column 4. The first row with the same name
    // is taken.
    for (const auto& cell : previous) {
        int line = -1;
        if (m_shown && cell.lineName.isNull()) {
            line = static_cast<int>(m_shown->rows().size());
        } else if (m_shown) {
            const auto& rows = m_shown->rows();
            const auto found = std::find_if(
                rows.begin(), rows.end(), [&](const EventViewer::Row& row) { return row.name == cell.lineName; });
            if (found != rows.end())
                line = static_cast<int>(found - rows.begin());
        }
        int column = -1;
        for (int at = 0; line >= 0 && at < m_dataModel->columnCount(); ++at) {
            // Event columns share one identifier, so the title has to match as well.
            if (m_dataModel->columnIdentifier(at) == cell.columnIdentifier
                && m_dataModel->headerData(at, Qt::Horizontal, Qt::DisplayRole).toString() == cell.columnTitle) {
                column = at;
                break;
            }
        }
        // The row or event is no longer counted, so the cell leaves the selection and its
        // highlights lose their mark.
        if (line < 0 || column < 0) {
            markHighlights(cell.highlights, false);
            continue;
        }
        m_selectedCells.push_back(makeCell(column, line));
        markHighlights(m_selectedCells.back().highlights, true);
    }
    if (!previous.empty())
        refreshProjectTimeline();

    m_loading->hide();
    m_namesTable->show();
    m_dataTable->show();
}

int EventViewerViewController::namesWidth() const
{
    return m_namesTable->width();
}

EventViewerViewController::SelectedCell EventViewerViewController::makeCell(int column, int line) const
{
    SelectedCell cell;
    cell.column = column;
    cell.line = line;
    cell.columnIdentifier = m_dataModel->columnIdentifier(column);
    cell.columnTitle = m_dataModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!m_shown)
        return cell;
    const int header = m_dataModel->headerOfColumn(column);
    if (line < static_cast<int>(m_shown->rows().size())) {
        const auto& row = m_shown->rows()[line];
        // Null is reserved for the totals line, so a row with a null name gets a non-null one;
        // show() still matches it, as Qt compares null and empty strings as equal.
        cell.lineName = row.name.isNull() ? QStringLiteral("") : row.name;
        // Column 0 stands for the whole row, the last column for its highlights with any event,
        // the others for one event. With 3 events, column 4 has header -1 and takes the middle
        // branch.
        if (column == 0)
            cell.highlights = m_shown->highlights(row);
        else if (header < 0)
            cell.highlights = m_shown->highlightsWithAnyEvent(row);
        else
            cell.highlights = m_shown->highlights(row, header);
    } else if (header >= 0) {
        // On the totals line the highlights are asked for by event alone; the two count cells
        // there keep an empty list.
        cell.highlights = m_shown->highlights(header);
    }
    return cell;
}

bool EventViewerViewController::isSelected(int column, int line) const
{
    return std::any_of(m_selectedCells.begin(), m_selectedCells.end(),
        [&](const SelectedCell& cell) { return cell.column == column && cell.line == line; });
}

void EventViewerViewController::markHighlights(
    const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, bool selected) const
{
    // Playlist items carry no selection of their own.
    if (!eventViewerAllTimelineHighlights(highlights))
        return;
    // The static cast relies on the kinds checked above. The flag sits in the shared highlight
    // itself, so the project must be refreshed after it changes.
    for (const auto& highlight : highlights)
        std::static_pointer_cast<Highlight>(highlight)->selected = selected;
}

void EventViewerViewController::refreshProjectTimeline() const
{
    if (m_document)
        m_document->refreshTimeline(false);
}

void EventViewerViewController::clearSelection()
{
    // The list is emptied first, so that a cell repainted through cellChanged() already reads as
    // not selected.
    const auto cells = std::exchange(m_selectedCells, {});
    for (const auto& cell : cells) {
        markHighlights(cell.highlights, false);
        m_dataModel->cellChanged(cell.column, cell.line);
    }
    refreshProjectTimeline();
}

void EventViewerViewController::selectCell(int column, int line, bool extend)
{
    if (!m_shown || column < 0 || column >= m_dataModel->columnCount() || line < 0 || line >= m_dataModel->rowCount()) {
        refreshProjectTimeline();
        return;
    }
    SelectedCell cell = makeCell(column, line);
    // After a plain click the list is empty, so the test below selects: clicking a selected cell
    // again keeps it. Only an extending click can deselect.
    if (!extend && !eventViewerExtendsSelection())
        clearSelection();
    if (isSelected(column, line)) {
        markHighlights(cell.highlights, false);
        std::erase_if(m_selectedCells,
            [&](const SelectedCell& selected) { return selected.column == column && selected.line == line; });
    } else {
        markHighlights(cell.highlights, true);
        m_selectedCells.push_back(std::move(cell));
    }
    m_dataModel->cellChanged(column, line);
    refreshProjectTimeline();
}

void EventViewerViewController::clickCell(int column, int line)
{
    if (column < 0 || line < 0) {
        clearSelection();
        return;
    }
    selectCell(column, line, false);
}

void EventViewerViewController::clickName(int line)
{
    // The totals line selects nothing.
    if (line < 0 || !m_shown || line >= static_cast<int>(m_shown->rows().size()))
        return;
    if (!eventViewerExtendsSelection())
        clearSelection();
    const int columns = m_dataModel->columnCount();
    // These are the event columns: with 3 events there are 5 columns and 1 to 3 are taken.
    // Extending keeps selectCell() from dropping the previous column's cell. With Shift or Control
    // held, each cell is toggled by itself, so a partly selected row is inverted.
    for (int column = 1; column <= columns - 2; ++column)
        selectCell(column, line, true);
}

std::vector<std::shared_ptr<HighlightProtocol>> EventViewerViewController::selectedHighlights() const
{
    // A highlight behind two selected cells is there twice.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    for (const auto& cell : m_selectedCells)
        highlights.insert(highlights.end(), cell.highlights.begin(), cell.highlights.end());
    return highlights;
}

void EventViewerViewController::playSelectedCells()
{
    auto highlights = selectedHighlights();
    if (highlights.empty())
        return;
    if (m_document && eventViewerAllTimelineHighlights(highlights)) {
        if (HighlightPlayOrder::fromPreference()) {
            std::stable_sort(highlights.begin(), highlights.end(),
                [](const auto& a, const auto& b) { return a->start() < b->start(); });
        } else {
            // Without that preference highlights are grouped by row name and ordered by start
            // within a row: B at 2, A at 9 and A at 4 play as A 4, A 9, B 2. A highlight without a
            // row sorts under an empty name.
            const auto rowName = [](const std::shared_ptr<HighlightProtocol>& highlight) {
                const auto row = std::static_pointer_cast<Highlight>(highlight)->row();
                return row ? row->name() : QString();
            };
            std::stable_sort(highlights.begin(), highlights.end(), [&](const auto& a, const auto& b) {
                const QString first = rowName(a);
                const QString second = rowName(b);
                if (first != second)
                    return QString::localeAwareCompare(first, second) < 0;
                return a->start() < b->start();
            });
        }
        m_document->playHighlights(std::move(highlights), false);
    } else if (m_playlistDocument && eventViewerAllPlaylistItems(highlights)) {
        // Playlist items are not sorted; they go in the order in which their cells were selected.
        PlaylistDocument::ItemList items;
        items.reserve(highlights.size());
        for (const auto& highlight : highlights)
            items.push_back(std::static_pointer_cast<PlaylistHighlight>(highlight));
        m_playlistDocument->subVideoHighlights(items, false);
    }
}

void EventViewerViewController::addSelectedToPlaylist()
{
    const auto highlights = selectedHighlights();
    // Nothing happens without a project, so a playlist viewer adds nothing. An empty selection
    // passes this test and goes on as an empty list.
    if (!m_document || !eventViewerAllTimelineHighlights(highlights))
        return;
    std::vector<std::shared_ptr<Highlight>> timelineHighlights;
    timelineHighlights.reserve(highlights.size());
    for (const auto& highlight : highlights)
        timelineHighlights.push_back(std::static_pointer_cast<Highlight>(highlight));
    m_document->addHighlightsToSelectedPlaylist(timelineHighlights);
}

void EventViewerViewController::closeViewer()
{
    // May run more than once: the destructor calls it again, and a second call ends at the test of
    // m_watched.
    m_scrollSync->disconnectAll();
    if (!m_watched)
        return;
    // The cache lives with its document; without the document it is gone too.
    if (m_document || m_playlistDocument)
        m_watched->removeObserver(m_observer);
    // From here on rebuildTable() shows empty tables until watch() finds a cache again.
    m_watched = nullptr;
}

bool EventViewerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clearSelection();
        return true;
    }
    // position() is relative to the viewport, as indexAt() expects. The release is passed on, so
    // the table still handles it.
    if (watched == m_dataTable->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dataTable->indexAt(mouse->position().toPoint()).isValid())
            clearSelection();
    }
    return QorlViewController::eventFilter(watched, event);
}
