/*
 * Saves the open documents when the desktop session or the process is about to end. Two ways lead
 * in: the session manager's commit request, which may first ask the analyst and can be called off,
 * and a termination signal, which reaches the event loop through a socket notifier and ends the
 * process after the save. Both meet in saveDocuments, which starts the writes and waits for them
 * in a nested event loop up to a deadline. While it runs, the application-wide session-ending flag
 * is set, and it is put back afterwards.
 */
#include "app/SessionEnd.h"

#include "app/AppDelegate.h"
#include "platform/ApplicationTermination.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/TerminationCleanup.h"
#include "services/Logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

void logSessionStep(const QString& step)
{
    logInternal(QStringLiteral("SessionEnd"), step);
}

// Passes the calls on to Qt's session manager. It keeps only a reference, so it must not outlive
// the handler call in which it is made.
class ManagerRequest : public SessionEnd::Request {
public:
    explicit ManagerRequest(QSessionManager& manager)
        : m_manager(manager)
    {
    }
    bool allowsInteraction() override { return m_manager.allowsInteraction(); }
    void release() override { m_manager.release(); }
    void cancel() override { m_manager.cancel(); }

private:
    QSessionManager& m_manager;
};

} // namespace

SessionEnd::SessionEnd(AppDelegate& delegate)
    : m_delegate(delegate)
{
    // Direct: the session manager waits for the handler's return before the session goes on.
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            ManagerRequest request(manager);
            commitData(request);
        },
        Qt::DirectConnection);
}

SessionEnd::~SessionEnd() = default;

void SessionEnd::handleTerminationSignals()
{
    if (m_notifier)
        return;
    // A negative descriptor leaves m_notifier null, so the signals are not watched here and a
    // later call tries again.
    const int descriptor = TerminationCleanup::deferEnding(signalDeadlineSeconds);
    if (descriptor < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::signalArrived);
}

void SessionEnd::signalArrived()
{
    // Disabled before anything else: the save below runs a nested event loop, in which another
    // signal's byte would otherwise start this method a second time.
    m_notifier->setEnabled(false);
    char byte = 0;
    (void)!::read(int(m_notifier->socket()), &byte, 1);
    logSessionStep(QStringLiteral("Ended by signal %1: saving the documents").arg(TerminationCleanup::pendingSignal()));
    // The wait of 4000 ms fits inside the 6 seconds of the signal handler's deadline and leaves
    // about two for the other steps.
    if (!saveDocuments(saveDeadlineMs))
        logSessionStep(QStringLiteral("Not every document was saved in time"));
    // The process ends without closing them: their packages' locks go as a close takes them.
    for (const auto& document : DocumentController::shared().documents())
        document->releasePackageLock();
    TerminationCleanup::endNow();
}

void SessionEnd::commitData(Request& request)
{
    logSessionStep(QStringLiteral("The session ends"));
    // Only where the session manager lets the application ask: otherwise the documents are saved and the recordings
    // and transfers run on until the session ends them.
    if (m_delegate.hasWorkThatAsksBeforeQuitting() && request.allowsInteraction()) {
        const bool agreed = m_delegate.askWhetherToQuitDuringWork();
        // Given back whatever the answer was, and before cancel(), since the interaction ends with
        // the question.
        request.release();
        if (!agreed) {
            logSessionStep(QStringLiteral("The analyst keeps the session"));
            request.cancel();
            return;
        }
    }
    if (!saveDocuments(saveDeadlineMs))
        logSessionStep(QStringLiteral("Not every document was saved in time"));
}

bool SessionEnd::saveDocuments(int deadlineMs)
{
    struct Waiting {
        int remaining = 0;
        int failed = 0;
        QPointer<QEventLoop> loop;
    };
    // Shared with the callbacks because a write may finish after the deadline, when this function
    // has returned. The QPointer is null by then, so a late callback does not touch the destroyed
    // loop.
    auto waiting = std::make_shared<Waiting>();
    const bool wasEnding = ApplicationTermination::isSessionEnding();
    ApplicationTermination::setSessionEnding(true);
    // What edits queued for the main thread (a playlist's save, a change's mark) lands first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A copy: a document that closes meanwhile leaves the controller's list.
    const auto documents = DocumentController::shared().documents();
    for (const auto& document : documents) {
        if (!document->hasChangesForSessionEnd())
            continue;
        // Counted before the save starts, as the callback may run at once. The count can then
        // reach zero with no loop yet, and the check after the `for` skips the wait.
        ++waiting->remaining;
        document->saveForSessionEnd([waiting, name = document->displayName()](const std::optional<Error>& error) {
            if (error) {
                ++waiting->failed;
                logSessionStep(QStringLiteral("“%1” was not saved: %2").arg(name, error->localizedDescription()));
            }
            if (--waiting->remaining == 0 && waiting->loop)
                waiting->loop->quit();
        });
    }
    if (waiting->remaining > 0) {
        QEventLoop loop;
        waiting->loop = &loop;
        // Tied to the loop, so the timer is dropped with it when the writes finish first.
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ApplicationTermination::setSessionEnding(wasEnding);
    // With one save failed and one still running at the deadline, both counts are 1 and the result
    // is false. With nothing to save it is true without any wait.
    return waiting->remaining == 0 && waiting->failed == 0;
}
