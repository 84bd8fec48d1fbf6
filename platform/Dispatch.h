#pragma once

#include <functional>

// Hops onto the main thread's event loop, where views and the model live.
// Without a QCoreApplication (it is gone at the very end of the program) the work is dropped.

bool isMainThread();

// For the model's mutators that only the main thread may call: a debug build stops at a call from elsewhere.
void assertMainThread(const char* where);

// Queues `work` on the main thread; returns at once, also when called on the main thread.
void runOnMain(std::function<void()> work);

// Runs `work` on the main thread once its loop has turned, from the main thread: a zero timer, not a posted event
// (posted events run back to back, so that two steps of a long job queued that way made one long turn), so that the
// timers and input due meanwhile run first.
void runInNextTurn(std::function<void()> work);

// Runs `work` on the main thread and waits for it. On the main thread it runs at once,
// so it never deadlocks there.
void runOnMainSync(const std::function<void()>& work);

// The application is ending: from here on, for the rest of the process, work for the main thread is dropped (and
// runOnMainSync returns at once), as once the application object is gone.
void closeMainQueue();
