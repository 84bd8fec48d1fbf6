/*
 * Shows a delegate's items as tiles that flow in rows inside a scroll area, and handles their
 * selection and drag and drop. The tiles are kept by section and index in m_sections, which
 * reloads, moves, hit tests and layout all work from. Mouse events reach the view through an event
 * filter on the tiles, while drops arrive at the view itself and are judged by the delegate. Code
 * that changes the order or number of tiles has to lay them out again.
 */
#include "capture/ui/PreviewCollectionView.h"

#include "capture/ui/PreviewCollectionViewitem.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <utility>

PreviewCollectionView::PreviewCollectionView(QWidget* parent)
    : QScrollArea(parent)
{
    m_content = new QWidget(this);
    setWidget(m_content);
    // The content keeps the size layoutItems gives it; the scroll area must not resize it.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    // Drops reach the view through its viewport, whatever tile lies under the pointer.
    viewport()->setAcceptDrops(true);
}

QWidget* PreviewCollectionView::item(const PreviewIndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return nullptr;
    const auto& items = m_sections[std::size_t(indexPath.section)];
    if (indexPath.item < 0 || indexPath.item >= int(items.size()))
        return nullptr;
    return items[std::size_t(indexPath.item)];
}

int PreviewCollectionView::itemCount(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[std::size_t(section)].size()) : 0;
}

void PreviewCollectionView::reloadData()
{
    const int sections = m_delegate ? m_delegate->numberOfSections() : 0;
    // Compares first, then decrements: going from three sections to one discards the tiles of
    // sections 2 and 1 and stops.
    for (int section = int(m_sections.size()); section-- > sections;) {
        for (auto* tile : m_sections[std::size_t(section)])
            discard(tile);
    }
    m_sections.resize(std::size_t(sections));
    for (int section = 0; section < sections; ++section)
        reloadSection(section);
}

// Rebuilds one section, offering the delegate the old tile at each index for reuse.
void PreviewCollectionView::reloadSection(int section)
{
    if (!m_delegate || section < 0 || section >= m_delegate->numberOfSections())
        return;
    if (int(m_sections.size()) <= section)
        m_sections.resize(std::size_t(section) + 1);
    auto& items = m_sections[std::size_t(section)];
    // The old tiles move to a local list, so the section fills up again from empty and each old
    // tile is either kept or discarded below.
    const std::vector<QWidget*> previous = std::exchange(items, {});
    // The same index may stand for another item after the reload, so a selection in this section
    // is dropped. One in another section stays.
    if (m_selection && m_selection->section == section)
        m_selection.reset();
    const int count = m_delegate->numberOfItems(section);
    // A tile made again in place repaints only itself: none is created, shown, laid out or deleted.
    for (int index = 0; index < count; ++index) {
        QWidget* reusable = std::size_t(index) < previous.size() ? previous[std::size_t(index)] : nullptr;
        if (auto* preview = qobject_cast<PreviewCollectionViewitem*>(reusable))
            preview->setSelected(false);
        // Must return a real widget, because layoutItems reads its size. Returning the reusable
        // tile means it was updated in place.
        QWidget* tile = m_delegate->makeItem({ section, index }, reusable);
        if (tile != reusable) {
            if (reusable)
                discard(reusable);
            // A new tile needs the parent for positioning, the filter for clicks and drags, and an
            // explicit show, as a child added to a visible parent starts hidden.
            tile->setParent(m_content);
            tile->installEventFilter(this);
            tile->show();
        }
        items.push_back(tile);
    }
    // With five old tiles and a count of three, the tiles at 3 and 4 are left over and go here.
    for (std::size_t index = std::size_t(count); index < previous.size(); ++index)
        discard(previous[index]);
    layoutItems();
}

// The target is the index the tile has afterwards, not a gap between tiles. Moving A from 0 to 2
// in A B C D gives B C A D. Moves between sections are ignored.
void PreviewCollectionView::moveItem(const PreviewIndexPath& from, const PreviewIndexPath& to)
{
    QWidget* tile = item(from);
    if (!tile || from.section != to.section || to.item < 0 || to.item >= itemCount(to.section))
        return;
    auto& items = m_sections[std::size_t(from.section)];
    items.erase(items.begin() + from.item);
    items.insert(items.begin() + to.item, tile);
    layoutItems();
}

void PreviewCollectionView::selectItem(const std::optional<PreviewIndexPath>& indexPath)
{
    // A path that names no tile clears the selection. The delegate isn't told here; it hears of a
    // selection from the click in eventFilter.
    m_selection = indexPath && item(*indexPath) ? indexPath : std::nullopt;
    for (const auto& items : m_sections) {
        for (auto* tile : items) {
            if (auto* preview = qobject_cast<PreviewCollectionViewitem*>(tile))
                preview->setSelected(m_selection && item(*m_selection) == tile);
        }
    }
}

// Doesn't touch m_sections: the caller has to drop its own pointer to the tile.
void PreviewCollectionView::discard(QWidget* tile)
{
    // Later: a reload may come from a tile's own event (a drop at the end of its drag).
    tile->removeEventFilter(this);
    tile->hide();
    tile->deleteLater();
}

// Searches by pointer, so tiles needn't know their position and a move has no index to update on
// them.
std::optional<PreviewIndexPath> PreviewCollectionView::indexPathOf(const QWidget* tile) const
{
    for (std::size_t section = 0; section < m_sections.size(); ++section) {
        const auto& items = m_sections[section];
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index] == tile)
                return PreviewIndexPath { int(section), int(index) };
        }
    }
    return std::nullopt;
}

// Returns an insertion gap, so the item can equal the number of tiles in the section, which item()
// would reject.
std::optional<PreviewIndexPath> PreviewCollectionView::dropIndexPath(const QPoint& point) const
{
    const QPoint inContent = m_content->mapFrom(viewport(), point);
    for (std::size_t section = 0; section < m_sections.size(); ++section) {
        const auto& items = m_sections[section];
        for (std::size_t index = 0; index < items.size(); ++index) {
            // Half the spacing on each side counts as part of the tile, so a point between two
            // neighbours still finds one of them.
            const QRect frame = items[index]->geometry().adjusted(-spacing / 2, -spacing / 2, spacing / 2, spacing / 2);
            if (frame.contains(inContent)) {
                // Over the tile at index 2, a point right of the centre gives gap 3 and any other
                // gives gap 2.
                const bool after = inContent.x() > frame.center().x();
                return PreviewIndexPath { int(section), int(index) + (after ? 1 : 0) };
            }
        }
    }
    if (m_sections.empty())
        return std::nullopt;
    // Away from the tiles, a drop goes to the end of the last section: gap 4 if it holds four
    // tiles.
    return PreviewIndexPath { int(m_sections.size()) - 1, int(m_sections.back().size()) };
}

// Sections follow one another without a row break. With a spacing of 10, a width of 500 and tiles
// 200 wide, two tiles sit at 10 and 220; the third would end at 430 + 200 = 630 and starts a new
// row.
void PreviewCollectionView::layoutItems()
{
    const int available = std::max(viewport()->width(), 1);
    int x = spacing;
    int y = spacing;
    int rowHeight = 0;
    int right = 0;
    for (const auto& items : m_sections) {
        for (auto* tile : items) {
            const QSize size = tile->size();
            // The first tile of a row never wraps, so one wider than the viewport doesn't leave an
            // empty row above it.
            if (x > spacing && x + size.width() > available) {
                x = spacing;
                y += rowHeight + spacing;
                rowHeight = 0;
            }
            tile->move(x, y);
            right = std::max(right, x + size.width());
            x += size.width() + spacing;
            rowHeight = std::max(rowHeight, size.height());
        }
    }
    // At least as wide as the viewport, and wider when a tile sticks out, so the area can scroll
    // to it.
    m_content->resize(std::max(available, right + spacing), y + rowHeight + spacing);
}

void PreviewCollectionView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutItems();
}

bool PreviewCollectionView::eventFilter(QObject* watched, QEvent* event)
{
    auto* tile = qobject_cast<QWidget*>(watched);
    const auto indexPath = tile ? indexPathOf(tile) : std::nullopt;
    // Events of other watched objects must reach the base class, since QScrollArea follows its
    // content widget through this same filter.
    if (!indexPath)
        return QScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            setFocus(Qt::MouseFocusReason);
            selectItem(indexPath);
            m_pressedTile = tile;
            // In the tile's own coordinates, like the move position it is compared with below; the
            // tile check on the move keeps the two comparable.
            m_pressPosition = mouse->position().toPoint();
            if (m_delegate)
                m_delegate->didSelectItem(*indexPath);
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && m_pressedTile == tile) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag starts, as the release may go to the drag instead of the
            // tile, and a later move must not start a second one.
            m_pressedTile.clear();
            startDrag(*indexPath);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressedTile.clear();
    }
    return QScrollArea::eventFilter(watched, event);
}

void PreviewCollectionView::startDrag(const PreviewIndexPath& indexPath)
{
    if (!m_delegate || !m_delegate->canDragItem(indexPath))
        return;
    // Owned here until the drag takes it, so it is freed if the delegate refuses to write the
    // item.
    auto data = std::make_unique<QMimeData>();
    if (!m_delegate->writeItem(indexPath, *data))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    if (QWidget* tile = item(indexPath))
        drag->setPixmap(tile->grab().scaledToWidth(160));
    // Blocks until the drag ends, and a drop on this view runs inside it. The tiles may be
    // rearranged by then, so the index path isn't used afterwards.
    drag->exec(Qt::MoveAction);
}

void PreviewCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted without a check, because Qt sends move events just to a widget that accepted the
    // enter; dragMoveEvent judges the position.
    event->acceptProposedAction();
}

void PreviewCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    const auto proposed = dropIndexPath(event->position().toPoint());
    if (m_delegate && proposed && m_delegate->validateDrop(*proposed)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PreviewCollectionView::dropEvent(QDropEvent* event)
{
    const auto proposed = dropIndexPath(event->position().toPoint());
    // The position is checked again for the final point, and acceptDrop runs last because it takes
    // the data.
    if (m_delegate && proposed && m_delegate->validateDrop(*proposed) && event->mimeData()
        && m_delegate->acceptDrop(*event->mimeData(), *proposed)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
