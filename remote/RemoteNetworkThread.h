#pragma once

#include <functional>

class QObject;
class QThread;

// The one thread, with an event loop of its own, on which the remote link's sockets live: they are read, written
// and closed there, so that sending to many devices costs the main thread one hand-off, not a wake-up and a write
// per device. Started on first use; stopped and joined as the application object goes, which deletes the sockets
// still open (their objects are children of `context`).
class RemoteNetworkThread {
public:
    // Queues `work` on the thread, in the order of the calls from any one thread; dropped once the application
    // object is gone or going.
    static void post(std::function<void()> work);
    // The object whose thread is the network thread, the parent of its sockets; null when it cannot run.
    static QObject* context();
    static QThread* thread();
    static bool isCurrent();
};
