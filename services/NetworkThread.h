#pragma once

#include <functional>

class QNetworkAccessManager;
class QThread;

// A thread with an event loop of its own for requests whose start-up and waits must stay off the main thread: the
// first HTTPS request loads the TLS plug-in and its crypto library, and an upload's pacing waits on the thread
// that runs its socket. Work posted here runs in order on that thread, with its network manager; replies made
// with it live on that thread and report back to the main thread with runOnMain. The thread starts at the first
// post (from the main thread) and ends when the main loop quits, dropping work still queued; a later post starts
// it again.
class NetworkThread {
public:
    static void post(std::function<void(QNetworkAccessManager&)> work);
    // The thread, started if it was not running, for the objects a request reads from (moved there before the
    // post that uses them).
    static QThread* thread();
};
