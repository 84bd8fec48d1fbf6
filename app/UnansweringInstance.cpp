/*
 * Logs why the running instance could not be reached, asks in a modal alert whether to start
 * anyway, and returns the answer as a bool.
 */
#include "app/UnansweringInstance.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "services/Logging.h"

bool UnansweringInstance::askToStartAnyway(const QString& failure)
{
    // The reason goes to the log only; the alert's text leaves it out.
    logInternal(
        QStringLiteral("UnansweringInstance"), QStringLiteral("The running Quorlane does not answer: ") + failure);
    const int answer = Functions::runModalAlert(
        localized("Quorlane is already running but does not answer: it may be busy or stopped. You can quit and try "
                  "again later, or start anyway: a project the other Quorlane has open then opens read-only here.",
            "a running Quorlane does not answer a new start"),
        { localized("Start Anyway", "a running Quorlane does not answer a new start"),
            localized("Quit", "a running Quorlane does not answer a new start") },
        AlertStyle::warning);
    // firstButton is the first label in the list above, "Start Anyway". Swapping the labels would
    // invert the answer.
    return answer == ModalResponse::firstButton;
}
