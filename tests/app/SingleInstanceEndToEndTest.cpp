// A second start of the application hands its documents to the first, through the session bus where there is one
// and through the local socket where there is none: one process runs, and a project opens once.

#include "platform/AtomicFile.h"
#include "platform/PackageLock.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/JournalReceiver.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>

#include <signal.h>
#include <sys/stat.h>

namespace {

struct SingleInstanceEndToEnd : ::testing::TestWithParam<bool> {
    QTemporaryDir temporary;
    QTemporaryDir runtimeFolder { "/tmp/quorlane-runtime-XXXXXX" };
    QProcessEnvironment environment = childTestEnvironment();
    QProcess bus;
    QString grabSocket;
    QString runtime;

    void SetUp() override
    {
        const QDir folder(temporary.path());
        for (const char* name : { "home", "config", "data", "cache", "state" })
            ASSERT_TRUE(folder.mkpath(QString::fromLatin1(name)));
        // A socket's path must be short: the runtime folder is a private one (mode 0700) directly in /tmp.
        ASSERT_TRUE(runtimeFolder.isValid());
        runtime = runtimeFolder.path();
        // A returning user: the general conditions were accepted at an earlier start.
        UserDefaults defaults(folder.filePath("config/Quorlane/Quorlane.defaults"));
        ASSERT_TRUE(defaults.set(QLatin1String(PreferenceIdentifier::General::acceptedGeneralConditionsVersion), 1));
        ASSERT_TRUE(defaults.synchronize());
        environment.insert("HOME", folder.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("XDG_CACHE_HOME", folder.filePath("cache"));
        environment.insert("XDG_STATE_HOME", folder.filePath("state"));
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUORLANE_INSTANCE_KEY", "hand-over-" + QString::number(QCoreApplication::applicationPid()));
        grabSocket = QDir(runtime).filePath("grab.sock");
        environment.insert("QUORLANE_GRAB_SOCKET", grabSocket);
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        if (GetParam()) {
            bus.start("dbus-daemon", { "--session", "--nofork", "--print-address=1" });
            ASSERT_TRUE(bus.waitForStarted(scaledMs(5000)) && bus.waitForReadyRead(scaledMs(5000)));
            const QString address = QString::fromLocal8Bit(bus.readLine().trimmed());
            ASSERT_FALSE(address.isEmpty());
            environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        }
    }
    void TearDown() override
    {
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished();
        }
    }

    // A copy of the sample project, saved by this version so that opening it asks nothing.
    QString project(const QString& name)
    {
        const QString target = QDir(temporary.path()).filePath(name);
        QDir().mkpath(target);
        QDirIterator fixture(fixturesDir() + "/packages/Sample.Qorlproject", QDir::Files);
        while (fixture.hasNext()) {
            fixture.next();
            QFile source(fixture.filePath());
            if (!source.open(QIODevice::ReadOnly))
                return {};
            const QByteArray bytes = source.readAll()
                                         .replace("<string>1.0 (1)</string>", "<string>0.1.0 (1)</string>")
                                         .replace("\"1.0.0 (1)\"", "\"0.1.0 (1)\"");
            if (!writeTestFile(QDir(target).filePath(fixture.fileName()), bytes))
                return {};
        }
        return target;
    }

    void start(QProcess& application, const QStringList& arguments,
        QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(channels);
        application.setWorkingDirectory(temporary.path());
        application.start(QCoreApplication::applicationDirPath() + "/../Quorlane", arguments);
    }

    // Ends a started application whatever the test's outcome (let go on first, when stopped): killed, as the
    // sanitizers' leak check has nothing to say about a process that did not exit.
    struct End {
        void operator()(QProcess* process) const
        {
            if (process->processId() > 0)
                ::kill(pid_t(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(scaledMs(20000));
        }
    };
    using Ended = std::unique_ptr<QProcess, End>;
    // Starts the application on `arguments` and waits for the window titled `title`.
    bool startShowing(QProcess& application, const QStringList& arguments, const QString& title)
    {
        start(application, arguments);
        return application.waitForStarted(scaledMs(10000))
            && waitUntil([&] { return windowsTitled(title) == 1; }, 60000);
    }

    // The application answering on `grab` is asked whether to open the project another holds: "Open Read-Only"
    // shows its window, titled so.
    ::testing::AssertionResult opensReadOnly(const QString& grab, const QString& title) const
    {
        const auto readOnly
            = [&] { return windowTitles(grab).filter(QRegularExpression("^" + title + " .*Read-Only")); };
        // An answer that came too late for `ask` may still have clicked: the window it opens counts as well.
        if (!waitUntil(
                [&] { return ask(grab, "click Open Read-Only").startsWith("ok") || readOnly().size() == 1; }, 60000))
            return ::testing::AssertionFailure() << "no question to open it read-only";
        if (!waitUntil([&] { return readOnly().size() == 1; }, 60000))
            return ::testing::AssertionFailure() << windowTitles(grab).join(", ").toStdString();
        return ::testing::AssertionSuccess();
    }

    // The answer of an application to one command on its grab socket; empty while it does not listen.
    static QByteArray ask(const QString& grab, const QByteArray& command)
    {
        QLocalSocket socket;
        socket.connectToServer(grab);
        if (!socket.waitForConnected(scaledMs(1000)))
            return {};
        socket.write(command + "\n");
        // Whole once its last line says "ok" or "error".
        QByteArray answer;
        const auto whole = [&answer] {
            const QByteArray last = answer.chopped(answer.endsWith('\n') ? 1 : 0).split('\n').last();
            return answer.endsWith('\n') && (last.startsWith("ok") || last.startsWith("error"));
        };
        // A busy main thread answers late: long enough that a command it carried out is not taken as refused.
        while (!whole() && socket.waitForReadyRead(scaledMs(20000)))
            answer += socket.readAll();
        return answer;
    }
    // The titles of an application's visible windows (the first's by default).
    QStringList windowTitles(const QString& grab = {}) const
    {
        QStringList titles;
        for (const QByteArray& line : ask(grab.isEmpty() ? grabSocket : grab, "windows").split('\n'))
            if (line.contains(" | "))
                titles.append(QString::fromUtf8(line.left(line.indexOf(" | "))));
        return titles;
    }
    // Project windows are titled after their project.
    int windowsTitled(const QString& title, const QString& grab = {}) const
    {
        int count = 0;
        for (const QString& shown : windowTitles(grab))
            count += shown.startsWith(title) ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_P(SingleInstanceEndToEnd, aSecondStartHandsItsDocumentsToTheFirst)
{
    const QString match = project("Match.Qorlproject");
    const QString training = project("Training.Qorlproject");
    ASSERT_FALSE(match.isEmpty());
    ASSERT_FALSE(training.isEmpty());
    QProcess first;
    start(first, { match });
    ASSERT_TRUE(first.waitForStarted(scaledMs(10000)));
    ASSERT_TRUE(waitUntil([&] { return windowsTitled("Match") == 1; }, 60000));
    // The instance's socket is the user's alone, and listening left nothing else behind in the runtime folder.
    const QDir runtimeEntries(runtime);
    QStringList sockets = runtimeEntries.entryList({ "quorlane-instance*" }, QDir::System);
    sockets.removeIf([](const QString& name) { return name.endsWith(".lock"); });
    ASSERT_EQ(sockets.size(), 1) << sockets.join(' ').toStdString();
    struct stat socketStatus {};
    ASSERT_EQ(::stat(QFile::encodeName(runtimeEntries.filePath(sockets.constFirst())).constData(), &socketStatus), 0);
    EXPECT_TRUE(S_ISSOCK(socketStatus.st_mode));
    EXPECT_EQ(socketStatus.st_mode & 077, 0u);
    EXPECT_TRUE(runtimeEntries.entryList({ ".*" }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    if (GetParam()) {
        // With the bus there, the socket is not needed: without it the hand-over must go by the bus.
        for (const QString& name : QDir(runtime).entryList({ "quorlane-instance*" }, QDir::System))
            if (!name.endsWith(".lock"))
                QFile::remove(QDir(runtime).filePath(name));
    }

    // The same project again, from another folder's point of view, and a second one.
    for (const QStringList& arguments : { QStringList { "Match.Qorlproject" }, QStringList { training } }) {
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(scaledMs(60000)));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return windowsTitled("Training") == 1; }, 60000));
    EXPECT_EQ(windowsTitled("Match"), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Both are the first process's, which holds their locks.
    for (const QString& package : { match, training }) {
        const auto holder = PackageLock::read(package);
        ASSERT_TRUE(holder) << package.toStdString();
        EXPECT_EQ(holder->pid, first.processId());
    }

    // Killed: the sanitizers' leak check has nothing to say about a process that did not exit.
    first.kill();
    first.waitForFinished(scaledMs(20000));
}

INSTANTIATE_TEST_SUITE_P(SessionBus, SingleInstanceEndToEnd, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "withSessionBus" : "withoutSessionBus"; });

namespace {

// The desktop opens a document of a D-Bus activatable application by calling Open on its bus name: the bus starts
// the application from its service file, and the call reaches it once it has taken the name. Here the bus is one of
// the test's own, whose only service is the built application without an instance key (the bus and the runtime
// folder are the test's alone), started with no session address but the starter's, as an activation may be.
struct DBusActivation : SingleInstanceEndToEnd {
    QString address;
    QString connectionName = QStringLiteral("activation");
    // The application the bus started, ended by the test whatever its outcome.
    pid_t activated = 0;

    void SetUp() override
    {
        SingleInstanceEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        const QDir folder(temporary.path());
        ASSERT_TRUE(folder.mkpath("services"));
        address = "unix:path=" + QDir(runtime).filePath("bus");
        ASSERT_TRUE(writeTestFile(folder.filePath("services/com.quorlane.Quorlane.service"),
            "[D-BUS Service]\nName=com.quorlane.Quorlane\nExec="
                + QFileInfo(QCoreApplication::applicationDirPath() + "/../Quorlane").canonicalFilePath().toUtf8()
                + "\n"));
        ASSERT_TRUE(writeTestFile(folder.filePath("bus.conf"),
            QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>%3</listen>
  <servicedir>%1</servicedir>
  <limit name="service_start_timeout">%2</limit>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>)")
                .arg(folder.filePath("services"))
                .arg(scaledMs(120000))
                .arg(address)
                .toUtf8()));
        QProcessEnvironment busEnvironment = environment;
        busEnvironment.remove("QUORLANE_INSTANCE_KEY");
        busEnvironment.remove("DBUS_SESSION_BUS_ADDRESS");
        bus.setProcessEnvironment(busEnvironment);
        bus.start("dbus-daemon",
            { "--config-file=" + folder.filePath("bus.conf"), "--nofork", "--print-address=1" });
        ASSERT_TRUE(bus.waitForStarted(scaledMs(5000)) && bus.waitForReadyRead(scaledMs(5000)));
        environment.remove("QUORLANE_INSTANCE_KEY");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void TearDown() override
    {
        if (activated > 0)
            ::kill(activated, SIGKILL);
        QDBusConnection::disconnectFromBus(connectionName);
        SingleInstanceEndToEnd::TearDown();
    }
    QDBusConnection connection() { return QDBusConnection::connectToBus(address, connectionName); }
    // What the desktop sends for a double click on a file.
    QDBusMessage open(const QString& path)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "com.quorlane.Quorlane", "/com/quorlane/Quorlane", "org.freedesktop.Application", "Open");
        call.setArguments({ QStringList { QUrl::fromLocalFile(path).toString() }, QVariantMap() });
        return connection().call(call, QDBus::Block, scaledMs(120000));
    }
};

} // namespace

TEST_P(DBusActivation, openingADocumentThroughTheBusStartsTheApplicationOnce)
{
    const QString match = project("Match.Qorlproject");
    const QString training = project("Training.Qorlproject");
    ASSERT_TRUE(connection().isConnected());
    EXPECT_FALSE(connection().interface()->isServiceRegistered("com.quorlane.Quorlane").value());

    const QDBusMessage reply = open(match);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QDBusReply<uint> pid = connection().interface()->servicePid("com.quorlane.Quorlane");
    ASSERT_TRUE(pid.isValid());
    activated = pid_t(pid.value());
    ASSERT_TRUE(waitUntil([&] { return windowsTitled("Match") == 1; }, 60000));

    // Opened again through the bus, and started as the entry's command does: the same process takes both.
    ASSERT_EQ(open(match).type(), QDBusMessage::ReplyMessage);
    QProcess command;
    start(command, { training });
    ASSERT_TRUE(command.waitForFinished(scaledMs(60000)));
    EXPECT_EQ(command.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return windowsTitled("Training") == 1; }, 60000));
    EXPECT_EQ(windowsTitled("Match"), 1);
    EXPECT_EQ(connection().interface()->servicePid("com.quorlane.Quorlane").value(), pid.value());
    EXPECT_EQ(PackageLock::read(training)->pid, qint64(pid.value()));

    // The bus started it, but it is this test's: ended by its number.
    ::kill(std::exchange(activated, 0), SIGKILL);
    EXPECT_TRUE(waitUntil(
        [&] { return !connection().interface()->isServiceRegistered("com.quorlane.Quorlane").value(); }));
}

INSTANTIATE_TEST_SUITE_P(OwnBus, DBusActivation, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "ofTheTest"; });

namespace {

// Two Quorlanes that do not meet: another user's, or another computer's on a shared folder (here one of another
// instance key).
struct SecondWriter : SingleInstanceEndToEnd { };

} // namespace

// The second finds the first's lock on the project and asks; opened read-only, its window says so, its save is
// refused in words, and nothing of the package changes; the first keeps its lock.
TEST_P(SecondWriter, findsTheLockAndOpensTheProjectReadOnly)
{
    const QString match = project("Match.Qorlproject");
    QProcess first;
    QProcess second;
    const Ended endFirst(&first);
    const Ended endSecond(&second);
    ASSERT_TRUE(startShowing(first, { match }, "Match"));
    const QStringList before = openeddocuments::filesBesideTheLock(match);

    const QString other = QDir(runtime).filePath("grab-other.sock");
    environment.insert("QUORLANE_INSTANCE_KEY", environment.value("QUORLANE_INSTANCE_KEY") + "-other");
    environment.insert("QUORLANE_GRAB_SOCKET", other);
    start(second, { match });
    ASSERT_TRUE(second.waitForStarted(scaledMs(10000)));
    ASSERT_TRUE(opensReadOnly(other, "Match"));
    ASSERT_TRUE(ask(other, "trigger saveDocument Read-Only").startsWith("ok"));
    EXPECT_TRUE(waitUntil([&] { return ask(other, "click Ok").startsWith("ok"); })) << "no refusal was said";
    spinEventLoop(200);
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(openeddocuments::filesBesideTheLock(match).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(PackageLock::read(match)->pid, first.processId());
}

INSTANTIATE_TEST_SUITE_P(OtherInstance, SecondWriter, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "withoutSessionBus"; });

namespace {

// A Quorlane that holds the instance but does not answer (stopped here): a new start says so in a window.
struct StoppedInstance : SingleInstanceEndToEnd { };

} // namespace

// The new start waits for the stopped one, then offers to start anyway; started, it opens the project the stopped
// one holds read-only, as its lock still guards it.
TEST_P(StoppedInstance, aNewStartOffersToStartAnywayAndOpensTheHeldProjectReadOnly)
{
    const QString match = project("Match.Qorlproject");
    QProcess first;
    QProcess second;
    const Ended endFirst(&first);
    const Ended endSecond(&second);
    ASSERT_TRUE(startShowing(first, { match }, "Match"));
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    const QString other = QDir(runtime).filePath("grab-second.sock");
    environment.insert("QUORLANE_GRAB_SOCKET", other);
    start(second, { match });
    ASSERT_TRUE(second.waitForStarted(scaledMs(10000)));
    // The hand-over waits 20 s for an answer before the window comes.
    ASSERT_TRUE(waitUntil([&] { return ask(other, "click Start Anyway").startsWith("ok"); }, 120000));
    ASSERT_TRUE(opensReadOnly(other, "Match"));
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(PackageLock::read(match)->pid, first.processId());
}

INSTANTIATE_TEST_SUITE_P(NoAnswer, StoppedInstance, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "withoutSessionBus"; });

namespace {

// The stopped Quorlane also keeps the local database locked: it stopped in the middle of a write. Only a process
// holds such a lock, so a real SQLite connection of the test holds it in its place. Once the store keeps a log
// (every start after the first), the lock bars writing only; before it, while the store is being made, reading too.
struct StoppedHoldingTheDatabase : SingleInstanceEndToEnd {
    sqlite3* held = nullptr;

    void TearDown() override
    {
        sqlite3_close_v2(std::exchange(held, nullptr));
        SingleInstanceEndToEnd::TearDown();
    }
    QString storePath() const
    {
        return QDir(temporary.path()).filePath("home/Documents/Quorlane Data/Quorlane.sqlite");
    }
    bool execute(const char* sql) const { return sqlite3_exec(held, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    QByteArray text(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(held, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    }
    // Opens the store with a connection of the test's own; it never waits for a lock.
    bool connect(int flags)
    {
        if (!held && sqlite3_open_v2(QFile::encodeName(storePath()).constData(), &held, flags, nullptr) != SQLITE_OK)
            sqlite3_close_v2(std::exchange(held, nullptr));
        return held != nullptr;
    }
};

} // namespace

// The new start, started anyway, does not wait for the lock for good: it opens the held project read-only, and
// where it cannot even read the store it says so in words. The holder's write lands whole once it goes on.
TEST_P(StoppedHoldingTheDatabase, aNewStartStartsAnywayAndLeavesTheStoreWhole)
{
    const bool logKept = GetParam();
    const QString match = project("Match.Qorlproject");
    QProcess first;
    QProcess second;
    const Ended endFirst(&first);
    const Ended endSecond(&second);
    if (!logKept) {
        // A store being made when its maker stopped.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(storePath()).absolutePath()));
        ASSERT_TRUE(connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(execute("BEGIN EXCLUSIVE; CREATE TABLE Held (text TEXT); INSERT INTO Held VALUES ('held')"));
    }
    ASSERT_TRUE(startShowing(first, { match }, "Match"));
    if (logKept) {
        // Once the first has made the store, the lock is taken between two of its writes, as a write of its own
        // would take it, and the first stops holding it.
        ASSERT_TRUE(waitUntil(
            [&] {
                return QFileInfo::exists(storePath()) && connect(SQLITE_OPEN_READWRITE)
                    && text("PRAGMA journal_mode") == "wal"
                    && text("SELECT count(*) FROM sqlite_schema WHERE name = 'CaptureDeviceNames'") == "1"
                    && execute("BEGIN IMMEDIATE");
            },
            60000));
        ASSERT_TRUE(execute("INSERT INTO CaptureDeviceNames (name, uniqueID) VALUES ('held', 'usb-held')"));
    }
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    const QString other = QDir(runtime).filePath("grab-second.sock");
    environment.insert("QUORLANE_GRAB_SOCKET", other);
    // What the start says goes to its terminal and, for its log lines, to the journal.
    const QString journalSocket = QDir(runtime).filePath("journal-second");
    JournalReceiver journal(journalSocket);
    environment.insert("QUORLANE_JOURNAL_SOCKET", journalSocket);
    start(second, { match }, QProcess::MergedChannels);
    ASSERT_TRUE(second.waitForStarted(scaledMs(10000)));
    QByteArray output;
    const auto said = [&](const QByteArray& words) {
        output += second.readAll();
        return output.contains(words) || journal.messages().join(QLatin1Char('\n')).toUtf8().contains(words);
    };
    // Where the store cannot be read the start says so in words. Its message, the offer to start anyway and the
    // project's question come in any order, the latest on top: each is answered once it is the one shown.
    bool startedAnyway = false;
    bool toldInUse = logKept;
    ASSERT_TRUE(waitUntil(
        [&] {
            startedAnyway = startedAnyway || ask(other, "click Start Anyway").startsWith("ok");
            toldInUse = toldInUse
                || (said("in use by another Quorlane that does not answer") && ask(other, "click Ok").startsWith("ok"));
            if (startedAnyway && !toldInUse)
                ask(other, "click Open Read-Only");
            return startedAnyway && toldInUse;
        },
        120000))
        << "running " << (second.state() == QProcess::Running) << ", said: " << (said("") ? output.toStdString() : "");
    ASSERT_TRUE(opensReadOnly(other, "Match")) << (said("") ? output.toStdString() : "");
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(PackageLock::read(match)->pid, first.processId());
    if (logKept) {
        EXPECT_FALSE(said("in use by another Quorlane")) << "a store that can be read is used";
    }

    // The holder goes on: its write lands, the store is whole and keeps what the first made.
    ASSERT_TRUE(execute("COMMIT"));
    EXPECT_EQ(text("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), "1");
    EXPECT_EQ(text(logKept ? "SELECT count(*) FROM CaptureDeviceNames WHERE name = 'held'"
                           : "SELECT count(*) FROM Held"),
        "1");
    said("");
    std::fputs(output.constData(), stderr);
}

INSTANTIATE_TEST_SUITE_P(NoAnswer, StoppedHoldingTheDatabase, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "storeWithLog" : "storeBeingMade"; });

namespace {

// The session ends under a running Quorlane: SIGTERM, as a logout or `kill` sends it.
struct TerminatedApplication : SingleInstanceEndToEnd {
    // The sample project with an empty row beside the others: "Remove empty rows" edits it without a question.
    QString projectWithEmptyRow(const QString& name)
    {
        const QString package = project(name);
        QFile file(QDir(package).filePath("Match.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        file.close();
        bytes.replace("\"rows\": [", R"("rows": [{"name": "Spare", "color": "336699", "highlights": []}, )");
        return writeTestFile(file.fileName(), bytes) ? package : QString();
    }
    // The package's timeline and settings read back whole, and no save left a temporary behind.
    static void expectIntact(const QString& package)
    {
        QFile timeline(QDir(package).filePath("Match.json"));
        ASSERT_TRUE(timeline.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        EXPECT_TRUE(QJsonDocument::fromJson(timeline.readAll(), &error).isObject())
            << error.errorString().toStdString();
        EXPECT_GT(QFileInfo(QDir(package).filePath("project.plist")).size(), 0);
        QDirIterator it(package, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            EXPECT_FALSE(AtomicFile::isTemporaryName(it.fileName(), AtomicFile::Purpose::save))
                << it.filePath().toStdString();
        }
    }
    static QByteArray timelineOf(const QString& package)
    {
        QFile file(QDir(package).filePath("Match.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// An edit made two seconds before SIGTERM, before the change check or the autosave would write it, is in the package
// once the process has ended, and the package is whole.
TEST_P(TerminatedApplication, savesTheEditBeforeItEnds)
{
    const QString match = projectWithEmptyRow("Match.Qorlproject");
    ASSERT_FALSE(match.isEmpty());
    ASSERT_TRUE(timelineOf(match).contains("Spare"));
    QProcess application;
    const Ended ended(&application);
    ASSERT_TRUE(startShowing(application, { match }, "Match"));
    // A first edit, saved by the change check: its next round is ten seconds away, the autosave further.
    ASSERT_TRUE(ask(grabSocket, "trigger removeEmptyRows Match").startsWith("ok"));
    ASSERT_TRUE(waitUntil([&] { return !timelineOf(match).contains("Spare"); }, 60000));
    // The edit the signal must not lose: undone, the row is back.
    ASSERT_TRUE(ask(grabSocket, "trigger undo Match").startsWith("ok"));
    spinEventLoop(2000);
    ASSERT_FALSE(timelineOf(match).contains("Spare")) << "saved before the signal: the test shows nothing";
    ASSERT_EQ(::kill(pid_t(application.processId()), SIGTERM), 0);
    ASSERT_TRUE(application.waitForFinished(scaledMs(30000)));
    // Ended as the signal ends a process.
    EXPECT_EQ(application.exitStatus(), QProcess::CrashExit);
    const QByteArray saved = timelineOf(match);
    EXPECT_TRUE(saved.contains("Spare"));
    EXPECT_TRUE(saved.contains("Attack"));
    expectIntact(match);
    EXPECT_FALSE(QFileInfo::exists(QDir(match).filePath(PackageLock::fileName))) << "the lock is released";
}

// A project open read-only (another Quorlane holds it) is not written at the session's end, edited or not.
TEST_P(TerminatedApplication, leavesAReadOnlyProjectAlone)
{
    const QString match = projectWithEmptyRow("Match.Qorlproject");
    ASSERT_FALSE(match.isEmpty());
    ASSERT_TRUE(writeTestFile(QDir(match).filePath(PackageLock::fileName), openeddocuments::lockHeldElsewhere(match)));
    const QStringList before = openeddocuments::filesBesideTheLock(match);
    QProcess application;
    const Ended ended(&application);
    start(application, { match });
    ASSERT_TRUE(application.waitForStarted(scaledMs(10000)));
    ASSERT_TRUE(waitUntil([&] { return ask(grabSocket, "click Open Read-Only").startsWith("ok"); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return windowsTitled("Match") == 1; }, 60000));
    ASSERT_TRUE(ask(grabSocket, "trigger removeEmptyRows Match").startsWith("ok"));
    spinEventLoop(500);
    ASSERT_EQ(::kill(pid_t(application.processId()), SIGTERM), 0);
    ASSERT_TRUE(application.waitForFinished(scaledMs(30000)));
    EXPECT_EQ(openeddocuments::filesBesideTheLock(match).join("\n").toStdString(), before.join("\n").toStdString());
}

// The run's log lines, from the start to the session's end, go to the system journal; the terminal shows none.
TEST_P(TerminatedApplication, logsToTheJournalAndNotToTheTerminal)
{
    const QString match = project("Match.Qorlproject");
    const QString socket = QDir(runtime).filePath("journal");
    JournalReceiver journal(socket);
    environment.insert("QUORLANE_JOURNAL_SOCKET", socket);
    QProcess application;
    const Ended ended(&application);
    start(application, { match }, QProcess::SeparateChannels);
    ASSERT_TRUE(application.waitForStarted(scaledMs(10000)));
    // Read as the lines come, as a journal does: a queue left full drops them.
    ASSERT_TRUE(waitUntil([&] { return !journal.entries().isEmpty() && windowsTitled("Match") == 1; }, 60000));
    ASSERT_EQ(::kill(pid_t(application.processId()), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return !journal.entries().isEmpty() && application.state() == QProcess::NotRunning; },
        30000));
    const QStringList lines = journal.messages();
    ASSERT_FALSE(lines.isEmpty());
    for (const char* line : { "AppDelegate :: init() :: KeyMonitor", "AppDelegate :: applicationWillFinishLaunching(_:)",
             "SessionEnd :: Ended by signal 15: saving the documents" })
        EXPECT_TRUE(lines.contains(line)) << line << " in " << lines.join("\n").toStdString();
    EXPECT_EQ(journal.entries().first().value("SYSLOG_IDENTIFIER"), "Quorlane");
    const QString terminal
        = QString::fromUtf8(application.readAllStandardOutput() + application.readAllStandardError());
    for (const QString& line : lines)
        EXPECT_FALSE(terminal.contains(line)) << line.toStdString() << " on the terminal:\n" << terminal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, TerminatedApplication, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "withoutSessionBus"; });
