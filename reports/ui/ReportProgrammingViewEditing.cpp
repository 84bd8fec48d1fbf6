// Editing the graph on the block canvas: selecting, moving, copying and connecting with the mouse, deleting with
// the keys, adding and arranging blocks. Every change goes through the item's undoable edits.
#include "reports/ui/ReportProgrammingView.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ui/ReportBlockArrangement.h"
#include "reports/ui/ReportColorWell.h"
#include "reports/ui/ReportSlider.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

using CanvasBlock = std::shared_ptr<ReportItemVPBlock>;

// Widens only to the left and right: a frame from x 100 to 250 accepts points from 95 to 255,
// while its top and bottom stay as they are.
QRectF widenedForSnapping(const ReportItemVPBlock& block)
{
    return block.frame().adjusted(-ReportProgrammingView::snapMargin, 0, ReportProgrammingView::snapMargin, 0);
}

QRectF connectorRect(QPointF centre)
{
    return QRectF(centre - QPointF(6, 6), QSizeF(12, 12));
}

// Tests in two steps: the bounding box with a margin of 5, then the height of the line at the
// clicked x. For a line from (0, 0) to (100, 50), a click at (40, 24) compares with 50 * 40 / 100
// = 20 and hits with a difference of 4; (40, 26) misses with 6.
bool lineIsHit(const ReportItemVPBlockLine& line, QPointF location)
{
    const QRectF box = QRectF(line.startPoint, line.endPoint).normalized();
    if (!box.adjusted(-5, -5, 5, 5).contains(location))
        return false;
    const double dx = line.endPoint.x() - line.startPoint.x();
    const double dy = line.endPoint.y() - line.startPoint.y();
    // For a nearly vertical or horizontal line the widened box is already narrow enough. Returning
    // here also keeps dx at 5 or more in size for the division below.
    if (box.width() < 5 || std::abs(dy) < 5)
        return true;
    const double yOnLine = line.startPoint.y() + dy * (location.x() - line.startPoint.x()) / dx;
    return std::abs(location.y() - yOnLine) <= 5;
}

// Removes all entries that point to this block, so a link listed twice disappears completely.
void removeEvery(std::vector<CanvasBlock>& list, const CanvasBlock& block)
{
    std::erase(list, block);
}

} // namespace

void ReportProgrammingView::hideParameterControls()
{
    unbindParameterControls(true);
}

void ReportProgrammingView::unbindParameterControls(bool commit)
{
    // With the blocks taken away first, the commit calls further down have no block left to write
    // to. Both cases then share the same code for hiding the controls.
    if (!commit) {
        for (auto* control : std::initializer_list<ReportBlockBinding*> { m_highlightComboBox,
                 m_reportFilterLabelPopUpButton, m_reportFilterPopUpButton, m_reportLabelPopUpButton,
                 m_conditionalFilterPopUpButton, m_percentageFilterPopUpButton, m_alphaField,
                 m_reportConditionalTypePopUpButton, m_limitTypePopUpButton, m_numberField1, m_numberField2,
                 m_numberField, m_rangeTypePopUpButton, m_combineTypePopUpButton })
            control->setBlock(nullptr);
        m_colorField->setBlock(nullptr);
        m_alphaSlider->setBlock(nullptr);
    }
    // The binding is dropped last, so when values are being committed, whatever a control does on
    // losing focus happens while it still has its block.
    const auto unbind = [](auto* control) {
        control->clearFocus();
        control->hide();
        control->setBlock(nullptr);
    };
    // The commit must precede the change of type: with type None the data source reports no items
    // and finds no value.
    m_highlightComboBox->commitValue();
    m_highlightComboBox->setType(ReportComboBoxType::None);
    unbind(m_highlightComboBox);
    // The well writes every colour it is given; what it shows unchanged (a missing colour as white) stays as stored.
    if (m_colorField->block() && m_colorField->color() != storedColor(*m_colorField->block()))
        m_colorField->commitColor();
    m_colorField->hide();
    m_colorField->setBlock(nullptr);
    for (auto* popUp : { m_reportFilterLabelPopUpButton, m_reportFilterPopUpButton, m_reportLabelPopUpButton }) {
        popUp->commitValue();
        unbind(popUp);
    }
    // The slider before its field: the field stores only through a bound slider.
    m_alphaSlider->detach();
    m_alphaField->commitValue();
    m_alphaField->setUpdateElement(nullptr);
    unbind(m_alphaField);
    m_reportConditionalTypePopUpButton->commitValue();
    unbind(m_reportConditionalTypePopUpButton);
    for (auto* field : { m_numberField1, m_numberField2, m_numberField }) {
        field->commitValue();
        unbind(field);
    }
    for (auto* popUp : { m_percentageFilterPopUpButton, m_conditionalFilterPopUpButton, m_limitTypePopUpButton,
             m_rangeTypePopUpButton, m_combineTypePopUpButton }) {
        popUp->commitValue();
        unbind(popUp);
    }
}

// Only adds to m_hiddenItems, so the caller clears the list first. When the drag began at an
// input, each block is tested as the upstream end, otherwise as the downstream end.
void ReportProgrammingView::dimUnconnectableBlocks()
{
    if (!m_selectedItem)
        return;
    for (const auto& block : m_selectedItem->vpBlocks()) {
        if (m_drawLineTo) {
            if (!ReportItemVPBlock::canConnect(*block, *m_drawLineTo, false))
                m_hiddenItems.push_back(block);
        } else if (m_drawLineFrom) {
            if (!ReportItemVPBlock::canConnect(*m_drawLineFrom, *block, false))
                m_hiddenItems.push_back(block);
        }
    }
}

void ReportProgrammingView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Pending values are written before anything is hit or reselected, while the controls are
    // still bound to the block they were shown for.
    hideParameterControls();
    if (!m_selectedItem) {
        m_mouseDragStartPoint.reset();
        m_mouseMoveStartPoint.reset();
        return;
    }
    const QPointF location = event->position();
    m_mouseDragStartPoint = location;
    m_mouseMoveStartPoint.reset();
    m_drawLineEndPoint.reset();
    m_drawLineTo = nullptr;
    m_drawLineFrom = nullptr;
    m_hiddenItems.clear();
    const auto blocks = m_selectedItem->vpBlocks();
    // Connectors are tested first, then connections, then block bodies. Going backwards through
    // the list finds the topmost block first, since the last one is drawn on top.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const auto input = (*block)->inputConnectorRect();
        const bool onInput = input && input->contains(location);
        const bool onOutput
            = (*block)->type() != VPType::EndPoint && connectorRect((*block)->outputConnector()).contains(location);
        if (!onInput && !onOutput)
            continue;
        // The new connection starts at the middle of the connector, not at the clicked point. If
        // both connectors are hit, the input wins here and in the next line.
        m_mouseDragStartPoint = onInput ? input->center() : (*block)->outputConnector();
        (onInput ? m_drawLineTo : m_drawLineFrom) = *block;
        for (const auto& other : blocks)
            other->setSelected(false);
        dimUnconnectableBlocks();
        update();
        return;
    }
    m_selectedLine.reset();
    // Uses the connections of the last drawing, which are the ones on screen. They are tested
    // before the block bodies because they are drawn above them.
    for (const auto& line : m_lines) {
        if (lineIsHit(line, location)) {
            // Kept as a copy, since the next drawing clears and rebuilds m_lines.
            m_selectedLine = line;
            for (const auto& block : blocks)
                block->setSelected(false);
            update();
            return;
        }
    }
    CanvasBlock hit;
    for (auto block = blocks.rbegin(); block != blocks.rend() && !hit; ++block) {
        if ((*block)->frame().contains(location))
            hit = *block;
    }
    if (hit && !hit->selected()) {
        // To the front; the order is no edit.
        auto reordered = blocks;
        removeEvery(reordered, hit);
        reordered.push_back(hit);
        m_selectedItem->setVpBlocks(std::move(reordered));
    }
    // Leaves the hit block as the only selected one; a click on empty canvas has no hit and
    // deselects all. The list is read again because the reordering above may have replaced it.
    for (const auto& block : m_selectedItem->vpBlocks())
        block->setSelected(block == hit);
    update();
}

// Needs a selected item, which both callers check. A block that refuses the connection does not
// end the search, so one lying beneath it can still be chosen.
ReportProgrammingView::Block ReportProgrammingView::snapTarget(QPointF location) const
{
    const auto blocks = m_selectedItem->vpBlocks();
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (!widenedForSnapping(**block).contains(location))
            continue;
        // A line that began at an output needs a block with an input; one that began at an input
        // needs a block with an output, which an EndPoint lacks.
        if (m_drawLineFrom && (*block)->inputConnectorRect()
            && ReportItemVPBlock::canConnect(*m_drawLineFrom, **block, false))
            return *block;
        if (m_drawLineTo && (*block)->type() != VPType::EndPoint
            && ReportItemVPBlock::canConnect(**block, *m_drawLineTo, false))
            return *block;
    }
    return nullptr;
}

void ReportProgrammingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selectedItem || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF location = event->position();
    if (m_drawLineTo || m_drawLineFrom) {
        m_drawLineEndPoint = location;
        // The loose end jumps to the middle of the target's left side when the line comes from an
        // output, and of its right side otherwise. That point still lies within the target's
        // widened frame, so the release can find the target from it.
        if (const auto target = snapTarget(location)) {
            const QRectF frame = target->frame();
            m_drawLineEndPoint = QPointF(m_drawLineFrom ? frame.left() : frame.right(), frame.center().y());
        }
        update();
        return;
    }
    if (!m_mouseDragStartPoint)
        m_mouseDragStartPoint = location;
    // This is the distance since the last handled event, because the start point is moved along
    // below: going from x 100 to 104 and then 110 gives 4 and then 6.
    const QPointF delta = location - *m_mouseDragStartPoint;
    const auto blocks = m_selectedItem->vpBlocks();
    // Alt copies only once per drag. With m_copyBlock set, later events take the other branch and
    // move the copy, which is now the selected block.
    if ((event->modifiers() & Qt::AltModifier) && !m_copyBlock) {
        const auto source = std::find_if(blocks.begin(), blocks.end(), [](const auto& one) { return one->selected(); });
        if (source == blocks.end())
            return;
        const CanvasBlock original = *source;
        if (original->type() == VPType::EndPoint || original->type() == VPType::Timeline)
            return;
        const auto owner = original->item();
        if (!owner)
            return;
        // The copy takes over the stored parameters but gets its own identity and no links.
        // Keeping the old lists would name neighbours that do not list the copy in return.
        QJsonObject stored = original->dictionary();
        stored.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        stored.insert(QStringLiteral("inputs"), QJsonArray());
        stored.insert(QStringLiteral("outputs"), QJsonArray());
        // The copy starts where the original stands, so this is also the start of its move.
        if (!m_mouseMoveStartPoint)
            m_mouseMoveStartPoint = original->position();
        const auto copy = ReportItemVPBlock::fromDictionary(stored, owner);
        if (!copy)
            return;
        m_copyBlock = copy;
        owner->addBlock(copy, QStringLiteral("Add VP Block"));
        // The selection passes to the copy, so the original stays in place for the rest of the
        // drag.
        original->setSelected(false);
        copy->setSelected(true);
        copy->setPosition(copy->position() + delta);
    } else {
        bool first = true;
        for (const auto& block : m_selectedItem->vpBlocks()) {
            if (!block->selected())
                continue;
            if (first && !m_mouseMoveStartPoint)
                m_mouseMoveStartPoint = block->position();
            first = false;
            // Positions are changed directly during the drag. The release then hands the
            // remembered start and the final position to setBlockPosition, so a drag makes one
            // such call instead of one for each mouse event.
            block->setPosition(block->position() + delta);
            m_moveBlock = block;
        }
    }
    m_mouseDragStartPoint = location;
    update();
}

// A link is stored at both ends, in the inputs of the downstream block and the outputs of the
// upstream one, and the two lists must change together. The undo group makes them one step;
// without an undo manager the edits are made all the same.
void ReportProgrammingView::connectBlocks(const Block& upstream, const Block& downstream)
{
    UndoManager* undo = m_selectedItem->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    const auto inputs = downstream->inputs();
    const auto outputs = upstream->outputs();
    auto newInputs = inputs;
    // The new link is appended, so it becomes the last input of the downstream block.
    newInputs.push_back(upstream);
    auto newOutputs = outputs;
    newOutputs.push_back(downstream);
    m_selectedItem->setBlockInputs(downstream, inputs, newInputs, false);
    m_selectedItem->setBlockOutputs(upstream, outputs, newOutputs, false);
    if (undo) {
        undo->endUndoGrouping();
        undo->setActionName(localized("VP block new connection", "VP block new connection"));
    }
}

void ReportProgrammingView::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_selectedItem)
        return;
    m_mouseDragStartPoint.reset();
    // The end point is set only by a mouse move, so merely clicking a connector connects nothing.
    if (m_drawLineEndPoint && (m_drawLineTo || m_drawLineFrom)) {
        if (const auto target = snapTarget(*m_drawLineEndPoint)) {
            if (m_drawLineFrom)
                connectBlocks(m_drawLineFrom, target);
            else
                connectBlocks(target, m_drawLineTo);
        }
    }
    // The drag state is cleared whether or not a connection was made, which also ends the dimming
    // at the next drawing.
    m_hiddenItems.clear();
    m_drawLineEndPoint.reset();
    m_drawLineTo = nullptr;
    m_drawLineFrom = nullptr;
    const Block moved = m_copyBlock ? m_copyBlock : m_moveBlock;
    // Without a move no start position was remembered, so a simple click records no edit of the
    // position.
    if (m_mouseMoveStartPoint && moved)
        m_selectedItem->setBlockPosition(moved, false, *m_mouseMoveStartPoint, moved->position());
    m_copyBlock = nullptr;
    m_moveBlock = nullptr;
    m_mouseMoveStartPoint.reset();
    fitToBlocks();
    update();
}

void ReportProgrammingView::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, so that they can reach the parent widget.
    if (!m_selectedItem || (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A selected connection takes precedence over selected blocks; one key press removes one or
    // the other, not both.
    if (m_selectedLine) {
        // The names are those of the connection: its input is the block the link comes from, and
        // its output is the block the link leads to.
        const Block upstream = m_selectedLine->input;
        const Block downstream = m_selectedLine->output;
        UndoManager* undo = m_selectedItem->undoManager();
        if (undo)
            undo->beginUndoGrouping();
        const auto outputs = upstream->outputs();
        const auto inputs = downstream->inputs();
        auto newOutputs = outputs;
        removeEvery(newOutputs, downstream);
        auto newInputs = inputs;
        removeEvery(newInputs, upstream);
        m_selectedItem->setBlockInputs(downstream, inputs, newInputs, false);
        m_selectedItem->setBlockOutputs(upstream, outputs, newOutputs, false);
        if (undo) {
            undo->endUndoGrouping();
            undo->setActionName(localized("VP block remove connection", "VP block remove connection"));
        }
        m_selectedLine.reset();
    } else {
        for (const auto& block : m_selectedItem->vpBlocks()) {
            // Timeline and EndPoint blocks are kept even when selected, as they are the start and
            // the end of the graph.
            if (block->selected() && block->type() != VPType::Timeline && block->type() != VPType::EndPoint)
                block->removeWithUndo();
        }
    }
    hideParameterControls();
    update();
}

void ReportProgrammingView::addBlock(VPType type)
{
    if (!m_selectedItem)
        return;
    const auto item = m_selectedItem;
    UndoManager* undo = item->undoManager();
    // The group opens before the controls are hidden, so undoable edits made by their pending
    // values belong to the same undo step as the new block.
    if (undo)
        undo->beginUndoGrouping();
    hideParameterControls();
    const auto block = std::make_shared<ReportItemVPBlock>(item, type, std::nullopt);
    // A block goes into a connection only if it can take an input and pass on an output; these
    // three kinds go to a free spot instead.
    const bool insertable = type != VPType::Timeline && type != VPType::Number && type != VPType::EndPoint;
    if (insertable && m_selectedLine && ReportItemVPBlock::canConnect(*m_selectedLine->input, *block, true)
        && ReportItemVPBlock::canConnect(*block, *m_selectedLine->output, true)) {
        const Block upstream = m_selectedLine->input;
        const Block downstream = m_selectedLine->output;
        block->setPosition(QPointF(upstream->frame().right() + 20, upstream->position().y()));
        const auto outputs = upstream->outputs();
        const auto inputs = downstream->inputs();
        // Putting N into the link from A to B turns A's outputs from [B] into [N]. If B has the
        // inputs [A, C] they become [C, N], so the new block comes last and does not take A's
        // place.
        auto newOutputs = outputs;
        removeEvery(newOutputs, downstream);
        auto newInputs = inputs;
        removeEvery(newInputs, upstream);
        m_selectedLine.reset();
        // The new block is not yet part of the item, so its own links are set directly. The
        // neighbours are changed through the item, with their old lists passed along.
        block->setOutputs({ downstream });
        newInputs.push_back(block);
        block->setInputs({ upstream });
        newOutputs.push_back(block);
        item->setBlockInputs(downstream, inputs, newInputs, false);
        item->setBlockOutputs(upstream, outputs, newOutputs, false);
    } else {
        std::optional<QPointF> spot;
        // Tries places row by row from the left: x takes 10, 195, 380, 565 and 750, and y goes
        // from 10 to 1960 in steps of 65. The first place that meets no frame wins; if all are
        // taken, the block lands at (10, 10) on top of others.
        for (double y = 10; y < 2000 && !spot; y += 65) {
            for (double x = 10; x < 900 && !spot; x += 185) {
                const QRectF place(x, y, ReportItemVPBlock::width, ReportItemVPBlock::height);
                const auto& blocks = item->vpBlocks();
                if (std::none_of(blocks.begin(), blocks.end(),
                        [&place](const auto& other) { return other->frame().intersects(place); }))
                    spot = place.topLeft();
            }
        }
        block->setPosition(spot.value_or(QPointF(10, 10)));
    }
    item->addBlock(block, QStringLiteral("Add VP Block"));
    block->setSelected(true);
    if (undo) {
        undo->endUndoGrouping();
        // The key's text, else the default text.
        QString name = localized("add VP Block", "Add VP Block");
        if (name == QLatin1String("add VP Block"))
            name = localized("Add VP Block", "Add VP Block");
        undo->setActionName(name);
    }
    // With the focus on the canvas, the Delete key acts on the new block straight away.
    setFocus(Qt::OtherFocusReason);
    fitToBlocks();
    update();
    // The result is generated only now, when the block is in the item, linked and placed, and the
    // undo group is closed.
    item->generateResult();
    if (const auto report = item->report())
        report->noteBlockEdit();
}

void ReportProgrammingView::layoutBlocks()
{
    if (!m_selectedItem)
        return;
    // All positions are worked out before the first block moves, so moving one does not affect
    // where the next goes.
    for (const auto& [block, position] : arrangedPositions(m_selectedItem->vpBlocks()))
        m_selectedItem->setBlockPosition(block, false, block->position(), position);
    fitToBlocks();
    update();
}

void ReportProgrammingView::fitToBlocks()
{
    const QWidget* host = parentWidget();
    if (!host || !m_selectedItem)
        return;
    // Starting from zero, blocks at negative coordinates do not enlarge the canvas. With a right
    // edge at 612.4, a host 500 wide and a canvas 600 wide, the width becomes the ceiling of
    // 622.4, which is 623.
    double right = 0;
    double bottom = 0;
    for (const auto& block : m_selectedItem->vpBlocks()) {
        right = std::max(right, block->frame().right());
        bottom = std::max(bottom, block->frame().bottom());
    }
    // At least the visible area and the size it has: the canvas grows with its blocks and never shrinks.
    const QSize wanted(std::max({ static_cast<int>(std::ceil(right + 10)), host->width(), width() }),
        std::max({ static_cast<int>(std::ceil(bottom + 10)), host->height(), height() }));
    // An unchanged size needs no call, which matters because this runs after each drag and each
    // redraw notice.
    if (wanted != size())
        resize(wanted);
}
