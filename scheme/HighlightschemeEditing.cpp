// The board's edits of its button list and the geometry setters the editor canvas commits through. List edits
// share one pattern: the list before the change is the undo record, and redo runs the change again.

#include "scheme/Highlightscheme.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightTrigger.h"

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>

namespace {

// Tries places of 150 x 25 down a column and then in the next one to the right, with 10 points
// between neighbours. The limits are tested after the place itself, so rows run from y = 10 to 570
// and columns from x = 10 to 970: 17 rows in 7 columns. With all of them taken the first place is
// the answer, and the new button lies over what is there.
QRectF freeButtonPlace(Highlightscheme& scheme)
{
    for (double x = 10;; x += 160) {
        for (double y = 10;; y += 35) {
            const QRectF candidate(x, y, 150, 25);
            const auto& buttons = scheme.highlightButtons();
            const bool taken = std::any_of(buttons.begin(), buttons.end(),
                [&candidate](const auto& button) { return button->rect().intersects(candidate); });
            if (!taken)
                return candidate;
            if (y > 564)
                break;
        }
        if (x > 839)
            break;
    }
    return QRectF(10, 10, 150, 25);
}

QColor defaultBackground(HighlightButtonType type)
{
    // Without a default case, a compiler that warns about unhandled enumerators can point out a
    // new type. The return after the switch serves values outside the list, with white.
    switch (type) {
    case HighlightButtonType::Highlight:
        return QColor::fromRgbF(1, 1, 1);
    case HighlightButtonType::Event:
        return QColor::fromRgbF(0, 0.98f, 0);
    case HighlightButtonType::TimedEvent:
        return QColor::fromRgbF(1, 0.98f, 0);
    case HighlightButtonType::Visual:
        return QColor::fromRgbF(0.35f, 0.47f, 0.86f);
    case HighlightButtonType::Toggle:
        return QColor::fromRgbF(1, 0.35f, 0.35f);
    }
    return QColor::fromRgbF(1, 1, 1);
}

// Compares addresses, keeps the order of the other buttons and does nothing if the button is not
// listed. The list may hold the last reference, so a caller that goes on using the button needs a
// shared pointer of its own.
void removeButtonFromList(Highlightscheme::ButtonList& list, const HighlightButton* button)
{
    list.erase(std::remove_if(list.begin(), list.end(), [button](const auto& other) { return other.get() == button; }),
        list.end());
}

} // namespace

// Runs a change of the button list and makes it undoable. Adding C to [A, B] records [A, B]. Undo
// puts [A, B] back and calls this method again, which records [A, B] for redo without running the
// change. Redo puts [A, B] back and runs the change, which appends C once more. A change must
// therefore give the same result when run again on the restored list, and capture what it needs by
// value.
void Highlightscheme::performUndoable(const QString& actionName, std::function<void(Highlightscheme&)> change)
{
    // While importing, the change runs alone: no record, no change count, no notification.
    if (m_isImporting) {
        change(*this);
        return;
    }
    UndoManager* undo = undoManager();
    // The same holds while undo registration is switched off.
    if (undo && !undo->isUndoRegistrationEnabled()) {
        change(*this);
        return;
    }
    // The shared pointers in the snapshot keep a removed button alive for as long as the record
    // exists, so undo brings back the same object.
    const ButtonList snapshot = highlightButtons();
    if (undo) {
        // The board is held weakly: a record left over after the board is gone does nothing.
        undo->registerUndo(this, [weak = weak_from_this(), snapshot, actionName, change] {
            auto scheme = weak.lock();
            if (!scheme)
                return;
            scheme->m_highlightButtons = snapshot;
            scheme->performUndoable(actionName, change);
        });
    }
    // During undo the snapshot has already restored the list, so the change must not run; this
    // pass is there to leave the redo record.
    if (!undo || !undo->isUndoing())
        change(*this);
    // Counted and announced for undo and redo as well, since both pass through here.
    incrementChangeCounter();
    didChange();
    if (undo)
        undo->setActionName(localized(actionName.toUtf8().constData(), ""));
}

std::shared_ptr<HighlightButton> Highlightscheme::addNewButton(const QString& actionName, HighlightButtonType type,
    const QString& name, const QPointF& position, bool findFreePosition)
{
    // Made outside the change, so redo lists the same object again and the pointer returned to the
    // caller, or held by later undo records, stays the one on the board.
    auto button = std::make_shared<HighlightButton>();
    performUndoable(actionName, [button, type, name, position, findFreePosition](Highlightscheme& scheme) {
        button->setHighlightscheme(scheme.weak_from_this());
        button->setType(type);
        scheme.deselectAllButtons();
        button->setSelected(true);
        button->setName(name.isEmpty() ? storedName(type) : name);
        button->setBackgroundColorVariable(nullptr);
        button->setBackgroundColor(defaultBackground(type));
        // The free place is looked for before the button is listed, so the button's own rectangle
        // does not count as taken.
        button->setPosition(findFreePosition ? freeButtonPlace(scheme).topLeft() : position);
        button->addObservers();
        if (scheme.m_isImporting)
            scheme.m_highlightButtons.push_back(button);
        else
            scheme.highlightButtonsForModification().push_back(button);
    });
    return button;
}

// Selects the new button but leaves the other selection alone; a caller that wants it selected by
// itself deselects first.
void Highlightscheme::addButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName)
{
    performUndoable(actionName, [button](Highlightscheme& scheme) {
        button->setHighlightscheme(scheme.weak_from_this());
        button->addObservers();
        button->setSelected(true);
        scheme.highlightButtonsForModification().push_back(button);
    });
}

void Highlightscheme::pasteButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName)
{
    performUndoable(actionName, [button](Highlightscheme& scheme) {
        button->setHighlightscheme(scheme.weak_from_this());
        // Moves on by 10 points both ways until no button has exactly this position: with buttons
        // at (50, 50) and (60, 60), one pasted at (50, 50) lands on (70, 70). This has to happen
        // before the button is listed, as it would otherwise meet itself at every place and the
        // loop would not end.
        for (;;) {
            const auto& buttons = scheme.highlightButtons();
            const bool taken = std::any_of(buttons.begin(), buttons.end(),
                [&button](const auto& other) { return other->position() == button->position(); });
            if (!taken)
                break;
            button->setPosition(button->position() + QPointF(10, 10));
        }
        scheme.highlightButtonsForModification().push_back(button);
    });
}

void Highlightscheme::removeButton(const std::shared_ptr<HighlightButton>& button, const QString& actionName)
{
    performUndoable(actionName, [button](Highlightscheme& scheme) {
        // On redo the change runs again, so membership is tested inside it and not by the caller.
        if (!scheme.indexOfButton(button.get()))
            return;
        // Triggers, push states and alternate states that refer to the button are dealt with while
        // it is still on the board; the list entry goes last.
        scheme.removeTriggersInvolving(*button);
        scheme.removePushStates(*button);
        scheme.removeButtonFromAlternateStates(*button);
        removeButtonFromList(scheme.highlightButtonsForModification(), button.get());
    });
}

void Highlightscheme::cut()
{
    // Each button goes through its own removeButton call and gets its own record; no undo group is
    // opened here.
    for (const auto& button : selectedHighlightButtons())
        removeButton(button, QStringLiteral("remove button"));
}

// Copies the buttons together with their links, in two passes. The first makes every copy and
// notes which source it belongs to; the second builds states and triggers, which may refer to a
// copy made later in the first pass. The copies join the list at the end, on top of the stack and
// in the order given.
void Highlightscheme::duplicateButtons(const ButtonList& buttons)
{
    if (buttons.empty())
        return;
    for (const auto& button : buttons)
        button->setSelected(false);
    std::vector<std::pair<std::shared_ptr<HighlightButton>, std::shared_ptr<HighlightButton>>> pairs;
    std::map<const HighlightButton*, std::shared_ptr<HighlightButton>> copies;
    for (const auto& source : buttons) {
        auto copy = HighlightButton::copying(*source);
        copy->setHighlightscheme(weak_from_this());
        copy->addObservers();
        copy->setSelected(true);
        copy->setPosition(copy->position() + QPointF(10, 0));
        copy->setPosition(copy->position() + QPointF(0, 10));
        // The lists start out empty here because the second pass builds new ones that have the
        // copy, not the source, as their button.
        copy->setPushStates(nullptr);
        copy->setAlternateStates(nullptr);
        copies[source.get()] = copy;
        pairs.emplace_back(source, copy);
    }
    // A link inside the duplicated set moves to the copy, a link out of it stays on the original:
    // if A pushes B and C, and A and B are duplicated, the copy of A pushes the copy of B and the
    // original C.
    const auto mapped = [&copies](const std::shared_ptr<HighlightButton>& button) {
        auto found = copies.find(button.get());
        return found == copies.end() ? button : found->second;
    };
    for (const auto& [source, copy] : pairs) {
        if (const auto& states = source->alternateStates()) {
            auto own = std::make_shared<HighlightButtonAlternateStates>(copy);
            copy->setAlternateStates(own);
            for (const auto& state : states->elements()) {
                std::vector<std::shared_ptr<HighlightButton>> conditions;
                for (const auto& condition : state->conditionalButtons())
                    conditions.push_back(mapped(condition));
                own->elements().push_back(HighlightButtonAlternateState::create(
                    state->name(), state->color(), state->colorVariable(), std::move(conditions), own));
            }
        }
        if (const auto& states = source->pushStates()) {
            auto own = std::make_shared<HighlightButtonPushStates>(copy);
            copy->setPushStates(own);
            for (const auto& state : states->elements()) {
                auto pushed = state->pushedButton();
                // A state without a pushed button has nothing to link to and is left out of the
                // copy.
                if (!pushed)
                    continue;
                own->elements().push_back(std::make_shared<HighlightButtonPushState>(
                    state->name(), state->color(), state->colorVariable(), mapped(pushed), state->action(), own));
            }
        }
        // Iterates over a copy of the trigger list because addTrigger is called inside the loop.
        // Triggers added for earlier copies may be in it, but they start from a copy and so do not
        // match a source.
        const TriggerList triggers = m_triggers;
        for (const auto& trigger : triggers) {
            // Triggers that start from the source are repeated. One that starts from a button
            // outside the set and leads to the source is not, so the copy is not triggered by it.
            if (trigger->triggerButton() != source)
                continue;
            addTrigger(std::make_shared<HighlightTrigger>(
                trigger->type(), trigger->action(), trigger->order(), 0, copy, mapped(trigger->triggeredButton())));
        }
    }
    auto& list = highlightButtonsForModification();
    for (const auto& [source, copy] : pairs)
        list.push_back(copy);
}

// --- stacking order

void Highlightscheme::moveSelectedButtonToTop(const QString& actionName)
{
    // The end of the list is the top of the stack, the front its bottom: with [A, B, C] and A
    // selected the result is [B, C, A].
    performUndoable(actionName, [](Highlightscheme& scheme) {
        for (const auto& button : scheme.selectedHighlightButtons()) {
            auto& list = scheme.highlightButtonsForModification();
            removeButtonFromList(list, button.get());
            list.push_back(button);
            button->setSelected(true);
        }
    });
}

void Highlightscheme::moveSelectedButtonToBottom(const QString& actionName)
{
    performUndoable(actionName, [](Highlightscheme& scheme) {
        for (const auto& button : scheme.selectedHighlightButtons()) {
            auto& list = scheme.highlightButtonsForModification();
            // Taken out before it is inserted again, so that the button stays in the list once.
            // With [A, B, C] and C selected the result is [C, A, B].
            removeButtonFromList(list, button.get());
            list.insert(list.begin(), button);
            button->setSelected(true);
        }
    });
}

void Highlightscheme::moveSelectedButtonUp(const QString& actionName)
{
    performUndoable(actionName, [](Highlightscheme& scheme) {
        for (const auto& button : scheme.selectedHighlightButtons()) {
            auto& list = scheme.highlightButtonsForModification();
            // Looked up anew for each button, since an earlier swap in this loop may have moved
            // it. The topmost button has no neighbour above and stays where it is.
            const auto index = scheme.indexOfButton(button.get());
            if (index && *index + 1 < list.size())
                std::swap(list[*index], list[*index + 1]);
        }
    });
}

void Highlightscheme::moveSelectedButtonDown(const QString& actionName)
{
    performUndoable(actionName, [](Highlightscheme& scheme) {
        for (const auto& button : scheme.selectedHighlightButtons()) {
            auto& list = scheme.highlightButtonsForModification();
            const auto index = scheme.indexOfButton(button.get());
            // Index 0 is already the bottom; the test also keeps the unsigned index from wrapping
            // around below zero.
            if (index && *index > 0)
                std::swap(list[*index], list[*index - 1]);
        }
    });
}

// --- geometry

void Highlightscheme::moveButtons(Direction direction)
{
    // The selection is copied once, before the setters run.
    const ButtonList selected = selectedHighlightButtons();
    if (selected.empty())
        return;
    // Each button has its own target value and so its own setter call; the group makes the whole
    // move one undo step. Without an undo manager the buttons still move.
    UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    const QPointF step = stepOf(direction);
    for (const auto& button : selected) {
        const QPointF position = button->position();
        // A step runs along one axis, and the other coordinate is left out of the record.
        if (step.y() != 0)
            setButtonsCGFloat({ button }, HighlightButtonSetValueForType::positionY, position.y() + step.y());
        else
            setButtonsCGFloat({ button }, HighlightButtonSetValueForType::positionX, position.x() + step.x());
    }
    if (undo) {
        // Set after the loop, because each setter call puts its own action name in place.
        undo->setActionName(localized("move buttons", "Move buttons"));
        undo->endUndoGrouping();
    }
}

// Turns the rectangles the selected buttons have now into undoable steps, one for each button.
// Where the rectangle differs from the value HighlightButtonValues reports, setButtonsRect does
// the work. It drops a button whose value is equal, so that case gets its record here by hand.
void Highlightscheme::commitSelectedButtonRects()
{
    UndoManager* undo = undoManager();
    for (const auto& button : selectedHighlightButtons()) {
        const QRectF rect = button->rect();
        if (!undo
            || !HighlightButtonValues::equal(
                HighlightButtonValues::value(*button, HighlightButtonSetValueForType::rect), rect)) {
            setButtonsRect({ button }, HighlightButtonSetValueForType::rect, rect);
            continue;
        }
        // A click without a move still makes its step, which puts back the same rectangle.
        undo->beginUndoGrouping();
        // When this record runs, the manager is undoing, and setButtonsValue does not skip equal
        // values then; it leaves the matching redo record.
        undo->registerUndo(this, [weak = weak_from_this(), button, rect] {
            if (auto scheme = weak.lock())
                scheme->setButtonsRect({ button }, HighlightButtonSetValueForType::rect, rect);
        });
        button->setOldRect(rect);
        incrementChangeCounter();
        didChange();
        undo->setActionName(HighlightButtonValues::undoActionName(HighlightButtonSetValueForType::rect));
        undo->endUndoGrouping();
    }
}

// Gives all listed buttons one value as a single step. A fresh call registers two records: one
// that restores the old values and one that calls this method again with reverting set. On undo
// that second call changes no value and just registers the call with reverting off, which is the
// redo; redo then applies the value and registers both records anew.
void Highlightscheme::setButtonsValue(
    const ButtonList& buttons, HighlightButtonSetValueForType key, const HighlightButtonValue& value, bool reverting)
{
    UndoManager* undo = undoManager();
    const bool replaying = undo && (undo->isUndoing() || undo->isRedoing());
    // Shared by the step's two records.
    auto retained = std::make_shared<ButtonList>();
    retained->reserve(buttons.size());
    // The values to restore, read once with the comparison.
    std::vector<HighlightButtonValue> previous;
    previous.reserve(buttons.size());
    for (const auto& button : buttons) {
        HighlightButtonValue current = HighlightButtonValues::value(*button, key);
        // Buttons that already have the value drop out: with widths 100, 150 and 150 set to 150,
        // the first alone is changed and recorded. During undo and redo none drops out, because
        // each pass has to register the record for the opposite direction.
        if (!replaying && HighlightButtonValues::equal(current, value))
            continue;
        retained->push_back(button);
        previous.push_back(std::move(current));
    }
    // Nothing to change means no step, no action name and no change count.
    if (retained->empty())
        return;
    if (undo)
        undo->beginUndoGrouping();
    // On the reverting pass the other record of the group puts the old values back, so this part
    // is skipped.
    if (!reverting) {
        // One record restores every button's old value, last button first, as separate records would.
        for (const auto& button : *retained)
            HighlightButtonValues::setValue(*button, key, value);
        if (undo) {
            // Holds the buttons strongly, so old values can be written back even to a button that
            // has left the board since. Each index in previous belongs to the same index in
            // retained, which is why both are filled together.
            undo->registerUndo(this, [key, retained, previous = std::move(previous)] {
                for (std::size_t index = previous.size(); index-- > 0;)
                    HighlightButtonValues::setValue(*(*retained)[index], key, previous[index]);
            });
        }
    }
    if (undo) {
        undo->registerUndo(this, [weak = weak_from_this(), retained, key, value, reverting] {
            if (auto scheme = weak.lock())
                scheme->setButtonsValue(*retained, key, value, !reverting);
        });
    }
    incrementChangeCounter();
    // didChange is called from here for undo and redo; a fresh edit names its step instead. While
    // replaying, the name of the step is left alone.
    if (replaying)
        didChange();
    else if (undo)
        undo->setActionName(HighlightButtonValues::undoActionName(key));
    if (undo)
        undo->endUndoGrouping();
}

void Highlightscheme::setButtonsRect(const ButtonList& buttons, HighlightButtonSetValueForType key, const QRectF& rect)
{
    // Any other key is ignored, since a rectangle is no value for it.
    if (key == HighlightButtonSetValueForType::rect)
        setButtonsValue(buttons, key, rect);
}

void Highlightscheme::setButtonsCGFloat(const ButtonList& buttons, HighlightButtonSetValueForType key, double value)
{
    // Lets through the geometry keys that take a single number; a call with another key changes
    // nothing and leaves no record.
    switch (key) {
    case HighlightButtonSetValueForType::positionX:
    case HighlightButtonSetValueForType::positionY:
    case HighlightButtonSetValueForType::width:
    case HighlightButtonSetValueForType::height:
    case HighlightButtonSetValueForType::rotation:
        setButtonsValue(buttons, key, value);
        return;
    default:
        return;
    }
}

// --- push states

namespace {

// Replaces a button's state list as one step; undo hands the former list to `restore`, which registers the redo.
template <typename List, typename State>
void replaceButtonStates(Highlightscheme& scheme, List& list, std::vector<std::shared_ptr<State>> states,
    const QString& actionName,
    std::type_identity_t<std::function<void(Highlightscheme&, std::vector<std::shared_ptr<State>>)>> restore)
{
    // The old states are moved out before the new ones go in, so the list object itself stays the
    // same and pointers to it remain valid.
    std::vector<std::shared_ptr<State>> previous = std::move(list.elements());
    list.elements() = std::move(states);
    // While importing, the states are replaced without a record, though the change is still
    // counted and announced below.
    if (UndoManager* undo = scheme.undoManager(); undo && !scheme.isImporting()) {
        undo->registerUndo(&scheme, [weak = scheme.weak_from_this(), previous, restore] {
            // The restoring call comes back into this function while the manager is undoing, and
            // the record it registers then is the redo.
            if (auto board = weak.lock())
                restore(*board, previous);
        });
        if (!undo->isUndoing() && !undo->isRedoing())
            undo->setActionName(localized(actionName.toUtf8().constData(), "undo action name"));
    }
    scheme.incrementChangeCounter();
    scheme.didChange();
}

} // namespace

std::vector<std::shared_ptr<HighlightButtonPushState>> Highlightscheme::allPushStates() const
{
    std::vector<std::shared_ptr<HighlightButtonPushState>> states;
    for (const auto& button : m_highlightButtons) {
        // A button has no list until it is given one, so null is an ordinary case here.
        if (const auto& own = button->pushStates())
            states.insert(states.end(), own->elements().begin(), own->elements().end());
    }
    return states;
}

// Collects the states the button owns and those of any button that push it. A button that pushes
// itself has that state in the result twice; removePushState ignores the second call, as the state
// is no longer in its list by then.
std::vector<std::shared_ptr<HighlightButtonPushState>> Highlightscheme::pushStatesInvolving(
    const HighlightButton& button) const
{
    std::vector<std::shared_ptr<HighlightButtonPushState>> states;
    for (const auto& other : m_highlightButtons) {
        const auto& list = other->pushStates();
        if (!list)
            continue;
        if (other.get() == &button)
            states.insert(states.end(), list->elements().begin(), list->elements().end());
        for (const auto& state : list->elements()) {
            if (state->pushedButton().get() == &button)
                states.push_back(state);
        }
    }
    return states;
}

// Takes one state out of its owner's list and remembers its index for undo. The argument must not
// be a reference to the list's own element: the erase shifts the elements, and the reference would
// then name another state.
void Highlightscheme::removePushState(const std::shared_ptr<HighlightButtonPushState>& state)
{
    auto owner = state ? state->states() : nullptr;
    // A null state, one without an owner, or one that is no longer in the owner's list changes
    // nothing and makes no step.
    if (!owner)
        return;
    auto& elements = owner->elements();
    auto found = std::find(elements.begin(), elements.end(), state);
    if (found == elements.end())
        return;
    const auto index = static_cast<std::size_t>(found - elements.begin());
    elements.erase(found);
    if (UndoManager* undo = undoManager(); undo && !m_isImporting) {
        undo->registerUndo(this, [weak = weak_from_this(), owner, state, index] {
            auto scheme = weak.lock();
            if (!scheme)
                return;
            auto& list = owner->elements();
            // The index is capped at the present size: a state removed from index 2 goes back at 1
            // if the list has shrunk to one element.
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), state);
            if (UndoManager* manager = scheme->undoManager()) {
                // Registered while undoing, so it becomes the redo; that call looks the index up
                // again and registers a new undo.
                manager->registerUndo(scheme.get(), [weak, state] {
                    if (auto board = weak.lock())
                        board->removePushState(state);
                });
            }
            scheme->incrementChangeCounter();
            scheme->didChange();
        });
        undo->setActionName(localized("remove push state", "Remove push state"));
    }
    incrementChangeCounter();
    didChange();
}

void Highlightscheme::setPushStates(const std::shared_ptr<HighlightButton>& button,
    std::vector<std::shared_ptr<HighlightButtonPushState>> states, const QString& actionName)
{
    if (!button)
        return;
    // The list is created on first use. Undoing the first change leaves it in place, empty, and
    // does not bring the null back.
    if (!button->pushStates())
        button->setPushStates(std::make_shared<HighlightButtonPushStates>(button));
    // The state type is deduced from the vector alone, as type_identity_t keeps the last parameter
    // out of deduction; that is what allows a plain lambda here. It holds the button itself, so
    // the record works even after the button was removed.
    replaceButtonStates(*this, *button->pushStates(), std::move(states), actionName,
        [button, actionName](Highlightscheme& scheme, std::vector<std::shared_ptr<HighlightButtonPushState>> previous) {
            scheme.setPushStates(button, std::move(previous), actionName);
        });
}

void Highlightscheme::setAlternateStates(const std::shared_ptr<HighlightButton>& button,
    std::vector<std::shared_ptr<HighlightButtonAlternateState>> states, const QString& actionName)
{
    if (!button)
        return;
    if (!button->alternateStates())
        button->setAlternateStates(std::make_shared<HighlightButtonAlternateStates>(button));
    replaceButtonStates(*this, *button->alternateStates(), std::move(states), actionName,
        [button, actionName](
            Highlightscheme& scheme, std::vector<std::shared_ptr<HighlightButtonAlternateState>> previous) {
            // Undo and redo come in through this public method too, so each direction registers
            // the other in the same way as for push states.
            scheme.setAlternateStates(button, std::move(previous), actionName);
        });
}
