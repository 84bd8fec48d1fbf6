#pragma once

#include <QString>

// A Quorlane of this session that holds the instance but does not answer a new start (busy, hung, stopped): the
// analyst is told in a window and may start another one anyway. Each project stays guarded by its lock, so a
// project the other one has open opens read-only here.
class UnansweringInstance {
public:
    // Asks; true for "Start Anyway". `failure` is why the hand-over failed.
    static bool askToStartAnyway(const QString& failure);
};
