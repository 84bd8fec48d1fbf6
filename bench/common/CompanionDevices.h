#pragma once

#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteFrame.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

// The thread on which a benchmark's companion apps read, so that the main thread's time is the application's
// alone. A subclass opens its sockets through `onThread` and must close them there in its destructor, before this
// one ends the thread.
class CompanionDeviceThread {
public:
    CompanionDeviceThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~CompanionDeviceThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    CompanionDeviceThread(const CompanionDeviceThread&) = delete;
    CompanionDeviceThread& operator=(const CompanionDeviceThread&) = delete;

    // Runs `work` on the devices' thread and waits for it.
    void onThread(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    // A socket connecting to the server on loopback that asks to authenticate as "<name> <index>" with the identity
    // "<identity>-<index>" and a current build; `read` runs on every arrival. Call it on the devices' thread.
    static std::unique_ptr<QTcpSocket> connectDevice(
        quint16 port, int index, const QString& name, const QString& identity, std::function<void()> read)
    {
        auto socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), std::move(read));
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write(RemoteFrame::encode(RemoteConnectionAction::authenticate,
            { { "displayName", QStringLiteral("%1 %2").arg(name).arg(index) },
                { "deviceID", QStringLiteral("%1-%2").arg(identity).arg(index) }, { "build", qint64(5000) } }));
        return socket;
    }
    // Wakes the main thread from a wait for more events, once: what the devices post when the last has a message.
    static void wakeMain()
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};
