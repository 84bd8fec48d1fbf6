#pragma once

// Keeps the machine awake while long jobs (exports) run. Holds are counted: the first one asks logind for an
// idle and sleep inhibitor over the system bus, the last one given back drops it. Without a system bus the holds
// are still counted and nothing else happens. Any thread may call.
class PowerManager {
public:
    PowerManager() = delete;

    static void preventSleep();
    // Gives one hold back a second later, on the main thread, so back-to-back jobs keep the machine awake between
    // them. A call without a hold outstanding does nothing.
    static void allowSleep();

    static int holdCount();
    // True while logind holds our inhibitor.
    static bool isInhibiting();
};
