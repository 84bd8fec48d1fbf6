// The analyst closes a sub-video window and quits at once: the window's removal from its project is still queued
// on the main thread when the application object goes, so the sub-video, its view and the view's display link are
// released while the application ends. This program has a main of its own, like the application's, and checks that
// the process ends (a watchdog fails it when the application's end hangs) with the removal still pending at quit.

#include "app/ui/SubVideoWindowController.h"
#include "export/VideoCompilation.h"
#include "media/Player.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoView.h"
#include "tests/common/ProgramChecks.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/Angles.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {


void quietMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!context.category || QLatin1String(context.category) != QLatin1String("internal"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Fails the program when the application's end does not come back in time.
class Watchdog {
public:
    explicit Watchdog(int ms)
        : m_thread([this, ms] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; })) {
                std::fprintf(stderr, "FAILED: the application's end hangs\n");
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    prepareTestEnvironment();
    qInstallMessageHandler(quietMessages);
    QTemporaryDir folder;
    bool removalQueuedAtQuit = false;
    int exitCode = -1;
    std::unique_ptr<Watchdog> watchdog;
    {
        QApplication app(argc, argv);
        UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(folder.filePath("defaults.plist")));
        Preferences::registerDefaults();
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        Preferences::set(PreferenceIdentifier::Playback::Sub::subVideoAutoPlay, false);
        VideoCompilation::installAngleCompositionBuilder();
        SubVideoWindow::install([] { return std::make_unique<SubVideoWindowController>(); });

        const QString videos = folder.filePath(QStringLiteral("Match.Qorlproject/videos"));
        QDir().mkpath(videos);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-c:v", "libx264", "-preset",
                "ultrafast", QDir(videos).filePath(QStringLiteral("angle.mp4")) });
        check(ffmpeg.waitForFinished(scaledMs(60000)) && ffmpeg.exitCode() == 0, "ffmpeg makes the angle's video");

        auto document = std::make_unique<ProjectDocument>();
        auto angle = Angle::create(videos, QStringLiteral("angle.mp4"), QUuid::createUuid());
        check(angle->appendVideoFile(QStringLiteral("angle.mp4")), "the angle takes its video");
        document->projectAngles().angles()->append(angle);
        auto row = document->timeline()->addRow(QStringLiteral("Attack"), Qt::red, false);
        for (int i = 0; i < 3; ++i)
            row->addHighlight(std::make_shared<Highlight>(row, i, i + 0.8))->selected = true;
        document->playSelectedHighlights(false);
        check(document->subVideos().size() == 1, "the sub-video window opens");
        QPointer<SubVideoWindowController> window;
        if (!document->subVideos().empty())
            window = dynamic_cast<SubVideoWindowController*>(document->subVideos().back()->windowController());
        std::weak_ptr<SubVideo> subVideo;
        if (!document->subVideos().empty())
            subVideo = document->subVideos().back();
        SubVideoView* view = window ? window->subVideoView() : nullptr;
        check(view != nullptr, "the window has its view");
        // The window shows its first picture: its player and display link run.
        check(view && waitUntil([&] { return !view->customVideoLayer()->image().isNull(); }, 60000),
            "the window shows its first picture");

        QTimer::singleShot(0, [&] {
            if (window)
                window->close();
            // Out of the project's list, and kept only by the queued release.
            removalQueuedAtQuit = document->subVideos().empty() && !subVideo.expired();
            QCoreApplication::quit();
        });
        exitCode = app.exec();
        // The document goes first; the sub-video's release is still queued.
        document.reset();
        watchdog = std::make_unique<Watchdog>(scaledMs(120000));
    }
    watchdog.reset();
    check(removalQueuedAtQuit, "the window's removal was queued when the application quit");
    check(exitCode == 0, "the application ends with status 0");
    std::printf(programFailures() == 0 ? "quitting while a sub-video window closes: passed\n"
                              : "quitting while a sub-video window closes: failed\n");
    return programFailures() == 0 ? 0 : 1;
}
