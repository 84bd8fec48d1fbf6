#pragma once

#include "tests/desktop/PrivateSessionBus.h"

// The private session bus every test of this program runs against, started before the first test, ahead of
// anything that could connect to the session bus.
PrivateSessionBus& privateSessionBus();
