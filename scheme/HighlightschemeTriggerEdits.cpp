// The board's edits of its trigger list. In the editor each edit registers its inverse with the document's undo
// manager, so undo and redo run through the same operations.

#include "scheme/Highlightscheme.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightTrigger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Undo took the triggers out of the board: redo adds them again, and the change is counted.
void registerTriggersBack(Highlightscheme& scheme, Highlightscheme::TriggerList removed, const QString& actionName)
{
    // Runs inside an undo, so this record becomes the redo. The lambda is mutable so that it can
    // hand its list on to addTriggers, which registers the next undo.
    if (UndoManager* undo = scheme.undoManager()) {
        undo->registerUndo(
            &scheme, [weak = scheme.weak_from_this(), removed = std::move(removed), actionName]() mutable {
                if (auto board = weak.lock())
                    board->addTriggers(std::move(removed), actionName);
            });
    }
    scheme.incrementChangeCounter();
    scheme.didChange();
}

// Accepts whole JSON numbers only: 3.0 gives 3, while 3.5 and the string "3" give nothing. The
// limit lies just under the largest qint64 (about 9.22e18), which keeps the cast below defined.
std::optional<qint64> triggerEditInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace

// Builds a trigger without adding it to the board. newTriggerOrder settles the order from the
// requested one, the action and both button types; when it yields nothing, the result is null.
std::shared_ptr<HighlightTrigger> Highlightscheme::newTrigger(HighlightTriggerType type,
    HighlightTriggerActionType action, std::optional<HighlightTriggerOrder> order,
    const std::shared_ptr<HighlightButton>& triggerButton, const std::shared_ptr<HighlightButton>& triggeredButton)
{
    if (!triggerButton || !triggeredButton)
        return nullptr;
    const auto chosen = newTriggerOrder(type, action, order, triggerButton->type(), triggeredButton->type());
    if (!chosen)
        return nullptr;
    return std::make_shared<HighlightTrigger>(type, action, *chosen, 0, triggerButton, triggeredButton);
}

// Outside an import, a type and pair of buttons that already has a trigger gets that trigger
// changed instead of a second one. The result is the trigger that is on the board, or null when
// newTrigger refuses.
std::shared_ptr<HighlightTrigger> Highlightscheme::editTrigger(HighlightTriggerType type,
    HighlightTriggerActionType action, std::optional<HighlightTriggerOrder> order,
    const std::shared_ptr<HighlightButton>& triggerButton, const std::shared_ptr<HighlightButton>& triggeredButton)
{
    // Made even when an existing trigger will be edited: it tests the combination and carries the
    // settled order that the existing trigger is compared with. In that case it is then discarded.
    auto trigger = newTrigger(type, action, order, triggerButton, triggeredButton);
    if (!trigger)
        return nullptr;
    if (!m_isImporting) {
        if (auto existing = findTrigger(type, triggerButton.get(), triggeredButton.get())) {
            UndoManager* undo = undoManager();
            // The action and order edits each register their own undo; the group makes them one
            // step.
            if (undo)
                undo->beginUndoGrouping();
            if (existing->action() != action)
                updateTrigger(existing, action);
            if (existing->order() != trigger->order())
                setTriggerOrder(existing, trigger->order());
            if (undo) {
                undo->endUndoGrouping();
                // Set after the edits, because updateTrigger and setTriggerOrder each set the name
                // "update trigger".
                undo->setActionName(localized("edit trigger", "Edit trigger"));
            }
            return existing;
        }
    }
    addTrigger(trigger);
    return trigger;
}

void Highlightscheme::addTriggers(TriggerList triggers, const QString& actionName)
{
    if (triggers.empty())
        return;
    // Copies the pointers rather than moving them, because the list itself goes into the undo
    // record below.
    m_triggers.insert(m_triggers.end(), triggers.begin(), triggers.end());
    // An import ends here, with no undo record, no counted change and no didChange.
    if (m_isImporting)
        return;
    if (UndoManager* undo = undoManager()) {
        // Each record runs once: the list moves on into the record of the other direction.
        undo->registerUndo(this, [weak = weak_from_this(), triggers = std::move(triggers), actionName]() mutable {
            auto scheme = weak.lock();
            if (!scheme)
                return;
            auto& list = scheme->m_triggers;
            // Addresses are gathered in a set so that one pass over the board's list removes the
            // whole batch. It must be built before `triggers` is moved on; the list keeps the
            // triggers alive meanwhile.
            const std::set<const HighlightTrigger*> added = [&triggers] {
                std::set<const HighlightTrigger*> found;
                for (const auto& trigger : triggers)
                    found.insert(trigger.get());
                return found;
            }();
            std::erase_if(list, [&added](const auto& trigger) { return added.count(trigger.get()) > 0; });
            registerTriggersBack(*scheme, std::move(triggers), actionName);
        });
        undo->setActionName(localized(actionName.toUtf8().constData(), ""));
    }
    incrementChangeCounter();
    didChange();
}

// Variant whose undo record holds the block instead of a list of triggers. It needs a manager that
// is registering and a block that contains each given trigger; otherwise the list variant does the
// work. Undo takes out whatever the block contains at that moment, so the block must cover nothing
// but what this call adds.
void Highlightscheme::addTriggers(const HighlightTriggerBlock& block, TriggerList triggers, const QString& actionName)
{
    UndoManager* undo = undoManager();
    if (triggers.empty() || m_isImporting || !undo || !undo->isUndoRegistrationEnabled()
        || !std::all_of(triggers.begin(), triggers.end(),
            [&block](const auto& trigger) { return block.contains(trigger.get()); })) {
        addTriggers(std::move(triggers), actionName);
        return;
    }
    // The pointers can be moved here, since the undo record finds the triggers again through the
    // block.
    m_triggers.insert(
        m_triggers.end(), std::make_move_iterator(triggers.begin()), std::make_move_iterator(triggers.end()));
    undo->registerUndo(this, [weak = weak_from_this(), block, actionName] {
        auto scheme = weak.lock();
        if (!scheme)
            return;
        TriggerList removed;
        TriggerList kept;
        kept.reserve(scheme->m_triggers.size());
        // Splits the board's list in one pass, keeping the order on both sides. The pointers are
        // moved out, so m_triggers holds empty ones until `kept` replaces it; that has to happen
        // before registerTriggersBack calls didChange.
        for (auto& trigger : scheme->m_triggers)
            (block.contains(trigger.get()) ? removed : kept).push_back(std::move(trigger));
        scheme->m_triggers = std::move(kept);
        // Redo goes through the list variant, so from then on the records carry the triggers
        // themselves.
        registerTriggersBack(*scheme, std::move(removed), actionName);
    });
    undo->setActionName(localized(actionName.toUtf8().constData(), ""));
    incrementChangeCounter();
    didChange();
}

// Paired with removeTrigger: the undo of each calls the other, which registers the opposite record
// in turn. A null trigger is ignored.
void Highlightscheme::addTrigger(const std::shared_ptr<HighlightTrigger>& trigger)
{
    if (!trigger)
        return;
    m_triggers.push_back(trigger);
    if (m_isImporting)
        return;
    if (UndoManager* undo = undoManager()) {
        undo->registerUndo(this, [weak = weak_from_this(), trigger] {
            if (auto scheme = weak.lock())
                scheme->removeTrigger(trigger);
        });
        undo->setActionName(localized("add trigger", "Add trigger"));
    }
    incrementChangeCounter();
    didChange();
}

// Looks the trigger up by pointer and does nothing when it is not on the board. The undo record
// owns the trigger, so it survives its removal; undo appends it at the end of the list.
void Highlightscheme::removeTrigger(const std::shared_ptr<HighlightTrigger>& trigger)
{
    auto found = std::find(m_triggers.begin(), m_triggers.end(), trigger);
    if (found == m_triggers.end())
        return;
    m_triggers.erase(found);
    if (UndoManager* undo = undoManager(); undo && !m_isImporting) {
        undo->registerUndo(this, [weak = weak_from_this(), trigger] {
            if (auto scheme = weak.lock())
                scheme->addTrigger(trigger);
        });
        undo->setActionName(localized("remove trigger", "Remove trigger"));
    }
    incrementChangeCounter();
    didChange();
}

// Each removal registers its own undo. `triggers` must not be m_triggers itself, because
// removeTrigger erases from that list during the loop.
void Highlightscheme::removeTriggers(const TriggerList& triggers)
{
    for (const auto& trigger : triggers)
        removeTrigger(trigger);
}

void Highlightscheme::removeTriggersInvolving(const HighlightButton& button)
{
    // triggersInvolving returns a separate list, so the erasing does not disturb the iteration.
    removeTriggers(triggersInvolving(button));
}

Highlightscheme::TriggerList Highlightscheme::triggersInvolving(const HighlightButton& button) const
{
    TriggerList found;
    for (const auto& trigger : m_triggers) {
        // One test covers both ends, so a trigger from the button to itself is listed once.
        if (trigger->triggerButton().get() == &button || trigger->triggeredButton().get() == &button)
            found.push_back(trigger);
    }
    return found;
}

// Takes the triggers that start at the button, not those that act on it.
Highlightscheme::TriggerList Highlightscheme::sortedTriggers(
    const HighlightButton& button, HighlightTriggerType type) const
{
    TriggerList found;
    for (const auto& trigger : m_triggers) {
        if (trigger->triggerButton().get() == &button && trigger->type() == type)
            found.push_back(trigger);
    }
    sortTriggersByOrder(found);
    return found;
}

// Applies order and index to several triggers as one edit. Undo calls this method again with the
// old places, and that call records the places for redo.
void Highlightscheme::setTriggerPlaces(const std::vector<TriggerPlace>& places, const QString& actionName)
{
    std::vector<TriggerPlace> previous;
    bool changed = false;
    for (const auto& place : places) {
        if (!place.trigger)
            continue;
        // The old place must be read before the setters below overwrite it: a trigger moved from
        // (after, 2) to (before, 0) is remembered as (after, 2).
        previous.push_back({ place.trigger, place.trigger->order(), place.trigger->orderIndex() });
        changed = changed || place.trigger->order() != place.order || place.trigger->orderIndex() != place.orderIndex;
        place.trigger->setOrder(place.order);
        place.trigger->setOrderIndex(place.orderIndex);
    }
    // When each place equals the current one, no undo step is registered and the board does not
    // count as changed.
    if (!changed)
        return;
    if (UndoManager* undo = undoManager(); undo && !m_isImporting) {
        undo->registerUndo(this, [weak = weak_from_this(), previous, actionName] {
            if (auto scheme = weak.lock())
                scheme->setTriggerPlaces(previous, actionName);
        });
        // A fresh edit names the step; a call coming from the undo or redo of this edit does not
        // set the name again.
        if (!undo->isUndoing() && !undo->isRedoing())
            undo->setActionName(localized(actionName.toUtf8().constData(), "undo action name"));
    }
    incrementChangeCounter();
    didChange();
}

// Matches both buttons by address and returns the first hit in list order. Direction matters: a
// trigger from A to B is not found when asking for B to A.
std::shared_ptr<HighlightTrigger> Highlightscheme::findTrigger(
    HighlightTriggerType type, const HighlightButton* triggerButton, const HighlightButton* triggeredButton) const
{
    for (const auto& trigger : m_triggers) {
        if (trigger->type() == type && trigger->triggerButton().get() == triggerButton
            && trigger->triggeredButton().get() == triggeredButton)
            return trigger;
    }
    return nullptr;
}

// Leaves the trigger unchanged when its target button is gone or its type does not allow the
// action. The undo passes the same test. What comes back is the caller's own reference, so it
// lasts only as long as the pointer passed in.
const std::shared_ptr<HighlightTrigger>& Highlightscheme::updateTrigger(
    const std::shared_ptr<HighlightTrigger>& trigger, HighlightTriggerActionType action)
{
    if (!trigger || !trigger->triggeredButton()
        || !highlightTriggerActionAllowed(action, trigger->triggeredButton()->type()))
        return trigger;
    // Has to be read before setAction, as it is what the undo puts back.
    const HighlightTriggerActionType previous = trigger->action();
    if (UndoManager* undo = undoManager()) {
        undo->registerUndo(this, [weak = weak_from_this(), trigger, previous] {
            if (auto scheme = weak.lock())
                scheme->updateTrigger(trigger, previous);
        });
        undo->setActionName(localized("update trigger", "Update trigger"));
    }
    trigger->setAction(action);
    incrementChangeCounter();
    didChange();
    return trigger;
}

// Does not compare with the current order, so setting the same one still registers a step and
// counts a change; editTrigger compares first for that reason.
const std::shared_ptr<HighlightTrigger>& Highlightscheme::setTriggerOrder(
    const std::shared_ptr<HighlightTrigger>& trigger, HighlightTriggerOrder order)
{
    if (!trigger)
        return trigger;
    const HighlightTriggerOrder previous = trigger->order();
    if (UndoManager* undo = undoManager()) {
        undo->registerUndo(this, [weak = weak_from_this(), trigger, previous] {
            if (auto scheme = weak.lock())
                scheme->setTriggerOrder(trigger, previous);
        });
        undo->setActionName(localized("update trigger", "Update trigger"));
    }
    trigger->setOrder(order);
    incrementChangeCounter();
    didChange();
    return trigger;
}

// Reads one button's record, where buttons are given by their position in the board's list, so
// m_highlightButtons must be filled beforehand.
void Highlightscheme::readLegacyTriggers(const QString& key, const QJsonValue& record)
{
    QString digits;
    // Joins the digits found anywhere in the key: "button12" gives 12, and so does "a1b2". A key
    // without digits, or with a number too large for qint64, fails the conversion below and the
    // record is skipped.
    for (QChar character : key) {
        if (character >= u'0' && character <= u'9')
            digits += character;
    }
    bool ok = false;
    const qint64 index = digits.toLongLong(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= m_highlightButtons.size() || !record.isObject())
        return;
    const QJsonObject object = record.toObject();
    const auto triggerOrder = triggerEditInteger(object.value(QStringLiteral("triggerOrder")));
    // Just the number 0 means before; a missing, fractional or other value means after.
    const HighlightTriggerOrder order
        = triggerOrder && *triggerOrder == 0 ? HighlightTriggerOrder::before : HighlightTriggerOrder::after;
    const std::shared_ptr<HighlightButton> source = m_highlightButtons[static_cast<std::size_t>(index)];
    const auto readList = [&](const char* member, HighlightTriggerActionType action) {
        const QJsonValue list = object.value(QLatin1String(member));
        if (!list.isArray())
            return;
        for (const QJsonValue& value : list.toArray()) {
            const auto position = triggerEditInteger(value);
            // A bad position is skipped by itself, and the rest of the list is still read.
            if (!position || *position < 0 || static_cast<std::size_t>(*position) >= m_highlightButtons.size())
                continue;
            // Going through editTrigger lets newTrigger refuse unsuitable pairs. Outside an
            // import, a target named in both lists ends with one trigger, which the second list
            // switches to deactivate if its button allows that; during an import each entry adds
            // its own.
            editTrigger(HighlightTriggerType::onActivate, action, order, source,
                m_highlightButtons[static_cast<std::size_t>(*position)]);
        }
    };
    readList("onTriggers", HighlightTriggerActionType::activate);
    readList("offTriggers", HighlightTriggerActionType::deactivate);
}
