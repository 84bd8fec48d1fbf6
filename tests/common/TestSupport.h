#pragma once

#include <functional>

// Runs the main event loop until `condition` holds; false when `timeoutMs` passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the main event loop for `ms` milliseconds.
void spinEventLoop(int ms);
