// The application starts without libavdevice: this program has a main like the application's, starts it offscreen,
// reads its own /proc/self/maps at the first window shown, then uses capture devices and reads them again.

#include "app/AppDelegate.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/DeviceLibrary.h"
#include "platform/UserDefaults.h"
#include "tests/common/ProgramChecks.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

bool mapsDeviceLibrary()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libavdevice");
}

// Reads the maps at the first window the application exposes.
class FirstWindow : public QObject {
public:
    bool seen = false;
    bool mappedAtFirstWindow = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched)
            && static_cast<QWindow*>(watched)->isVisible()) {
            seen = true;
            mappedAtFirstWindow = mapsDeviceLibrary();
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
        FirstWindow first;
        app.installEventFilter(&first);
        // Bounds a start that shows no window.
        QTimer::singleShot(scaledMs(60000), [] { QCoreApplication::exit(2); });

        AppDelegate delegate;
        check(delegate.applicationWillFinishLaunching(), "the application starts");
        delegate.applicationDidFinishLaunching();
        check(app.exec() == 0, "a window is shown");
        check(first.seen, "a window is shown");
        check(!first.mappedAtFirstWindow, "libavdevice is not loaded when the first window shows");
        check(!DeviceLibrary::isLoaded(), "nothing asked for capture devices at start");

        check(!CaptureDeviceDiscovery::registerInputFormats().has_value(), "capture devices can be used");
        check(mapsDeviceLibrary(), "libavdevice is loaded once capture devices are used");
        UserDefaults::setStandardForTesting(nullptr);
    }
    std::printf(programFailures() == 0 ? "start-up libraries: passed\n" : "start-up libraries: failed\n");
    return programFailures() == 0 ? 0 : 1;
}
