// Taking a button that leaves the board out of the other buttons' alternate and push states. Both removals are
// undoable with the board document's undo manager (none without one) and leave the change counter alone: the
// removal of the button that causes them counts.

#include "scheme/Highlightscheme.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Registers `restore` as the undo named `actionName`; the undo registers `redo` in turn.
void registerRemovalUndo(Highlightscheme& scheme, const char* actionName, std::function<void()> restore,
    std::function<void(Highlightscheme&)> redo)
{
    // Called once the removal is done; without a manager, or during an import, the removal stands
    // without a record.
    UndoManager* undo = scheme.undoManager();
    if (!undo || scheme.isImporting())
        return;
    // Undo runs `restore` and registers `redo`; redo repeats the removal, which takes a new
    // snapshot and registers a fresh undo. The board is held weakly, so a record does not keep it
    // alive. `actionName` is captured as a bare pointer and must outlive the record, as the
    // callers' string literals do.
    undo->registerUndo(&scheme, [weak = scheme.weak_from_this(), actionName, restore, redo] {
        const auto board = weak.lock();
        if (!board)
            return;
        restore();
        if (UndoManager* manager = board->undoManager()) {
            manager->registerUndo(board.get(), [weak, redo] {
                if (const auto again = weak.lock())
                    redo(*again);
            });
            manager->setActionName(localized(actionName, actionName));
        }
    });
    undo->setActionName(localized(actionName, actionName));
}

} // namespace

void Highlightscheme::removeButtonFromAlternateStates(const HighlightButton& button)
{
    // Holds the condition lists as well as the state objects, because undo has to reset the
    // conditions inside the states and not just the list of states.
    struct Kept {
        std::shared_ptr<HighlightButtonAlternateStates> list;
        std::vector<std::pair<std::shared_ptr<HighlightButtonAlternateState>, ButtonList>> states;
    };
    std::vector<Kept> kept;
    for (const auto& owner : m_highlightButtons) {
        const std::shared_ptr<HighlightButtonAlternateStates> list = owner->alternateStates();
        if (!list)
            continue;
        Kept before { list, {} };
        // The snapshot has to be taken before removeConditionalButton runs below. A null state
        // keeps its slot with an empty condition list, so positions survive an undo.
        for (const auto& state : list->elements())
            before.states.emplace_back(state, state ? state->conditionalButtons() : ButtonList());
        if (list->removeConditionalButton(button))
            kept.push_back(std::move(before));
    }
    // Nothing referred to the button, so registering here would leave an undo step without effect.
    if (kept.empty())
        return;
    // Held weakly by the redo: it names the button only while it is still around.
    const std::weak_ptr<const HighlightButton> removed = button.weak_from_this();
    registerRemovalUndo(
        *this, "remove alternate state",
        [kept] {
            for (const auto& [list, states] : kept) {
                // Rebuilds the list in its old order from the same state objects, so code that
                // still holds one of them sees its conditions restored.
                list->elements().clear();
                for (const auto& [state, conditions] : states) {
                    if (state)
                        state->setConditionalButtons(conditions);
                    list->elements().push_back(state);
                }
            }
        },
        [removed](Highlightscheme& scheme) {
            if (const auto again = removed.lock())
                scheme.removeButtonFromAlternateStates(*again);
        });
}

// Drops the push states that target `pushing`, compared by address. The state objects are not
// modified here, so a copy of each pointer list is enough for undo.
void Highlightscheme::removePushStates(const HighlightButton& pushing)
{
    std::vector<
        std::pair<std::shared_ptr<HighlightButtonPushStates>, std::vector<std::shared_ptr<HighlightButtonPushState>>>>
        kept;
    for (const auto& owner : m_highlightButtons) {
        const std::shared_ptr<HighlightButtonPushStates> list = owner->pushStates();
        if (!list)
            continue;
        auto before = list->elements();
        // With targets [x, y, x], removing x leaves [y] and `removed` is 2; undo assigns the
        // copied three entries back. Null entries do not match and stay.
        const auto removed = std::erase_if(list->elements(),
            [&pushing](const auto& state) { return state && state->pushedButton().get() == &pushing; });
        if (removed > 0)
            kept.emplace_back(list, std::move(before));
    }
    if (kept.empty())
        return;
    const std::weak_ptr<const HighlightButton> removed = pushing.weak_from_this();
    registerRemovalUndo(
        *this, "remove push state",
        [kept] {
            for (const auto& [list, states] : kept)
                list->elements() = states;
        },
        [removed](Highlightscheme& scheme) {
            if (const auto again = removed.lock())
                scheme.removePushStates(*again);
        });
}
