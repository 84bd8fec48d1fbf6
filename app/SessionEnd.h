#pragma once

#include <QObject>

class AppDelegate;
class QSocketNotifier;

// The end of the desktop session: the session manager's commit-data request (a logout, a shutdown) and SIGTERM,
// SIGINT or SIGHUP (`kill`, a session without a manager). Either way every document with changes it may write (not
// one open read-only, nor one without a place) is saved in place, as its autosave writes it, before the process
// ends; what cannot be written within saveDeadlineMs is left as it was on disk (every write is atomic), and a
// process still not ended then is ended by the signal handler. At the commit-data request, while a project records
// or a transfer is queued, the quit's question is asked where the session manager lets the application ask, and
// "No" calls the session's end off; a signal asks nothing. Main thread only.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDeadlineMs = 4000;
    // Past this the signal handler ends the process whatever the main thread does.
    static constexpr int signalDeadlineSeconds = 6;

    // What the session manager allows and decides: QSessionManager, or a stand-in where there is none (tests).
    class Request {
    public:
        virtual ~Request() = default;
        virtual bool allowsInteraction() = 0;
        // The interaction allowed is over.
        virtual void release() = 0;
        // The session's end is called off.
        virtual void cancel() = 0;
    };

    explicit SessionEnd(AppDelegate& delegate);
    ~SessionEnd() override;

    // A signal no longer ends the process at once: it saves the documents first (the application's start).
    void handleTerminationSignals();
    void commitData(Request& request);
    // Saves every document that has changes to write and waits for the writes, at most `deadlineMs`; true when all
    // were written.
    static bool saveDocuments(int deadlineMs);

private:
    void signalArrived();

    AppDelegate& m_delegate;
    QSocketNotifier* m_notifier = nullptr;
};
