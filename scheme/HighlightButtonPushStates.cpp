/*
 * Writes the name and colour of each matching push state onto its pushed button, as the current
 * and as the base appearance, and queues the redraw through HighlightButtonPress. List order
 * matters: when two states push the same button, the later one writes last.
 */
#include "scheme/HighlightButtonPushStates.h"

#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightVariableColor.h"

#include <QColor>

#include <optional>

void HighlightButtonPushStates::applyPushStates(bool activation, const std::shared_ptr<SubVideoPanel>& panel)
{
    const std::shared_ptr<HighlightButton> owner = m_button.lock();
    const HighlightButtonPushActionType wanted
        = activation ? HighlightButtonPushActionType::activate : HighlightButtonPushActionType::deactivate;
    // A copy: a redraw must not see the list change under it.
    const auto states = m_elements;
    for (const auto& state : states) {
        const std::shared_ptr<HighlightButton> pushed = state ? state->pushedButton() : nullptr;
        if (!pushed || state->action() != wanted || !pushed->canChangeState())
            continue;
        // Skipping the name still lets the colour through. With an owner named "Shot",
        // "[CURRENT_BUTTON_NAME] left" is pushed as "Shot left".
        if (state->name() && owner) {
            const QString ownerName = owner->name();
            const bool needsOwnerName = state->name()->contains(currentButtonNamePlaceholder);
            if (!needsOwnerName || !ownerName.isEmpty()) {
                QString name = *state->name();
                name.replace(currentButtonNamePlaceholder, ownerName);
                pushed->setName(name);
                // The name as shown, variables evaluated, becomes the base one.
                pushed->setOriginalStateName(pushed->name());
            }
        }
        std::optional<QColor> color = state->color();
        // The state's colour variable goes before its fixed colour. Its present value is written
        // and the pushed button's own variable cleared, so the button gets a plain colour, not a
        // link.
        if (state->colorVariable())
            color = state->colorVariable()->effectiveColor();
        if (color) {
            pushed->setBackgroundColorVariable(nullptr);
            pushed->setBackgroundColor(*color);
            pushed->setOriginalStateColor(*color);
        }
        HighlightButtonPress::dispatchToMain(*pushed, panel);
    }
}
