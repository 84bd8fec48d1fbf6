#pragma once

#include <QUuid>

// A random (version 4) identity from a generator of the calling thread's own, seeded once from the system's: as unique
// as QUuid::createUuid, without asking the system for every one, which costs microseconds a call on some processors
// and so a whole part of opening a file of thousands of items. For identities, never for secrets.
QUuid randomUuid();
