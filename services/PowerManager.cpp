/*
 * Counts the callers that need the machine awake and keeps one logind inhibitor for all of them.
 * The count and the descriptor share one mutex: the step from 0 to 1 asks for the inhibitor, the
 * step from 1 to 0 drops it, and calls in between change only the number. Each preventSleep needs
 * its own allowSleep.
 */
#include "services/PowerManager.h"

#include "platform/Dispatch.h"
#include "services/Logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <mutex>

namespace {

std::mutex powerMutex;
int holds = 0;
// The inhibitor lasts as long as logind's file descriptor stays open.
QDBusUnixFileDescriptor inhibitor;

bool takeInhibitor()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QCoreApplication::applicationName()
         << QStringLiteral("Prevent system sleep") << QStringLiteral("block");
    // preventSleep holds the mutex during this call, so other callers can wait up to 2000 ms for
    // logind's answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        logInternal(QStringLiteral("PowerManager"), QStringLiteral("Unable to prevent system sleep"));
        return false;
    }
    inhibitor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    return inhibitor.isValid();
}

void giveBackHold()
{
    std::lock_guard lock(powerMutex);
    // Without this check a surplus call would leave the count at -1, and the next hold would not
    // ask for the inhibitor.
    if (holds == 0)
        return;
    if (--holds == 0)
        inhibitor = QDBusUnixFileDescriptor();
}

} // namespace

void PowerManager::preventSleep()
{
    std::lock_guard lock(powerMutex);
    // The hold counts even when logind refuses; it is asked again only after the count has been
    // back at 0.
    if (holds++ == 0)
        takeInhibitor();
}

void PowerManager::allowSleep()
{
    runOnMain([] {
        QTimer::singleShot(1000, QCoreApplication::instance(), [] { giveBackHold(); });
    });
}

int PowerManager::holdCount()
{
    std::lock_guard lock(powerMutex);
    return holds;
}

bool PowerManager::isInhibiting()
{
    std::lock_guard lock(powerMutex);
    return inhibitor.isValid();
}
