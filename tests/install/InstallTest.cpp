// The Debian package as a user installs it: made by cpack from this build, unpacked into a scratch root, its
// desktop files validated, its document types and thumbnailer asked as the desktop asks them, and the installed
// application started on a project.
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ProcessRun {
    int exitCode = -1;
    bool finished = false;
    QString output;
};

ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {},
    int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessRun result;
    if (!process.waitForStarted(scaledMs(10000)))
        return result;
    result.finished = process.waitForFinished(scaledMs(timeoutMs));
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QString buildTree()
{
    return qEnvironmentVariable("QUORLANE_BUILD_TREE");
}

// One package and its unpacked root for every test of the program: cpack is the slow step.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new QTemporaryDir;
        // As after the application alone was built (an earlier scripts/run): packaging builds what is missing.
        for (const QString& name :
            qEnvironmentVariable("QUORLANE_INSTALL_TEST_UNBUILT").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString built = QDir(buildTree()).filePath(name);
            if (QFile::remove(built))
                unbuilt.append(built);
        }
        const QString packages = scratch->filePath(QStringLiteral("packages"));
        const ProcessRun packed = run(QStringLiteral("cpack"),
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QDir(buildTree()).filePath(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"), packages },
            {}, 600000);
        packOutput = packed.output;
        const QStringList debs = QDir(packages).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        if (packed.exitCode != 0 || debs.size() != 1)
            return;
        deb = QDir(packages).filePath(debs.first());
        root = scratch->filePath(QStringLiteral("root"));
        unpacked = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), deb, root }).exitCode == 0;
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(buildTree().isEmpty()) << "QUORLANE_BUILD_TREE names the build folder";
        ASSERT_FALSE(deb.isEmpty()) << packOutput.toStdString();
        ASSERT_TRUE(unpacked);
    }
    static QString installed(const QString& path) { return QDir(root).filePath(QStringLiteral("usr/") + path); }
    // The environment of a desktop session that has only the installed tree's data.
    static QProcessEnvironment desktopEnvironment(const QString& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // Never the user's running application, nor that of another run of this test.
        environment.insert(QStringLiteral("QUORLANE_INSTANCE_KEY"),
            QStringLiteral("tests-install-%1").arg(QCoreApplication::applicationPid()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")));
        environment.insert(QStringLiteral("PATH"),
            installed(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        return environment;
    }

    static QTemporaryDir* scratch;
    static QStringList unbuilt;
    static QString packOutput;
    static QString deb;
    static QString root;
    static bool unpacked;
};

QTemporaryDir* Installed::scratch = nullptr;
QStringList Installed::unbuilt;
QString Installed::packOutput;
QString Installed::deb;
QString Installed::root;
bool Installed::unpacked = false;

TEST_F(Installed, PackageHoldsTheApplicationItsResourcesAndDesktopFiles)
{
    const ProcessRun listed = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    ASSERT_EQ(listed.exitCode, 0);
    QStringList expected { "bin/Quorlane", "bin/quorlane-thumbnailer", "share/quorlane/black.mov",
        "share/quorlane/silent.mp3", "share/quorlane/Quorlane Help en.pdf",
        "share/quorlane/Quorlane Help en.links.json", "share/quorlane/com.quorlane.Quorlane.svg",
        "share/doc/quorlane/copyright", "share/applications/com.quorlane.Quorlane.desktop",
        "share/metainfo/com.quorlane.Quorlane.metainfo.xml", "share/mime/packages/quorlane-mime.xml",
        "share/thumbnailers/quorlane.thumbnailer", "share/icons/hicolor/scalable/apps/com.quorlane.Quorlane.svg",
        "share/dbus-1/services/com.quorlane.Quorlane.service" };
    const QStringList types { "project", "standalone-playlist", "report", "highlightscheme", "multiproject-report" };
    for (const QString& type : types)
        expected.append(
            QStringLiteral("share/icons/hicolor/scalable/mimetypes/application-x-quorlane-%1.svg").arg(type));
    for (int size : { 16, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = QStringLiteral("share/icons/hicolor/%1x%1/").arg(size);
        expected.append(folder + QStringLiteral("apps/com.quorlane.Quorlane.png"));
        for (const QString& type : types)
            expected.append(folder + QStringLiteral("mimetypes/application-x-quorlane-%1.png").arg(type));
    }
    for (const QString& path : expected)
        EXPECT_TRUE(listed.output.contains(QStringLiteral("./usr/") + path)) << path.toStdString();

    const ProcessRun control
        = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb, QStringLiteral("Depends") });
    // The libraries the application opens at run time are dependencies as much as those it links.
    for (const char* package :
        { "libavdevice", "libavformat", "libavcodec", "libavfilter", "libswscale", "libopencv-dnn", "libqt6pdf",
            "libqt6multimedia", "libqt6charts", "libqt6svg", "libqt6keychain1", "libzip", "libssl", "libcurl" })
        EXPECT_TRUE(control.output.contains(QString::fromLatin1(package)))
            << package << ": " << control.output.toStdString();
    const ProcessRun recommended
        = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb, QStringLiteral("Recommends") });
    for (const char* package : { "xdg-utils", "qt6-image-formats-plugins" })
        EXPECT_TRUE(recommended.output.contains(QString::fromLatin1(package)))
            << package << ": " << recommended.output.toStdString();
    // Each package once, whether it came with a version or not.
    QStringList named;
    for (const QString& entry : control.output.trimmed().split(QStringLiteral(", ")))
        named << entry.section(QLatin1Char(' '), 0, 0);
    QStringList twice;
    for (const QString& name : named)
        if (named.count(name) > 1 && !twice.contains(name))
            twice << name;
    EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(", ")).toStdString();

    // The charts module, where the build makes one, lies where the installed application's run path finds it.
    if (!QFileInfo::exists(QDir(buildTree()).filePath(QStringLiteral("libquorlane-charts.so"))))
        return;
    const ProcessRun dynamic
        = run(QStringLiteral("readelf"), { QStringLiteral("-d"), installed(QStringLiteral("bin/Quorlane")) });
    const QRegularExpressionMatch runPath
        = QRegularExpression(QStringLiteral("RUNPATH\\).*\\[\\$ORIGIN/([^]:]+)\\]")).match(dynamic.output);
    ASSERT_TRUE(runPath.hasMatch()) << dynamic.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(installed(QStringLiteral("bin")))
                                      .filePath(runPath.captured(1) + QStringLiteral("/libquorlane-charts.so"))))
        << runPath.captured(1).toStdString();
}

// The programs the tree lacked were built by the packaging, and the package holds them.
TEST_F(Installed, PackagingATreeWithOnlyTheApplicationBuildsTheRestFirst)
{
    if (unbuilt.isEmpty())
        GTEST_SKIP() << "QUORLANE_INSTALL_TEST_UNBUILT names no program of this tree";
    for (const QString& built : unbuilt)
        EXPECT_TRUE(QFileInfo(built).isExecutable()) << built.toStdString();
    EXPECT_TRUE(packOutput.contains("Building the package's programs")) << packOutput.toStdString();
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/quorlane-thumbnailer"))).isExecutable());
}

// At 16 and 24 pixels the application's icon still shows what the large one does: the white play mark on the
// pitch and the coloured highlights under it, not a plain green square.
TEST_F(Installed, TheSmallApplicationIconsShowThePlayMarkAndTheHighlights)
{
    for (const int size : { 16, 24 }) {
        SCOPED_TRACE(size);
        const QImage icon(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/com.quorlane.Quorlane.png").arg(size)));
        ASSERT_EQ(icon.size(), QSize(size, size));
        int white = 0;
        int orange = 0;
        int blue = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                white += pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
                orange += pixel.red() > 200 && pixel.green() > 120 && pixel.green() < 200 && pixel.blue() < 90;
                blue += pixel.blue() > 180 && pixel.red() < 120;
            }
        }
        // The mark covers about a tenth of the icon; each highlight at least a pixel or two.
        EXPECT_GE(white, size * size / 12) << white;
        EXPECT_GE(orange, 2) << orange;
        EXPECT_GE(blue, 2) << blue;
    }
}

TEST_F(Installed, DesktopEntryAndMetainfoValidate)
{
    const ProcessRun entry = run(QStringLiteral("desktop-file-validate"),
        { installed(QStringLiteral("share/applications/com.quorlane.Quorlane.desktop")) });
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    EXPECT_FALSE(entry.output.contains(QStringLiteral("error"))) << entry.output.toStdString();
    // The desktop starts it through the session bus: the entry says so, and the bus's service of the entry's name
    // starts the packaged executable.
    const auto text = [](const QString& path) {
        QFile file(installed(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(text(QStringLiteral("share/applications/com.quorlane.Quorlane.desktop"))
                    .contains(QStringLiteral("\nDBusActivatable=true\n")));
    const QString service = text(QStringLiteral("share/dbus-1/services/com.quorlane.Quorlane.service"));
    EXPECT_EQ(service, QStringLiteral("[D-BUS Service]\nName=com.quorlane.Quorlane\nExec=/usr/bin/Quorlane\n"));
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/Quorlane"))).isExecutable());
    const ProcessRun metainfo = run(QStringLiteral("appstreamcli"),
        { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
            installed(QStringLiteral("share/metainfo/com.quorlane.Quorlane.metainfo.xml")) });
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();
}

TEST_F(Installed, DocumentTypesAreKnownToTheDesktop)
{
    ASSERT_EQ(run(QStringLiteral("update-mime-database"), { installed(QStringLiteral("share/mime")) }).exitCode, 0);
    QTemporaryDir home;
    const QDir samples(home.path());
    const QList<std::pair<QString, QString>> files {
        { QStringLiteral("First.Qorlreport"), QStringLiteral("application/x-quorlane-report") },
        { QStringLiteral("Board.Qorlhighlightscheme"), QStringLiteral("application/x-quorlane-highlightscheme") },
    };
    for (const auto& [name, type] : files) {
        ASSERT_TRUE(writeTestFile(samples.filePath(name), "{}"));
        const ProcessRun info = run(QStringLiteral("gio"),
            { QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"),
                samples.filePath(name) },
            desktopEnvironment(home.path()));
        EXPECT_TRUE(info.output.contains(type)) << name.toStdString() << ": " << info.output.toStdString();
    }
}

// Whatever it is asked for, the thumbnailer answers at once with no picture and the same status, and opens nothing:
// a FIFO nobody writes would hold an opening reader, and its times would change.
TEST_F(Installed, ThumbnailerAnswersEveryRequestWithNoPicture)
{
    QTemporaryDir work;
    const QDir folder(work.path());
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Match.Qorlproject"))));
    ASSERT_TRUE(writeTestFile(folder.filePath(QStringLiteral("Match.Qorlproject/project.plist")), "x"));
    const QString fifo = folder.filePath(QStringLiteral("Held.Qorlreport"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct stat before { };
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &before), 0);

    QFile entryFile(installed(QStringLiteral("share/thumbnailers/quorlane.thumbnailer")));
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch exec
        = QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(entryFile.readAll()));
    ASSERT_TRUE(exec.hasMatch());
    const QStringList words = exec.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    const QStringList inputs { folder.filePath(QStringLiteral("Match.Qorlproject")),
        folder.filePath(QStringLiteral("Gone.Qorlproject")), folder.path(), fifo };
    std::optional<int> status;
    for (const QString& input : inputs) {
        const QString output = folder.filePath(QStringLiteral("thumbnail.png"));
        QStringList arguments;
        for (const QString& word : words.mid(1)) {
            if (word == QLatin1String("%s"))
                arguments.append(QStringLiteral("256"));
            else if (word == QLatin1String("%i"))
                arguments.append(QUrl::fromLocalFile(input).toString());
            else if (word == QLatin1String("%o"))
                arguments.append(output);
            else
                arguments.append(word);
        }
        const ProcessRun answer = run(installed(QStringLiteral("bin/") + words.first()), arguments, {}, 10000);
        ASSERT_TRUE(answer.finished) << input.toStdString();
        EXPECT_NE(answer.exitCode, 0) << input.toStdString();
        if (!status)
            status = answer.exitCode;
        EXPECT_EQ(answer.exitCode, *status) << input.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output)) << input.toStdString();
    }
    struct stat after { };
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
    EXPECT_EQ(before.st_atim.tv_sec, after.st_atim.tv_sec);
    EXPECT_EQ(before.st_atim.tv_nsec, after.st_atim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// The installed binary, started by the desktop with a project as its argument, shows the project's window and finds
// its manual in the installed tree: F1 opens the help window.
TEST_F(Installed, InstalledApplicationOpensAProjectAndItsManual)
{
    QTemporaryDir home;
    const QDir folder(home.path());
    // A returning user: the general conditions were accepted at an earlier start.
    {
        UserDefaults defaults(folder.filePath(QStringLiteral("config/Quorlane/Quorlane.defaults")));
        ASSERT_TRUE(defaults.set(QLatin1String(PreferenceIdentifier::General::acceptedGeneralConditionsVersion), 1));
        ASSERT_TRUE(defaults.synchronize());
    }
    const QString project = folder.filePath(QStringLiteral("Sample.Qorlproject"));
    ASSERT_TRUE(QDir().mkpath(project));
    QDirIterator fixture(fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject"), QDir::Files);
    while (fixture.hasNext()) {
        fixture.next();
        QFile source(fixture.filePath());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // Saved by this version, so that the open asks nothing.
        const QByteArray bytes = source.readAll()
                                     .replace("<string>1.0 (1)</string>", "<string>0.1.0 (1)</string>")
                                     .replace("\"1.0.0 (1)\"", "\"0.1.0 (1)\"");
        ASSERT_TRUE(writeTestFile(QDir(project).filePath(fixture.fileName()), bytes));
    }
    const QString driver = folder.filePath(QStringLiteral("drive.sh"));
    // Under a window manager, as on a desktop; each wait is bounded so that a missing window fails, not hangs.
    ASSERT_TRUE(writeTestFile(driver, R"sh(#!/bin/bash
openbox >/dev/null 2>&1 &
# The window manager first, as a desktop has it: a window mapped while it takes the screen is left unmapped.
for _ in $(seq 300); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done
"$1" "$2" >"$HOME/app.log" 2>&1 &
app=$!
if window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sample' | head -1) && [ -n "$window" ]; then
  echo "window: $(xdotool getwindowname "$window")"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 1
  xdotool key F1
  if help=$(timeout 30 xdotool search --sync --onlyvisible --name 'Quorlane Help' | head -1) && [ -n "$help" ]; then
    echo "help: $(xdotool getwindowname "$help")"
  fi
fi
kill $app
wait $app 2>/dev/null
exit 0
)sh"));
    ASSERT_TRUE(QFile::setPermissions(driver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = desktopEnvironment(home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Killed at the end: the sanitizers' leak check has nothing to say about a process that did not exit.
    // An X server of its own, on a display it picks (two `xvfb-run -a` started side by side may pick the same).
    const ProcessRun started = run(sourceDir() + QStringLiteral("/scripts/with-display"),
        { QStringLiteral("-screen 0 1366x768x24"), driver, installed(QStringLiteral("bin/Quorlane")), project },
        environment, 300000);
    ASSERT_TRUE(started.finished);
    QFile log(folder.filePath(QStringLiteral("app.log")));
    const QString appLog = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    EXPECT_TRUE(started.output.contains(QStringLiteral("window: Sample")))
        << started.output.toStdString() << appLog.toStdString();
    EXPECT_TRUE(started.output.contains(QStringLiteral("help: Quorlane Help")))
        << started.output.toStdString() << appLog.toStdString();
}

} // namespace
