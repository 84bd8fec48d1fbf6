// The analyst quits with Ctrl+Q after the cloud login window was shown, and with the upload and download forms
// still open. The cloud windows belong to a holder the start-up installs, which must give them up while the
// application object and the notification centre still stand: a window destroyed by the exit handlers ends the
// quit in a crash. The crash comes after main, so this program runs the application as a child of its own, with
// the crash handler the application installs, and checks the child's exit status and that it left no crash file.

#include "app/AppDelegate.h"
#include "cloud/HeskApi.h"
#include "cloud/HeskTransport.h"
#include "cloud/HeskWindows.h"
#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/HeskLoginViewController.h"
#include "cloud/ui/HeskLoginWindowController.h"
#include "cloud/ui/HeskUploadProjectWindowController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "platform/ThreadPoolWork.h"
#include "services/CrashHandler.h"
#include "services/MemorySecretStore.h"
#include "tests/cloud/FakeHeskService.h"
#include "tests/common/ProgramChecks.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!context.category || QLatin1String(context.category) != QLatin1String("internal"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The windows the child has open when the analyst quits.
enum class Scene { login, forms };

QString sceneName(Scene scene)
{
    return scene == Scene::login ? QStringLiteral("login") : QStringLiteral("forms");
}

SkinnedHeskWindows* cloudWindows()
{
    return dynamic_cast<SkinnedHeskWindows*>(HeskWindows::shared());
}

bool visible(const SkinnedWindowController* controller)
{
    return controller && controller->window() && controller->window()->isVisible();
}

// The service's login reply for a member of one organisation that takes project uploads and downloads.
QJsonObject loginReply()
{
    const QJsonObject organisation { { "_id", "organisations/12" }, { "name", "Rowing" }, { "analyser", true },
        { "upload", true }, { "download", true }, { "exchange", true }, { "projects", QJsonArray {} } };
    return QJsonObject { { "token", "secret-token" },
        { "object",
            QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" },
                { "email", "ada@example.test" }, { "organisations", QJsonArray { organisation } } } } };
}

// The application, as its own main starts it, with the scene's cloud windows open; quits with Ctrl+Q on the
// window in front. Its exit status is the application's.
int runApplication(int argc, char** argv, Scene scene, const QString& stateFolder)
{
    prepareTestEnvironment();
    qInstallMessageHandler(quietMessages);
    // The parent looks for crash files here.
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder));
    QTemporaryDir folder;
    QApplication app(argc, argv);
    CrashHandler::installFatalSignalHandler(QStringLiteral("test"));
    useReturningUserDefaults(folder.filePath("defaults.plist"));
    SecretStore::setShared(std::make_unique<MemorySecretStore>());
    // The team service: it takes the analyst's token, and has a login page nobody has finished yet, which the
    // login window keeps asking about.
    FakeHeskService service([](const FakeHeskService::Request& request) {
        if (request.method == QLatin1String("POST"))
            return FakeHeskService::Response { 200, "application/json", QJsonDocument(loginReply()).toJson() };
        return FakeHeskService::Response { 404, "text/plain", "" };
    });
    HeskTransport::setTestRoute(HeskTestRoute { QStringLiteral("http"), service.port(), {} });
    // A browser that opens the login page.
    HeskLoginViewController::setBrowserOpener([](const QUrl&, auto answer) { answer(true); });
    HeskLoginViewController::setPollIntervalForTesting(40);

    AppDelegate delegate;
    check(delegate.applicationWillFinishLaunching(), "the application starts");
    delegate.applicationDidFinishLaunching();
    check(cloudWindows() != nullptr, "the start-up installs the cloud windows");
    if (!cloudWindows())
        return 1;

    HeskApi::shared().showLoginWindow([](bool) {});
    check(waitUntil([] { return visible(cloudWindows()->loginWindowController()); }), "the login window shows");
    QWidget* front
        = cloudWindows()->loginWindowController() ? cloudWindows()->loginWindowController()->window() : nullptr;
    if (scene == Scene::forms) {
        // The analyst gives up on this login, logs in another way and opens the forms.
        if (front)
            front->close();
        check(waitUntil([] { return !visible(cloudWindows()->loginWindowController()); }), "the login window closes");
        HeskApi::shared().handleLoginReply(loginReply());
        HeskApi::shared().showUploadProjectWindow(HeskUploadProject {}, QStringLiteral("Final"));
        HeskApi::shared().showDownloadProjectWindow();
        check(waitUntil([] {
            return visible(cloudWindows()->uploadProjectWindowController())
                && visible(cloudWindows()->downloadProjectWindowController());
        }),
            "the upload and download forms show");
        front = cloudWindows()->downloadProjectWindowController()
            ? cloudWindows()->downloadProjectWindowController()->window()
            : nullptr;
    }
    QTimer::singleShot(0, [front] {
        if (front)
            QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
    });
    const int exitCode = app.exec();
    check(exitCode == 0, "the application's loop ends with status 0");
    waitForThreadPool();
    HeskTransport::setTestRoute(std::nullopt);
    return programFailures() == 0 ? exitCode : 1;
}

// Runs the scene in a child and checks how it ended.
void quitAfter(Scene scene)
{
    QTemporaryDir state;
    QProcess child;
    QProcessEnvironment environment = childTestEnvironment();
    // A sanitizer's own SIGSEGV handler would report the signal in place of the application's.
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "handle_segv=0");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--application", sceneName(scene), state.path() });
    const bool ended = child.waitForFinished(scaledMs(120000));
    check(ended, "the application ends");
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString crashes = state.filePath(QStringLiteral("Quorlane/Crashes"));
    const QStringList crashFiles = QDir(crashes).entryList({ QStringLiteral("*.crash") }, QDir::Files);
    check(child.exitStatus() == QProcess::NormalExit, "the application is not ended by a signal");
    check(child.exitCode() == 0, "the application ends with status 0");
    check(crashFiles.isEmpty(), "the application leaves no crash file");
    std::printf("quitting with the cloud %s open: %s\n",
        scene == Scene::login ? "login window" : "upload and download forms",
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && crashFiles.isEmpty() ? "passed"
                                                                                                    : "failed");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--application") == 0)
        return runApplication(argc, argv, std::strcmp(argv[2], "login") == 0 ? Scene::login : Scene::forms,
            QString::fromLocal8Bit(argv[3]));
    prepareTestEnvironment();
    QCoreApplication app(argc, argv);
    quitAfter(Scene::login);
    quitAfter(Scene::forms);
    return programFailures() == 0 ? 0 : 1;
}
