/*
 * Finds the command interface on the shared document controller by a run-time cast.
 */
#include "widgets/DocumentCommands.h"

#include "platform/DocumentController.h"

DocumentCommands::~DocumentCommands() = default;

DocumentCommands* DocumentCommands::shared()
{
    return dynamic_cast<DocumentCommands*>(&DocumentController::shared());
}
