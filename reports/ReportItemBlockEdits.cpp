// The undoable edits of a report item's block graph.
#include "reports/ReportItem.h"

#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItemVPBlock.h"

#include <algorithm>

UndoManager* ReportItem::undoManager() const
{
    const auto report = this->report();
    return report ? report->undoManager() : nullptr;
}

void ReportItem::postProgrammingViewNeedsRedraw() const
{
    // The sender is null for an item in no report; otherwise the temporary shared pointer keeps
    // the report alive until post returns.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::reportProgrammingViewNeedsRedraw), report().get());
}

// A fresh edit registers two actions: restore, which writes the old value back, and mirrored,
// which calls the setter again with the values swapped and reverting flipped. During the undo that
// call writes nothing to the block and only registers its own mirror, which becomes the redo. The
// redo arrives with reverting false and goes through the whole edit again.
void ReportItem::recordBlockEdit(const char* actionName, bool reverting, const std::function<void()>& restore,
    const std::function<void()>& apply, const std::function<void()>& mirrored)
{
    // The blocks of a selected item compute its figure again as they change; those of any other item (a
    // replace-all, an undo after the selection moved on) do not, so the edit does.
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    // Wraps a write so that a result is asked for afterwards. One observed block is enough to skip
    // that, and an empty list counts as unobserved. If the item is gone, the write still happens
    // but nothing is computed.
    const auto computed = [weak](const std::function<void()>& edit) {
        return [weak, edit] {
            edit();
            const auto self = weak.lock();
            if (self
                && std::none_of(self->vpBlocks().begin(), self->vpBlocks().end(),
                    [](const auto& block) { return block->hasObservers(); }))
                self->generateResult();
        };
    };
    UndoManager* undo = undoManager();
    if (!reverting) {
        if (undo)
            undo->registerUndo(this, computed(restore));
        computed(apply)();
    }
    if (undo) {
        undo->registerUndo(this, mirrored);
        undo->setActionName(localized(actionName, actionName));
    }
    // An undo puts parameters back without telling the report's observers; its search must look again.
    if (const auto owner = report())
        owner->invalidateSearchFilter();
    postProgrammingViewNeedsRedraw();
}

// For a change from A to B the undo calls this with (B, A, true), which registers the call (A, B,
// false) for the redo. The closures hold the block strongly, so it outlives its removal from the
// list while the edit can be undone, and the item only weakly.
void ReportItem::setBlockParams(const BlockPtr& block, QVariantMap previous, QVariantMap next, bool reverting)
{
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    recordBlockEdit(
        "VP block change params", reverting, [block, previous] { block->setParams(previous); },
        [block, next] { block->setParams(next); },
        [weak, block, previous, next, reverting] {
            if (const auto self = weak.lock())
                self->setBlockParams(block, next, previous, !reverting);
        });
}

void ReportItem::setBlockInputs(const BlockPtr& block, BlockList previous, BlockList next, bool reverting)
{
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    recordBlockEdit(
        "VP block change inputs", reverting, [block, previous] { block->setInputs(previous); },
        [block, next] { block->setInputs(next); },
        [weak, block, previous, next, reverting] {
            if (const auto self = weak.lock())
                self->setBlockInputs(block, next, previous, !reverting);
        });
}

void ReportItem::setBlockOutputs(const BlockPtr& block, BlockList previous, BlockList next, bool reverting)
{
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    recordBlockEdit(
        "VP block change outputs", reverting, [block, previous] { block->setOutputs(previous); },
        [block, next] { block->setOutputs(next); },
        [weak, block, previous, next, reverting] {
            if (const auto self = weak.lock())
                self->setBlockOutputs(block, next, previous, !reverting);
        });
}

void ReportItem::setBlockPosition(const BlockPtr& block, bool reverting, QPointF previous, QPointF next)
{
    const std::weak_ptr<ReportItem> weak = weak_from_this();
    recordBlockEdit(
        "VP block change position", reverting, [block, previous] { block->setPosition(previous); },
        [block, next] { block->setPosition(next); },
        [weak, block, previous, next, reverting] {
            if (const auto self = weak.lock())
                self->setBlockPosition(block, !reverting, next, previous);
        });
}

// The snapshot must be taken before the change. It copies the list, not the blocks, so their
// fields and links are not put back by it. Adding C to [A, B] records [A, B]; the undo sets that
// list, and the redo sets it again and runs the change, giving [A, B, C].
void ReportItem::changeBlocks(const QString& actionName, std::function<void(ReportItem&)> change)
{
    const BlockList snapshot = vpBlocks();
    UndoManager* undo = undoManager();
    if (undo) {
        const std::weak_ptr<ReportItem> weak = weak_from_this();
        undo->registerUndo(this, [weak, snapshot, actionName, change] {
            if (const auto self = weak.lock())
                self->restoreBlocks(snapshot, actionName, change);
        });
    }
    // While undoing, restoreBlocks has already put the old list back, and this pass serves to
    // register the redo; running the change here would apply it again.
    if (!undo || !undo->isUndoing())
        change(*this);
    if (undo)
        undo->setActionName(localized(actionName.toUtf8().constData(), actionName.toUtf8().constData()));
    for (const auto& block : vpBlocks())
        block->setSelected(false);
    postProgrammingViewNeedsRedraw();
}

void ReportItem::restoreBlocks(BlockList snapshot, const QString& actionName, std::function<void(ReportItem&)> change)
{
    // The list is set first because changeBlocks takes its snapshot from it.
    setVpBlocks(std::move(snapshot));
    changeBlocks(actionName, std::move(change));
    generateResult();
}

void ReportItem::appendBlock(const BlockPtr& block)
{
    auto blocks = vpBlocks();
    blocks.push_back(block);
    setVpBlocks(std::move(blocks));
    block->startObserving();
}

void ReportItem::addBlock(const BlockPtr& block, const QString& actionName)
{
    changeBlocks(actionName, [block](ReportItem& item) { item.appendBlock(block); });
}

void ReportItem::removeBlock(const BlockPtr& block, const QString& actionName)
{
    changeBlocks(actionName, [block](ReportItem&) { block->removeFromItem(); });
}

void ReportItem::replaceBlocks(const ReportItem& source, const QString& actionName)
{
    // The source is read once, here, so a redo loads the same stored graph even if the source has
    // changed or gone since.
    const QJsonObject stored { { QStringLiteral("vpBlocks"), source.dictionary().value(QLatin1String("vpBlocks")) } };
    changeBlocks(actionName, [stored](ReportItem& item) {
        // loadBlocks appends, so the list is emptied first.
        item.setVpBlocks({});
        item.loadBlocks(stored);
    });
}
