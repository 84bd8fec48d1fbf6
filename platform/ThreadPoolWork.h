#pragma once

#include <functional>

class QObject;

// Work handed to another thread through Qt: the application's thread pool or the main queue. Qt is not built with
// ThreadSanitizer, so the sanitizer cannot see that their futex mutexes order everything written before the hand-off
// before the work runs. Under the sanitizer the hand-off releases one shared sync point, after the last write of the
// handing thread, and the work acquires it before it reads anything; elsewhere the work is passed on as it is.

// `work`, acquiring the hand-offs' sync point before it runs.
std::function<void()> orderedHandOff(std::function<void()> work);
// Releases the sync point: call after the last write before the hand-off.
void releaseHandOff();

// Queues `work` on the event loop of the thread `context` lives on, in the order of the calls, with the hand-off
// ordered as above (runOnMain is this for the application object).
void runOnThreadOf(QObject* context, std::function<void()> work);

// Starts `work` on the application's thread pool, one of its own with a thread per core. Qt's global pool is left to
// Qt: its raster engine splits a large fill over that pool and waits for the pieces on the painting thread, so a
// paint queued behind the application's work waited for it.
void startOnThreadPool(std::function<void()> work);
// The same when a thread of the pool is free now; false (and nothing runs) when none is.
bool tryStartOnThreadPool(std::function<void()> work);
// Waits until the pool has run everything started on it, at most `msecs` (forever when negative); true when it has.
bool waitForThreadPool(int msecs = -1);
