/*
 * Keeps one unowned pointer to the application's commands, null until set.
 */
#include "widgets/ApplicationCommands.h"

namespace {
ApplicationCommands* sharedCommands = nullptr;
} // namespace

ApplicationCommands::~ApplicationCommands()
{
    // Another object made shared in the meantime stays in place.
    if (sharedCommands == this)
        sharedCommands = nullptr;
}

ApplicationCommands* ApplicationCommands::shared()
{
    return sharedCommands;
}

void ApplicationCommands::setShared(ApplicationCommands* commands)
{
    sharedCommands = commands;
}
