#pragma once

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <signal.h>
#include <unistd.h>

// Service discovery in a network namespace of the test's own, for tests that browse what they publish: the test
// runs its program again inside it, where `innerVariable` is set, and that inner run does the work.
namespace discoverynamespace {

inline constexpr const char* innerVariable = "QUORLANE_DISCOVERY_INNER";

// Runs a command to its end (bounded) and gives its standard output; nothing when it could not run or failed.
inline std::optional<QString> discoveryCommand(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(scaledMs(timeoutMs)) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A network namespace of the test's own with loopback up (and able to carry multicast), a system D-Bus of its own
// listening in a temporary folder, and an Avahi daemon on that bus in the namespace. Everything goes at the end.
class DiscoveryNamespace {
public:
    DiscoveryNamespace()
    {
        name = QStringLiteral("quorlane-test-%1").arg(getpid());
        if (!discoveryCommand("ip", { "netns", "add", name }))
            return;
        m_made = true;
        if (!inside({ "ip", "link", "set", "lo", "up" }) || !inside({ "ip", "link", "set", "lo", "multicast", "on" }))
            return;
        QFile bus(folder.filePath("bus.conf"));
        bus.open(QIODevice::WriteOnly);
        bus.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_type="method_call"/>
<allow send_destination="*"/><allow receive_sender="*"/></policy></busconfig>
)")
                .arg(folder.filePath("bus"))
                .toUtf8());
        bus.close();
        QFile avahi(folder.filePath("avahi.conf"));
        avahi.open(QIODevice::WriteOnly);
        avahi.write("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                    "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        avahi.close();
        const auto busPid = inside({ "dbus-daemon", "--config-file=" + folder.filePath("bus.conf"), "--fork", "--print-pid" });
        if (!busPid)
            return;
        m_busPid = busPid->trimmed().toLongLong();
        busAddress = "unix:path=" + folder.filePath("bus");
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
        m_avahi.setProcessEnvironment(environment);
        m_avahi.setProcessChannelMode(QProcess::MergedChannels);
        // The daemon keeps its pid file and socket in the system's runtime folder, which a machine that never ran
        // the system's daemon lacks, and refuses to start beside another: it gets a private runtime folder, in a
        // mount namespace of its own, so that two tests' daemons run side by side and nothing of the system's is
        // written.
        m_avahi.start("ip", { "netns", "exec", name, "unshare", "--mount", "--propagation", "private", "sh", "-c",
                                "mount -t tmpfs -o mode=0755 tmpfs /run && mkdir /run/avahi-daemon && exec avahi-daemon "
                                "--no-drop-root --no-chroot --no-rlimits -f \"$0\"",
                                folder.filePath("avahi.conf") });
        ready = m_avahi.waitForStarted(scaledMs(5000)) && waitUntil([&] {
            m_log += QString::fromUtf8(m_avahi.readAll());
            return m_log.contains("Server startup complete");
        });
    }
    ~DiscoveryNamespace()
    {
        if (m_avahi.state() != QProcess::NotRunning) {
            m_avahi.terminate();
            if (!m_avahi.waitForFinished(scaledMs(5000))) {
                m_avahi.kill();
                m_avahi.waitForFinished(1000);
            }
        }
        if (m_busPid > 0)
            ::kill(pid_t(m_busPid), SIGTERM);
        if (m_made)
            discoveryCommand("ip", { "netns", "del", name });
    }
    std::optional<QString> inside(QStringList command) const
    {
        const QString program = command.takeFirst();
        return discoveryCommand("ip", QStringList { "netns", "exec", name, program } + command);
    }

    QTemporaryDir folder;
    QString name;
    QString busAddress;
    bool ready = false;

private:
    bool m_made = false;
    qint64 m_busPid = 0;
    QProcess m_avahi;
    QString m_log;
};

// Runs this program again inside a namespace of its own with an Avahi daemon, for the inner half of `test`.
// `extra` is added to the inner run's environment; the inner run is given `timeoutMs` (scaled).
inline void runInDiscoveryNamespace(
    const QString& test, const QProcessEnvironment& extra = {}, int timeoutMs = 120000)
{
    for (const char* tool : { "ip", "unshare", "dbus-daemon", "avahi-daemon", "avahi-browse" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(tool), { "/usr/sbin", "/sbin" }).isEmpty())
            GTEST_SKIP() << tool << " is missing";
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root";
    DiscoveryNamespace space;
    ASSERT_TRUE(space.ready) << "the namespace's Avahi daemon did not start";

    QProcess inner;
    // Without CTest's shard (tests/CMakeLists.txt), which would leave the one inner case out of its own shard.
    auto environment = childTestEnvironment();
    environment.insert(innerVariable, "1");
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", space.busAddress);
    environment.insert(extra);
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start("ip", { "netns", "exec", space.name, QCoreApplication::applicationFilePath(), "--gtest_filter=" + test });
    ASSERT_TRUE(inner.waitForFinished(scaledMs(timeoutMs))) << "the inner test did not end";
    const QString output = QString::fromUtf8(inner.readAll());
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace discoverynamespace
