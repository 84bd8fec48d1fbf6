#pragma once

#include <optional>

// Whether the machine has a network route at all, asked before an issue report is sent. A system that cannot
// tell (no reachability backend, or one that answers "unknown") counts as connected: refusing then would keep the
// user from sending on every machine without a network manager. Main thread only (the backend is the
// application's).
class Reachability {
public:
    static bool isConnected();
    // Tests: the answer isConnected gives instead of the system's; none asks the system again.
    static void setConnectedForTesting(std::optional<bool> connected);
};
