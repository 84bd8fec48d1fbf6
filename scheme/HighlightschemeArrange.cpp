#include "scheme/HighlightschemeArrange.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightTrigger.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace HighlightschemeArrange {

namespace {

constexpr double spacing = 10;

// The lists of a board that a duplication changes, and its selection.
struct Board {
    Highlightscheme::ButtonList buttons;
    Highlightscheme::TriggerList triggers;
    Highlightscheme::ButtonList selected;
};

void restoreBoard(Highlightscheme& scheme, Board board, const QString& actionName);

// The selected buttons in board order with their rectangles, read in one pass.
struct Selection {
    Highlightscheme::ButtonList buttons;
    std::vector<QRectF> rects;
};

Selection selectionWithRects(Highlightscheme& scheme)
{
    const Highlightscheme::ButtonList& all = scheme.highlightButtons();
    Selection selection;
    // Room for the whole board: one allocation each instead of regrowing through a large selection.
    selection.buttons.reserve(all.size());
    selection.rects.reserve(all.size());
    for (const auto& button : all) {
        if (button->selected()) {
            selection.buttons.push_back(button);
            selection.rects.push_back(button->rect());
        }
    }
    return selection;
}

void registerBoardRestore(Highlightscheme& scheme, Board board, const QString& actionName)
{
    UndoManager* undo = scheme.undoManager();
    if (!undo || scheme.isImporting() || !undo->isUndoRegistrationEnabled())
        return;
    undo->registerUndo(&scheme, [weak = scheme.weak_from_this(), board = std::move(board), actionName] {
        if (auto scheme = weak.lock())
            restoreBoard(*scheme, board, actionName);
    });
    undo->setActionName(localized(actionName.toUtf8().constData(), ""));
}

// Puts the lists back and records the present ones for the other direction.
void restoreBoard(Highlightscheme& scheme, Board board, const QString& actionName)
{
    Board present { scheme.storedHighlightButtons(), scheme.triggers(), scheme.selectedHighlightButtons() };
    for (const auto& button : present.buttons)
        button->setSelected(false);
    scheme.setStoredHighlightButtons(std::move(board.buttons));
    scheme.triggers() = std::move(board.triggers);
    for (const auto& button : board.selected)
        button->setSelected(true);
    registerBoardRestore(scheme, std::move(present), actionName);
    scheme.incrementChangeCounter();
    scheme.didChange();
}

} // namespace

void setButtonRects(
    Highlightscheme& scheme, Highlightscheme::ButtonList buttons, std::vector<QRectF> rects, const QString& actionName)
{
    if (buttons.empty() || rects.size() != buttons.size())
        return;
    UndoManager* undo = scheme.undoManager();
    const bool replaying = undo && (undo->isUndoing() || undo->isRedoing());
    // The new rectangles' vector takes the old ones, for the undo record.
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        const QRectF previous = buttons[index]->rect();
        buttons[index]->commitRect(rects[index]);
        rects[index] = previous;
    }
    // One record for all buttons: a per-button setter would make hundreds of steps and counts for one command.
    if (undo && !scheme.isImporting() && undo->isUndoRegistrationEnabled()) {
        undo->registerUndo(&scheme,
            [weak = scheme.weak_from_this(), buttons = std::move(buttons), previous = std::move(rects),
                actionName]() mutable {
                // Each record runs once: its lists move on into the record of the other direction.
                if (auto board = weak.lock())
                    setButtonRects(*board, std::move(buttons), std::move(previous), actionName);
            });
        undo->setActionName(localized(actionName.toUtf8().constData(), ""));
    }
    // The change counter is the one announcement, as for the other multi-button setters; the inspectors are told
    // by the command's canvas, or here when undo or redo runs without one.
    scheme.incrementChangeCounter();
    if (replaying)
        scheme.didChange();
}

void alignSelectedButtons(Highlightscheme& scheme, Axis axis)
{
    auto [selected, rects] = selectionWithRects(scheme);
    if (selected.empty())
        return;
    double sum = 0;
    for (const QRectF& rect : rects)
        sum += axis == Axis::vertical ? rect.center().x() : rect.center().y();
    const double mean = sum / static_cast<double>(selected.size());
    for (QRectF& rect : rects) {
        if (axis == Axis::vertical)
            rect.moveLeft(std::max(0.0, mean - rect.width() * 0.5));
        else
            rect.moveTop(std::max(0.0, mean - rect.height() * 0.5));
    }
    setButtonRects(scheme, std::move(selected), std::move(rects),
        axis == Axis::vertical ? QStringLiteral("align vertical") : QStringLiteral("align horizontal"));
}

void separateSelectedButtons(Highlightscheme& scheme, Axis axis)
{
    auto [selected, rects] = selectionWithRects(scheme);
    if (selected.empty())
        return;
    // Sorted by the position along the axis, then across it, then board order; a selection already in order (the
    // usual case) is not sorted or copied at all.
    struct Place {
        double along;
        double across;
        std::size_t index;
        bool operator<(const Place& other) const
        {
            return std::tie(along, across, index) < std::tie(other.along, other.across, other.index);
        }
    };
    std::vector<Place> places;
    places.reserve(selected.size());
    for (std::size_t index = 0; index < rects.size(); ++index) {
        const QPointF position = rects[index].topLeft();
        places.push_back(axis == Axis::vertical ? Place { position.y(), position.x(), index }
                                                : Place { position.x(), position.y(), index });
    }
    if (!std::is_sorted(places.begin(), places.end())) {
        std::sort(places.begin(), places.end());
        Highlightscheme::ButtonList sortedButtons;
        sortedButtons.reserve(selected.size());
        std::vector<QRectF> sortedRects;
        sortedRects.reserve(rects.size());
        for (const Place& place : places) {
            sortedButtons.push_back(std::move(selected[place.index]));
            sortedRects.push_back(rects[place.index]);
        }
        selected = std::move(sortedButtons);
        rects = std::move(sortedRects);
    }
    // The first stays; each next one starts 10 points after the end of the one before.
    for (std::size_t index = 1; index < rects.size(); ++index) {
        const QRectF& before = rects[index - 1];
        if (axis == Axis::vertical)
            rects[index].moveTop(before.bottom() + spacing);
        else
            rects[index].moveLeft(before.right() + spacing);
    }
    setButtonRects(scheme, std::move(selected), std::move(rects),
        axis == Axis::vertical ? QStringLiteral("seperate vertical") : QStringLiteral("seperate horizontal"));
}

void resizeSelectedButtons(Highlightscheme& scheme, const QSizeF& size)
{
    const Highlightscheme::ButtonList selected = scheme.selectedHighlightButtons();
    if (!selected.empty())
        scheme.setButtonsValue(selected, HighlightButtonSetValueForType::size, size);
}

void createExclusiveActiveTriggers(Highlightscheme& scheme)
{
    Highlightscheme::ButtonList selection = scheme.selectedHighlightButtons();
    if (selection.size() < 2)
        return;
    const std::size_t pairs = selection.size() * (selection.size() - 1);
    // The new triggers share one allocation and name their buttons from the block's table: hundreds are made at
    // once.
    HighlightTriggerBlock block(std::move(selection), pairs);
    const Highlightscheme::ButtonList& selected = block.buttons();
    // The on-activate triggers already between the buttons, by pair: one pass instead of a search per pair.
    std::map<std::pair<const HighlightButton*, const HighlightButton*>, std::shared_ptr<HighlightTrigger>> existing;
    for (const auto& trigger : scheme.triggers()) {
        if (trigger->type() == HighlightTriggerType::onActivate)
            existing.try_emplace({ trigger->triggerButton().get(), trigger->triggeredButton().get() }, trigger);
    }
    Highlightscheme::TriggerList added;
    added.reserve(pairs);
    std::vector<std::shared_ptr<HighlightTrigger>> changed;
    constexpr auto type = HighlightTriggerType::onActivate;
    constexpr auto action = HighlightTriggerActionType::deactivate;
    for (std::size_t source = 0; source < selected.size(); ++source) {
        for (std::size_t target = 0; target < selected.size(); ++target) {
            if (source == target)
                continue;
            const auto order = Highlightscheme::newTriggerOrder(
                type, action, std::nullopt, selected[source]->type(), selected[target]->type());
            if (!order)
                continue;
            const auto found = existing.find({ selected[source].get(), selected[target].get() });
            if (found == existing.end())
                added.push_back(block.make(type, action, *order, 0, source, target));
            else if (found->second->action() != action)
                changed.push_back(found->second);
        }
    }
    if (added.empty() && changed.empty())
        return;
    UndoManager* undo = scheme.undoManager();
    if (undo)
        undo->beginUndoGrouping();
    for (const auto& trigger : changed) {
        scheme.editTrigger(HighlightTriggerType::onActivate, HighlightTriggerActionType::deactivate, std::nullopt,
            trigger->triggerButton(), trigger->triggeredButton());
    }
    scheme.addTriggers(block, std::move(added), QStringLiteral("create exclusive active triggers"));
    if (undo) {
        undo->setActionName(localized("create exclusive active triggers", "Create exclusive active triggers"));
        undo->endUndoGrouping();
    }
}

void duplicateSelection(Highlightscheme& scheme)
{
    const Highlightscheme::ButtonList selected = scheme.selectedHighlightButtons();
    if (selected.empty())
        return;
    Board before { scheme.storedHighlightButtons(), scheme.triggers(), selected };
    UndoManager* undo = scheme.undoManager();
    // The copy's own trigger steps would come back on redo beside the new copies: one record covers it all.
    if (undo)
        undo->disableUndoRegistration();
    scheme.duplicateButtons(selected);
    if (undo)
        undo->enableUndoRegistration();
    registerBoardRestore(scheme, std::move(before), QStringLiteral("duplicate buttons"));
    scheme.incrementChangeCounter();
    scheme.didChange();
}

} // namespace HighlightschemeArrange
