// The application starts without the libraries it opens at their first use (FFmpeg's, OpenCV's, Qt's PDF,
// multimedia, SVG and chart modules with our charts module, libzip, libcrypto and others): this program has a main
// like the application's, starts it offscreen, reads its own /proc/self/maps at the first window shown, then
// inspects a video and uses capture devices and reads them again.

#include "app/AppDelegate.h"
#include "media/AssetInspection.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/DeviceLibrary.h"
#include "platform/UserDefaults.h"
#include "services/Bundle.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/QorlLogging.h"
#include "tests/common/ProgramChecks.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Loaded when first used, never at start; the C++ ones only where the build binds them lazily (not in a build
// that checks dynamic types, cmake/LazyLibraries.cmake).
std::vector<const char*> startUpLazyLibraries()
{
    std::vector<const char*> names { "libavdevice", "libavformat", "libavcodec", "libavfilter", "libavutil",
        "libswscale", "libswresample", "libzip", "libcrypto", "libplist", "libavahi-client", "libudev", "liburing",
        // The database opens once the first window is on the screen, and the window icon's SVG engine is loaded.
        "libsqlite3", "libqsvgicon" };
#ifdef QUORLANE_LAZY_CXX_LIBRARIES
    names.insert(names.end(),
        { "libopencv_core", "libopencv_imgproc", "libopencv_dnn", "libopencv_tracking", "libopencv_saliency",
            "libQt6Pdf", "libQt6PdfWidgets", "libQt6Multimedia", "libQt6Svg", "libQt6Charts", "libquorlane-charts",
            "libqt6keychain" });
#endif
    return names;
}

// Those of `startUpLazyLibraries` that this process maps.
QStringList mappedLazyLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no /proc/self/maps)") };
    const QString text = QString::fromUtf8(maps.readAll());
    QStringList mapped;
    for (const char* name : startUpLazyLibraries()) {
        // Some names carry their API version before ".so" (libplist-2.0.so.3).
        const QRegularExpression file(
            QStringLiteral("/%1(-[0-9.]+)?\\.so").arg(QRegularExpression::escape(QString::fromLatin1(name))));
        if (text.contains(file))
            mapped.append(QString::fromLatin1(name));
    }
    return mapped;
}

// Reads the maps at the first window the application exposes.
class FirstWindow : public QObject {
public:
    bool seen = false;
    QStringList mappedAtFirstWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched)
            && static_cast<QWindow*>(watched)->isVisible()) {
            seen = true;
            mappedAtFirstWindow = mappedLazyLibraries();
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    prepareTestEnvironment();
    QTemporaryDir folder;
    {
        QApplication app(argc, argv);
        useReturningUserDefaults(folder.filePath("defaults.plist"));
        // The launch then purges the log of earlier runs: not the lines of this start, made before the store opened.
        Preferences::set(PreferenceIdentifier::General::sendCrashReports, true);
        FirstWindow first;
        app.installEventFilter(&first);
        // Bounds a start that shows no window.
        QTimer::singleShot(scaledMs(60000), [] { QCoreApplication::exit(2); });

        AppDelegate delegate;
        check(delegate.applicationWillFinishLaunching(), "the application starts");
        delegate.applicationDidFinishLaunching();
        check(app.exec() == 0, "a window is shown");
        check(first.seen, "a window is shown");
        const std::string early = "no library opened at first use is loaded when the first window shows, but: "
            + first.mappedAtFirstWindow.join(QStringLiteral(", ")).toStdString();
        check(first.mappedAtFirstWindow.isEmpty(), early.c_str());
        check(!DeviceLibrary::isLoaded(), "nothing asked for capture devices at start");
        // The turn after the first window, the database opens and takes the lines logged before.
        check(mappedLazyLibraries().contains(QStringLiteral("libsqlite3")), "the database opens after the first window");
        check(!QGuiApplication::windowIcon().isNull(), "the window icon is set once the first window is shown");
        check(waitUntil([] {
            for (const QorlLogging& entry : QorlLogging::fetch(QStringLiteral("internal"))) {
                if (entry.message == QLatin1String("AppDelegate :: init() :: KeyMonitor"))
                    return true;
            }
            return false;
        }),
            "the start's first log line is in the database once it opens");

        // The archived defaults are packed at their first read, with the archiver's library.
        check(Preferences::getColor(PreferenceIdentifier::DrawingTool::Line::DrawingToolLineColorV2, QColor())
                == QColor::fromRgbF(1, 0.5, 0, 1),
            "an archived default reads as its colour");
        check(mappedLazyLibraries().contains(QStringLiteral("libplist")),
            "libplist is loaded once an archived default is read");

        // The lazily bound libraries work once used: the media layer reads a video through them.
        const std::optional<QString> video = Bundle::pathForResource(QStringLiteral("black"), QStringLiteral("mov"));
        check(video.has_value(), "the black video is among the resources");
        const std::optional<AssetCapabilities> capabilities = inspectCapabilities(video.value_or(QString()));
        check(capabilities && capabilities->playable && capabilities->readable, "a video is read once FFmpeg is used");
        const QStringList mapped = mappedLazyLibraries();
        check(mapped.contains(QStringLiteral("libavformat")) && mapped.contains(QStringLiteral("libavcodec")),
            "libavformat and libavcodec are loaded once a video is read");

        check(!CaptureDeviceDiscovery::registerInputFormats().has_value(), "capture devices can be used");
        check(mappedLazyLibraries().contains(QStringLiteral("libavdevice")),
            "libavdevice is loaded once capture devices are used");
        UserDefaults::setStandardForTesting(nullptr);
    }
    std::printf(programFailures() == 0 ? "start-up libraries: passed\n" : "start-up libraries: failed\n");
    return programFailures() == 0 ? 0 : 1;
}
