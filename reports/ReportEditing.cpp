// The undoable edits of a report's item list and of its items' frames.
#include "reports/Report.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVPBlock.h"

#include <algorithm>

namespace {

// The action name is both the key and the second argument of the lookup. The local byte array
// keeps the bytes alive while both pointers are in use.
QString actionTitle(const QString& actionName)
{
    const QByteArray key = actionName.toUtf8();
    return localized(key.constData(), key.constData());
}

} // namespace

void Report::postInspectorUpdate()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateReportInspectors), this);
}

// Runs `change` as one undoable step by remembering the item list from before it. The snapshot
// holds pointers, not copies, so undoing restores which items there are and their order, but not a
// position or selection that `change` set on an item. `change` runs again on a redo and must
// therefore work when repeated on the restored list.
void Report::performUndoable(const QString& actionName, std::function<void(Report&)> change)
{
    assertMainThread("Report::performUndoable");
    const auto snapshot = reportItems();
    UndoManager* undo = undoManager();
    if (undo) {
        // The weak pointer keeps the undo stack from holding the report alive; a step whose report
        // is gone does nothing. The items in the snapshot are held strongly, so a removed item
        // lives on for as long as its step does.
        const std::weak_ptr<Report> weak = weak_from_this();
        undo->registerUndo(this, [weak, snapshot, actionName, change] {
            if (const auto self = weak.lock())
                self->restoreItems(snapshot, actionName, change);
        });
    }
    // During an undo the old list is already back in place, so the change is skipped and only the
    // opposite step is registered. With list A changed to B, undo puts back A and registers A
    // again; redo puts back A once more and runs `change`, which gives B. Without an undo manager
    // the change is simply applied.
    if (!undo || !undo->isUndoing())
        change(*this);
    changed(ReportChange::Subject::items, true);
    postInspectorUpdate();
    if (undo)
        undo->setActionName(actionTitle(actionName));
}

void Report::restoreItems(
    std::vector<std::shared_ptr<ReportItem>> snapshot, const QString& actionName, std::function<void(Report&)> change)
{
    // The list must be replaced before performUndoable runs, since that takes its snapshot from
    // the current list.
    m_reportItems = std::move(snapshot);
    performUndoable(actionName, std::move(change));
}

// Tries places of 150 by 25 column by column, 17 rows in each of 7 columns, and returns the first
// that no item's frame overlaps. With one item of 150 by 25 at (10, 10) the answer is (10, 45); if
// that item is 200 high, it is (10, 220). When every place is taken the answer is (10, 10), on top
// of what is there.
QPointF Report::freeSpot(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    for (int x = 10; x <= 970; x += 160) {
        for (int y = 10; y <= 570; y += 35) {
            const QRectF candidate(x, y, 150, 25);
            const bool taken = std::any_of(items.begin(), items.end(),
                [&candidate](const auto& item) { return item->frame().normalized().intersects(candidate); });
            if (!taken)
                return QPointF(x, y);
        }
    }
    return QPointF(10, 10);
}

void Report::addItemWithUndo(
    const QString& actionName, const std::shared_ptr<ReportItem>& item, QPointF position, bool findFreeSpot)
{
    performUndoable(actionName, [item, position, findFreeSpot](Report& report) {
        item->setReport(report.shared_from_this());
        report.deselectAll();
        item->setSelected(true);
        // The spot is sought before the item joins the list, so its own frame can't block a place.
        // A redo seeks it anew.
        item->setPosition(findFreeSpot ? freeSpot(report.m_reportItems) : position);
        report.m_reportItems.push_back(item);
        report.changed(ReportChange::Subject::selection, false);
    });
}

void Report::appendItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item)
{
    performUndoable(actionName, [item](Report& report) {
        item->setReport(report.shared_from_this());
        report.m_reportItems.push_back(item);
    });
}

void Report::removeItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item)
{
    performUndoable(actionName, [item](Report& report) {
        // The live chart views stay with the item (an undo brings it back); they must not linger on the canvas.
        if (const auto chart = std::dynamic_pointer_cast<ReportItemChart>(item))
            chart->hideViews();
        // The item is found by identity, and one that is no longer in the list is passed over, so
        // the step can be repeated without harm.
        auto& items = report.m_reportItems;
        if (const auto found = std::find(items.begin(), items.end(), item); found != items.end())
            items.erase(found);
    });
}

void Report::pasteItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item)
{
    performUndoable(actionName, [item](Report& report) {
        item->setReport(report.shared_from_this());
        const auto& items = report.m_reportItems;
        // A stored position that is no number would never leave the loop.
        for (int step = 0; step < 100000; ++step) {
            // Moves the item by (10, 10) until no other item has exactly its position. With items
            // at (50, 50) and (60, 60), one pasted at (50, 50) ends at (70, 70). Overlapping
            // frames don't matter here, only equal positions.
            const QPointF at = item->position();
            const bool taken = std::any_of(items.begin(), items.end(),
                [&at, &item](const auto& other) { return other != item && other->position() == at; });
            if (!taken)
                break;
            item->setPosition(at + QPointF(10, 10));
        }
        report.m_reportItems.push_back(item);
        for (const auto& block : item->vpBlocks())
            block->startObserving();
    });
}

void Report::removeSelectedItems()
{
    // The selection is asked for once, before the first removal.
    for (const auto& item : selectedItems())
        removeItemWithUndo(QStringLiteral("remove item"), item);
}

std::shared_ptr<ReportItemImage> Report::addImageItem(QPointF position, bool findFreeSpot)
{
    auto image = ReportItemImage::create();
    addItemWithUndo(QStringLiteral("add item"), image, position, findFreeSpot);
    return image;
}

void Report::moveSelectedItems(Direction direction)
{
    const auto selected = selectedItems();
    if (selected.empty())
        return;
    const QPointF step = stepOf(direction);
    // Each item needs its own call because its new coordinate depends on its old one; the group
    // turns these calls into a single undo step.
    inUndoGroup(QStringLiteral("move items"), [&] {
        for (const auto& item : selected) {
            // A step goes along one axis: a vertical part decides for y, otherwise x is changed.
            if (step.y() != 0)
                setItemValueCGFloat({ item }, ReportItemSetValueForType::positionY, item->position().y() + step.y());
            else
                setItemValueCGFloat({ item }, ReportItemSetValueForType::positionX, item->position().x() + step.x());
        }
    });
}

void Report::copyVPBlocksToSelectedItems()
{
    const auto source = reportItemToCopy();
    if (!source)
        return;
    const auto selected = selectedItems();
    inUndoGroup(QStringLiteral("Copy VP Blocks"), [&] {
        for (const auto& item : selected) {
            // The source may itself be selected; replacing its blocks with its own is skipped, but
            // the loop below still observes them and computes its result again.
            if (item != source)
                item->replaceBlocks(*source, QStringLiteral("Copy VP Blocks"));
        }
    });
    noteBlockEdit();
    for (const auto& item : selected) {
        // The copies belong to a selected item: they observe themselves as its blocks did.
        for (const auto& block : item->vpBlocks())
            block->observe();
        item->generateResult();
    }
}

void Report::moveSelectedItemsToTop()
{
    performUndoable(QStringLiteral("change stack order"), [](Report& report) {
        auto& items = report.m_reportItems;
        // The end of the list is the top of the stack. The partition keeps the order within both
        // groups: with A and C selected, A B C D becomes B D A C.
        std::stable_partition(items.begin(), items.end(), [](const auto& item) { return !item->selected(); });
    });
}

void Report::moveSelectedItemsToBottom()
{
    performUndoable(QStringLiteral("change stack order"), [](Report& report) {
        auto& items = report.m_reportItems;
        // The same partition the other way round: with B and D selected, A B C D becomes B D A C.
        std::stable_partition(items.begin(), items.end(), [](const auto& item) { return item->selected(); });
    });
}

void Report::moveSelectedItemsUp()
{
    performUndoable(QStringLiteral("change stack order"), [](Report& report) {
        auto& items = report.m_reportItems;
        // From the top down, so that a run of selected items below the top moves up together.
        for (size_t index = items.size(); index-- > 1;) {
            // With A and B selected in A B C, B first passes C (A C B), then A does (C A B). A
            // selected item at the top, or right below another selected one that can't move, stays
            // where it is.
            if (items[index - 1]->selected() && !items[index]->selected())
                std::swap(items[index - 1], items[index]);
        }
    });
}

void Report::moveSelectedItemsDown()
{
    performUndoable(QStringLiteral("change stack order"), [](Report& report) {
        auto& items = report.m_reportItems;
        // Runs from the bottom up for the same reason: with B and C selected, A B C becomes B A C
        // and then B C A.
        for (size_t index = 1; index < items.size(); ++index) {
            if (items[index]->selected() && !items[index - 1]->selected())
                std::swap(items[index - 1], items[index]);
        }
    });
}

void Report::inUndoGroup(const QString& actionName, const std::function<void()>& edits)
{
    UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    edits();
    if (undo) {
        // The title is set after the edits, because an edit made through performUndoable sets a
        // title of its own, and before the group is closed.
        undo->setActionName(actionTitle(actionName));
        undo->endUndoGrouping();
    }
}
