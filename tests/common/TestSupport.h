#pragma once

#include <functional>

// Before the application object: headless unless the caller chose a platform, a private runtime folder, and
// settings and data apart from the user's own.
void prepareTestEnvironment();

// Runs the main event loop until `condition` holds; false when `timeoutMs` passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the main event loop for `ms` milliseconds.
void spinEventLoop(int ms);

// Ends the shared document controller, if any. A plain one that an earlier test of the same program
// made through DocumentController::shared() would otherwise stay shared, and the application's own
// controller, made later, would not become it.
void endSharedDocumentController();

// Runs `work` in a forked child whose address space may grow by `headroomBytes` only; true when it returned
// true there (an allocation beyond the limit fails the child).
bool succeedsWithinMemory(long long headroomBytes, const std::function<bool()>& work);
