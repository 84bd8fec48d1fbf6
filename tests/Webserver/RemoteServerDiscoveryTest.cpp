/*
 * Checks that servers and web hooks published over multicast DNS can be discovered, and that they
 * disappear once stopped. Each test has two halves: the outer one builds a private network
 * namespace with its own D-Bus and Avahi daemon, then starts this same program inside it, filtered
 * to the same test. An environment variable tells the second process to run the inner half, which
 * does the publishing and browsing. The outer half judges the result by exit code and output, and
 * skips when a tool or root rights are missing.
 */
#include "Webserver/RemoteServer.h"
#include "Webserver/StreamStores.h"
#include "Webserver/WebHook.h"
#include "Webserver/WebHookBrowser.h"
#include "Webserver/WebServer.h"
#include "remote/RemoteConnection.h"
#include "services/CoreDataController.h"
#include "tests/Webserver/RemoteServerPeer.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace remoteserverpeer;

namespace {

// Present only in the environment of the process started inside the namespace; without it each run
// would try to build another namespace.
constexpr const char* innerVariable = "QUORLANE_DISCOVERY_INNER";

// Runs a command to its end (bounded) and gives its standard output; nothing when it could not run or failed.
std::optional<QString> discoveryCommand(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program could not start or ran out of time. The kill and second
    // wait end a process that is still running before its QProcess is destroyed.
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
    // Any step that fails returns early and leaves ready false; the destructor then undoes only
    // what was reached.
    DiscoveryNamespace()
    {
        // The process id keeps test programs running at the same time from sharing a namespace.
        name = QStringLiteral("quorlane-test-%1").arg(getpid());
        if (!discoveryCommand("ip", { "netns", "add", name }))
            return;
        m_made = true;
        // A new namespace starts with loopback down, and multicast DNS needs the multicast flag on
        // the interface it uses.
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
        // Closing writes the buffered text out, which must happen before the daemon reads the
        // file.
        bus.close();
        QFile avahi(folder.filePath("avahi.conf"));
        avahi.open(QIODevice::WriteOnly);
        // Avahi is held to IPv4 on loopback, the one interface brought up here.
        avahi.write("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                    "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        avahi.close();
        // With --fork the command returns once the daemon is in the background, so
        // discoveryCommand does not time out, and the printed process id is its whole output.
        const auto busPid = inside({ "dbus-daemon", "--config-file=" + folder.filePath("bus.conf"), "--fork", "--print-pid" });
        if (!busPid)
            return;
        m_busPid = busPid->trimmed().toLongLong();
        busAddress = "unix:path=" + folder.filePath("bus");
        auto environment = QProcessEnvironment::systemEnvironment();
        // Points Avahi at the private bus rather than the machine's own.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
        m_avahi.setProcessEnvironment(environment);
        m_avahi.setProcessChannelMode(QProcess::MergedChannels);
        // Avahi stays in the foreground as a child of this process, so its log can be read and the
        // destructor can stop it.
        m_avahi.start("ip", { "netns", "exec", name, "avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                                folder.filePath("avahi.conf") });
        ready = m_avahi.waitForStarted(scaledMs(5000)) && waitUntil([&] {
            // readAll hands over each piece only once, so the pieces are gathered; the awaited
            // message may be split between two reads.
            m_log += QString::fromUtf8(m_avahi.readAll());
            return m_log.contains("Server startup complete");
        });
    }
    ~DiscoveryNamespace()
    {
        // Avahi goes first because it is a client of the bus, then the bus, then the namespace
        // both ran in.
        if (m_avahi.state() != QProcess::NotRunning) {
            m_avahi.terminate();
            if (!m_avahi.waitForFinished(scaledMs(5000))) {
                m_avahi.kill();
                m_avahi.waitForFinished(1000);
            }
        }
        // The bus daemon forked away and is no child QProcess, so it is stopped by its process id.
        if (m_busPid > 0)
            ::kill(pid_t(m_busPid), SIGTERM);
        if (m_made)
            discoveryCommand("ip", { "netns", "del", name });
    }
    std::optional<QString> inside(QStringList command) const
    {
        // The list is taken by value because the program name is removed from it; it must not be
        // empty.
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

// Inside the namespace: the server publishes, the daemon's browser finds its name and port, and after stop it is
// gone.
void publishAndBrowse()
{
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 50));
    TestProject project;
    WebServer web { StreamStores::create() };
    const auto server = RemoteServer::start(QStringLiteral("Final"), &project, &web);
    ASSERT_TRUE(waitUntil([&] { return server->status() == RemoteServerStatus::connected; }));
    // avahi-browse writes special characters as a backslash and three decimal digits, so 124
    // stands for the vertical bar in the name. The semicolons tie the match to whole fields: port
    // 80 as ;80; is not found in ;8080;.
    const QString entry = QStringLiteral(";Quorlane\\124Final;_Qorl._tcp;local;");
    const QString port = QStringLiteral(";%1;").arg(*server->port());
    // The options resolve each service, which yields the port, print it in parseable form, and end
    // after the present entries instead of watching on.
    const auto browse = [] { return discoveryCommand("avahi-browse", { "-rpt", "_Qorl._tcp" }).value_or(QString()); };
    QString found;
    ASSERT_TRUE(waitUntil([&] {
        found = browse();
        return found.contains(entry) && found.contains(port);
    })) << found.toStdString();
    server->stop();
    // Polled, because the withdrawal takes a moment to reach the daemon and its browsers.
    ASSERT_TRUE(waitUntil([&] { return !browse().contains(entry); }));
    CoreDataController::setShared(nullptr);
}

// Keeps every list the browser hands over, in order, so a test can wait for the newest one to
// change.
struct DiscoveryWebHookLists : WebHookBrowserDelegate {
    std::vector<std::vector<std::shared_ptr<RemoteConnection>>> handed;
    void webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections) override
    {
        handed.push_back(connections);
    }
    // The latest list holds the project's web hook at that port.
    bool lists(quint16 port) const
    {
        // The check for an empty history comes first, as back() needs at least one list.
        return !handed.empty() && std::any_of(handed.back().begin(), handed.back().end(), [&](const auto& connection) {
            return connection->projectName() == QLatin1String("Final") && connection->service()->port == port;
        });
    }
};

// Inside the namespace: a web hook is found with its names and port, gone after it stops, and found again.
void browseWebHooks()
{
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 50));
    TestProject project;
    WebServer web { StreamStores::create() };
    WebHookBrowser browser;
    DiscoveryWebHookLists lists;
    browser.setDelegate(&lists);
    // The search begins before the hook exists, so the hook has to arrive as an update to a
    // running search.
    ASSERT_TRUE(browser.search());
    auto hook = WebHook::start(QStringLiteral("Final"), &project, &web);
    ASSERT_TRUE(hook->port());
    const quint16 port = *hook->port();
    ASSERT_TRUE(waitUntil([&] { return lists.lists(port); }));
    const auto found = browser.onlineConnections().front();
    // Being discovered does not by itself open a connection.
    EXPECT_EQ(found->status(), RemoteConnectionStatus::none);
    hook->stop();
    // back() is valid here, since the wait above ended only after a list had been handed over.
    ASSERT_TRUE(waitUntil([&] { return lists.handed.back().empty(); }));
    // The stopped hook has left the latest list but still counts among the found connections.
    EXPECT_EQ(browser.foundConnections().size(), 1u);
    browser.stop();
    // Locals are destroyed in reverse order, so lists goes before browser; detaching keeps the
    // browser from holding a dead delegate.
    browser.setDelegate(nullptr);
    CoreDataController::setShared(nullptr);
}

// Runs this program again inside a namespace of its own with an Avahi daemon, for the inner half of `test`.
void runInDiscoveryNamespace(const QString& test)
{
    for (const char* tool : { "ip", "dbus-daemon", "avahi-daemon", "avahi-browse" }) {
        // The daemons often live in the sbin folders, which a user's search path may leave out.
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(tool), { "/usr/sbin", "/sbin" }).isEmpty())
            GTEST_SKIP() << tool << " is missing";
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root";
    // Declared before the inner process, so the namespace is taken down only after that process
    // object is gone.
    DiscoveryNamespace space;
    ASSERT_TRUE(space.ready) << "the namespace's Avahi daemon did not start";

    QProcess inner;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(innerVariable, "1");
    // The inner program must talk to the same private bus as the Avahi daemon, or it would publish
    // elsewhere.
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", space.busAddress);
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start("ip", { "netns", "exec", space.name, QCoreApplication::applicationFilePath(), "--gtest_filter=" + test });
    ASSERT_TRUE(inner.waitForFinished(scaledMs(120000))) << "the inner test did not end";
    const QString output = QString::fromUtf8(inner.readAll());
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the inner test was skipped or the filter matched nothing; only
    // this line proves that one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

TEST(RemoteServerDiscovery, APublishedServerIsBrowsedUnderItsNameAndPort)
{
    if (qEnvironmentVariableIsSet(innerVariable)) {
        publishAndBrowse();
        return;
    }
    // The text must equal the suite and test name above. After a rename on one side only, the
    // inner run matches no test and the check for one passed test fails.
    runInDiscoveryNamespace("RemoteServerDiscovery.APublishedServerIsBrowsedUnderItsNameAndPort");
}

TEST(RemoteServerDiscovery, TheWebHookBrowserListsAPublishedWebHookWhileItIsThere)
{
    // The return matters as much as the call: the inner process must not go on to build a
    // namespace of its own.
    if (qEnvironmentVariableIsSet(innerVariable)) {
        browseWebHooks();
        return;
    }
    runInDiscoveryNamespace("RemoteServerDiscovery.TheWebHookBrowserListsAPublishedWebHookWhileItIsThere");
}
