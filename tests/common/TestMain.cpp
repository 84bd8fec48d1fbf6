#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>

// Defined only in the test programs that link the windows.
[[gnu::weak]] void installTestWindows();

int main(int argc, char** argv)
{
    // Headless unless the caller chose a platform (xvfb-run, for instance).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; CI shells have none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/quorlane-tests-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // Settings and data of tests never touch the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("QuorlaneTests"));
    QApplication::setApplicationName(QStringLiteral("QuorlaneTests"));
    QApplication app(argc, argv);
    // The desktop Trash lives in the data folder, which a fresh machine's test home lacks.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Programs that link the windows install them (tests/common/TestWindows.cpp).
    if (installTestWindows)
        installTestWindows();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pooled threads still waiting while the statics are destroyed race with their destruction.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
