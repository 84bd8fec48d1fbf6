// The item canvas's keys, its context menu and the commands on the selection behind it.
#include "reports/ui/ReportView.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using ReportViewItems = std::vector<std::shared_ptr<ReportItem>>;

// Counted in report units, which are pixels on this canvas; it is the free space between two
// neighbours' frames, not the distance between their origins.
constexpr double reportSeparationGap = 10;

bool reportIsSelector(const std::shared_ptr<ReportItem>& item)
{
    return item->type() == ReportItemType::variableSelector;
}

bool reportIsChart(const std::shared_ptr<ReportItem>& item)
{
    return item->type() == ReportItemType::chart;
}

// Blocks of a chart fit only charts, those of a label or an image only labels and images; selectors have none.
bool reportCanPasteBlocks(const std::shared_ptr<ReportItem>& source, const ReportViewItems& selected)
{
    // A null source is the state before a copy and after copyBlocks was called with none or
    // several items selected, so menuForPoint can pass it straight in.
    if (!source || reportIsSelector(source))
        return false;
    // Both checks below answer true for an empty selection; menuForPoint has already returned by
    // then, so the offer always concerns at least one item.
    if (reportIsChart(source))
        return std::all_of(selected.begin(), selected.end(), reportIsChart);
    return std::none_of(selected.begin(), selected.end(), reportIsChart);
}

// The edits in one undo group of the report's document, named by the localisation key.
void reportInUndoGroup(Report& report, const char* actionName, const std::function<void()>& edits)
{
    // A report without an undo manager still gets the edits, only without a group around them.
    UndoManager* undo = report.undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // Runs before this function returns, so callers may pass lambdas that capture their locals by
    // reference.
    edits();
    if (undo) {
        // The name is set while the group is still open, so that it belongs to this group and not
        // to the one around or after it. The key also serves as the comment for translators.
        undo->setActionName(localized(actionName, actionName));
        undo->endUndoGrouping();
    }
}

// Vertical: every selected item's horizontal centre on the mean of them, so that they line up on one vertical line
// (x changes); horizontal: the vertical centres (y changes). False without a selection.
bool reportAlign(Report& report, Qt::Orientation line)
{
    const auto selected = report.selectedItems();
    if (selected.empty())
        return false;
    const bool vertical = line == Qt::Vertical;
    // The centre of the unturned frame. An item turns about that same point, so rotated items line
    // up by it as well.
    const auto centre
        = [vertical](const auto& item) { return vertical ? item->frame().center().x() : item->frame().center().y(); };
    double sum = 0;
    for (const auto& item : selected)
        sum += centre(item);
    // The early return for an empty selection keeps this from dividing by zero.
    const double mean = sum / static_cast<double>(selected.size());
    reportInUndoGroup(report, vertical ? "align vertical" : "align horizontal", [&] {
        for (const auto& item : selected) {
            // Each item needs its own origin, hence one call per item: the mean less half its
            // size. Items at x 0 (width 100) and x 50 (width 20) have centres 50 and 60, so the
            // mean is 55 and they move to x 5 and x 45.
            if (vertical)
                report.setItemValueCGFloat({ item }, ReportItemSetValueForType::positionX, mean - item->size().width() / 2);
            else
                report.setItemValueCGFloat({ item }, ReportItemSetValueForType::positionY, mean - item->size().height() / 2);
        }
    });
    return true;
}

// Vertical: from the top down (equal tops from the left), each item after the first starts 10 points below the
// one before; horizontal: from the left (equal lefts from the top), 10 points right of it. False without a
// selection.
bool reportSeparate(Report& report, Qt::Orientation stack)
{
    auto selected = report.selectedItems();
    if (selected.empty())
        return false;
    const bool vertical = stack == Qt::Vertical;
    // Pairs compare by their first value and use the second only on a tie, so the stacking axis
    // has to come first.
    const auto order = [vertical](const auto& item) {
        const QPointF at = item->position();
        return vertical ? std::pair(at.y(), at.x()) : std::pair(at.x(), at.y());
    };
    // Stable, so items at exactly the same position keep the order in which the report listed
    // them.
    std::stable_sort(
        selected.begin(), selected.end(), [&order](const auto& a, const auto& b) { return order(a) < order(b); });
    reportInUndoGroup(report, vertical ? "seperate vertical" : "seperate horizontal", [&] {
        double next = 0;
        for (const auto& item : selected) {
            // Zero marks that no item has been placed yet, which leaves the first one where it is.
            if (next > 0)
                report.setItemValueCGFloat(
                    { item }, vertical ? ReportItemSetValueForType::positionY : ReportItemSetValueForType::positionX, next);
            // Read after the move above, because the next start depends on where this item now
            // ends. Tops 20, 25 and 300 with heights 30, 40 and 50 become 20, 60 and 110: distant
            // items are pulled closer just as overlapping ones are pushed apart.
            next = (vertical ? item->frame().bottom() : item->frame().right()) + reportSeparationGap;
        }
    });
    return true;
}

} // namespace

// --- keys

void ReportView::keyPressEvent(QKeyEvent* event)
{
    if (!m_report) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        for (const auto& item : m_report->selectedItems())
            m_report->removeItemWithUndo(QStringLiteral("remove item"), item);
        postInspectorUpdate();
        refreshCanvas();
        break;
    case Qt::Key_Up:
        m_report->moveSelectedItems(Direction::up);
        break;
    case Qt::Key_Down:
        m_report->moveSelectedItems(Direction::down);
        break;
    case Qt::Key_Left:
        m_report->moveSelectedItems(Direction::left);
        break;
    case Qt::Key_Right:
        m_report->moveSelectedItems(Direction::right);
        break;
    default:
        // The base class ignores keys it has no use for, and returning before the accept below
        // lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// --- the context menu

QMenu* ReportView::requestedMenu() const
{
    return m_requestedMenu.data();
}

QMenu* ReportView::menuForPoint(QPointF point)
{
    // Deleted later rather than at once, since this call may come from inside the old menu's own
    // event handling. The pointer is cleared by hand because it would stay set until that deletion
    // happens, and requestedMenu() would still hand out the old menu after a null return.
    if (m_requestedMenu)
        m_requestedMenu->deleteLater();
    m_requestedMenu.clear();
    if (!m_report || !parentWidget())
        return nullptr;
    // An existing selection is kept even when the point lies on an unselected item; that item then
    // only lends its size to the resize entry below.
    const auto under = m_report->itemAtPoint(point);
    if (m_report->selectedItems().empty() && under) {
        under->setSelected(true);
        postInspectorUpdate();
    }
    // Read again, as the step above may just have selected the item under the point.
    const auto selected = m_report->selectedItems();
    if (selected.empty())
        return nullptr;

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("reportContextMenu"));
    const auto add = [this, menu](const char* title, void (ReportView::*command)()) {
        QAction* item = menu->addAction(localized(title, "report view context menu"));
        connect(item, &QAction::triggered, this, command);
        return item;
    };
    add("Move to top", &ReportView::moveItemTop);
    add("Move up", &ReportView::moveItemUp);
    add("Move down", &ReportView::moveItemDown);
    add("Move to bottom", &ReportView::moveItemBottom);
    menu->addSeparator();
    if (!(selected.size() == 1 && reportIsSelector(selected.front())))
        add("Copy VP Blocks", &ReportView::copyBlocks);
    if (reportCanPasteBlocks(m_report->reportItemToCopy(), selected))
        add("Paste VP Blocks", &ReportView::pasteBlocks);
    menu->addSeparator();
    add("Align horizontal", &ReportView::alignHorizontal);
    add("Align vertical", &ReportView::alignVertical);
    add("Seperate horizontal", &ReportView::seperateHorizontal);
    add("Seperate vertical", &ReportView::seperateVertical);
    if (under) {
        menu->addSeparator();
        const QSizeF size = under->size();
        // The title shows whole numbers only: an item of 120.7 by 80.2 is offered as 120x80, while
        // the action applies the exact size.
        QAction* resize = menu->addAction(
            localized("Resize all selected items to %@x%@", "report view context menu, args = width, height",
                QString::number(std::trunc(size.width()), 'f', 0), QString::number(std::trunc(size.height()), 'f', 0)));
        resize->setData(size);
        // The size is captured by value because the menu outlives this call, and the item may be
        // resized or removed before the entry is chosen.
        connect(resize, &QAction::triggered, this, [this, size] { resizeAllItems(size); });
    }
    m_requestedMenu = menu;
    // Besides repainting a selection made above, this detaches the colour panel from whatever it
    // was editing.
    refreshCanvas();
    return menu;
}

void ReportView::popUpMenu(QPointF point)
{
    QMenu* menu = menuForPoint(point);
    if (!menu || menu->actions().isEmpty())
        return;
    // popup() returns at once, so the menu must live on after this call; the canvas is its parent
    // and m_requestedMenu keeps track of it. Passing the first action places that entry at the
    // pointer.
    menu->popup(mapToGlobal(point.toPoint()), menu->actions().constFirst());
}

void ReportView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu takes the mouse: the press that asked for it gets no release, so it ends here, and the menu acts on
    // the selection the press found.
    if (m_pressed) {
        m_deselectItems.clear();
        released(event->pos(), Qt::RightButton);
    }
    popUpMenu(event->pos());
    event->accept();
}

// --- commands

void ReportView::arranged()
{
    postInspectorUpdate();
    refreshCanvas();
}

void ReportView::moveItemTop()
{
    if (m_report) {
        m_report->moveSelectedItemsToTop();
        arranged();
    }
}

void ReportView::moveItemUp()
{
    if (m_report) {
        m_report->moveSelectedItemsUp();
        arranged();
    }
}

void ReportView::moveItemDown()
{
    if (m_report) {
        m_report->moveSelectedItemsDown();
        arranged();
    }
}

void ReportView::moveItemBottom()
{
    if (m_report) {
        m_report->moveSelectedItemsToBottom();
        arranged();
    }
}

void ReportView::copyBlocks()
{
    if (!m_report)
        return;
    const auto selected = m_report->selectedItems();
    // The source is kept by the report, not the canvas, and menuForPoint reads it back to decide
    // whether pasting is offered.
    m_report->setReportItemToCopy(selected.size() == 1 ? selected.front() : nullptr);
}

void ReportView::pasteBlocks()
{
    if (m_report) {
        m_report->copyVPBlocksToSelectedItems();
        arranged();
    }
}

void ReportView::alignVertical()
{
    // With nothing selected the helper answers false, and neither the inspectors nor the canvas
    // are disturbed.
    if (m_report && reportAlign(*m_report, Qt::Vertical))
        arranged();
}

void ReportView::alignHorizontal()
{
    if (m_report && reportAlign(*m_report, Qt::Horizontal))
        arranged();
}

void ReportView::seperateVertical()
{
    if (m_report && reportSeparate(*m_report, Qt::Vertical))
        arranged();
}

void ReportView::seperateHorizontal()
{
    if (m_report && reportSeparate(*m_report, Qt::Horizontal))
        arranged();
}

void ReportView::resizeAllItems(const QSizeF& size)
{
    // A size is valid from zero upwards, so 0 by 0 passes, while a negative side or a
    // default-constructed size is refused.
    if (!m_report || !size.isValid())
        return;
    m_report->setItemValueSize(m_report->selectedItems(), size);
    arranged();
}

void ReportView::setDeviceBoundsFrom(QAction* item)
{
    // This already schedules a repaint; refreshCanvas adds the release of the colour panel, and Qt
    // merges the two update requests into one paint.
    setDeviceBounds(HighlightschemeDeviceMenu::choose(item, window()));
    refreshCanvas();
}
