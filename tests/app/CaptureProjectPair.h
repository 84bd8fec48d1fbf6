/*
 * Sets up two project documents in one process on top of the saved-project fixture and gives tests
 * the steps to record on both and compare their timelines. A test calls capture() for a project to
 * hand it a generated camera, links the two projects, and then runs recordTagAndPause(), which
 * acts on `document` alone and waits for `follower` to do the same. The engines that capture()
 * starts are kept in one list, and TearDown stops them after the recordings end and before the
 * follower closes. The shared database controller is set in SetUp and cleared as the last step of
 * TearDown.
 */
#pragma once

#include "webserver/WebHook.h"
#include "app/ui/AnalyserViewController.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureHandOver.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Two capture projects in one process, each in its window with a test-pattern camera: A (`document`) sends, B
// (`follower`) follows it.
struct CaptureProjectPair : SavedProjectWindow {
    // Declared before `database`, whose files go here: members are destroyed in reverse order, so
    // the directory outlives this pointer to the controller.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;
    std::shared_ptr<ProjectDocument> follower;
    // Filled by capture(), so that TearDown can stop the sessions whichever project they were
    // started for.
    std::vector<std::shared_ptr<CameraEngine>> engines;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        registerRemoteRecordClasses();
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
        follower = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*follower, folder.filePath(QStringLiteral("Follower.Qorlproject"))).has_value());
        follower->makeWindowControllers();
        follower->showWindows();
        // content() and capture need a finished window, and content() dereferences the controller
        // without a check.
        ASSERT_TRUE(waitUntil([&] { return SkinnedProjectWindows::mainWindowController(*follower) != nullptr; }));
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when `follower` is still empty, hence the null
        // check.
        for (const auto& each : { document, follower }) {
            if (!each)
                continue;
            if (each->mainVideo()->recording())
                each->mainVideo()->stopRecording();
        }
        for (const auto& engine : engines)
            engine->stopSession();
        if (follower) {
            // The client goes first, so that nothing from the sender is followed during the close.
            // The short spin lets queued work run while the follower still exists; only then is
            // the last reference here dropped.
            follower->setRemoteClient(nullptr);
            follower->close();
            spinEventLoop(20);
            follower.reset();
        }
        SavedProjectWindow::TearDown();
        CoreDataController::setShared(nullptr);
    }

    // Needs a project whose main window controller exists already.
    static AnalyserViewController& content(ProjectDocument& project)
    {
        return *SkinnedProjectWindows::mainWindowController(project)->contentViewController();
    }
    // Null while there is no window controller, and also when the pane holds some other kind of
    // controller.
    static VideoViewController* videoPane(ProjectDocument& project)
    {
        auto* controller = SkinnedProjectWindows::mainWindowController(project);
        return controller ? qobject_cast<VideoViewController*>(controller->contentViewController()->videoPane()->content())
                          : nullptr;
    }
    std::shared_ptr<WebHook> hook() const
    {
        return std::dynamic_pointer_cast<WebHook>(document->remoteDispatch()->webHook());
    }
    // Hands the camera to the project's capture; `liveOutput` names the format of its live feed for devices, which
    // stays off until a remote server starts.
    bool capture(ProjectDocument& project, const QString& camera, bool withWebHook,
        const std::optional<QString>& liveOutput = std::nullopt)
    {
        // The size and rate stand twice, in the filter graph text and as numbers, and have to be
        // changed together.
        const auto description = CaptureDeviceDiscovery::filterGraphCamera(
            camera, QStringLiteral("testsrc2=size=320x240:rate=30"), 320, 240, 30);
        const auto device
            = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
        const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
        auto engine = CameraEngine::create(camera, device, nullptr, settings, std::nullopt, nullptr, nullptr, true);
        engine->startSession();
        engines.push_back(engine);
        CaptureHandOver handOver;
        handOver.startWebHook = withWebHook;
        handOver.remoteLiveOutput = liveOutput;
        handOver.engines = { engine };
        // Empty means "no answer yet", which a plain bool could not tell from a refusal. The
        // caller gets false for a refusal and for no answer within 60 seconds.
        std::optional<bool> done;
        project.beginCapture(handOver, [&](bool success) { done = success; });
        return waitUntil([&] { return done.has_value(); }, 60000) && *done;
    }
    // Start and end in seconds, in the row's own order. A missing row gives an empty list just as
    // a row without highlights does, so a caller can poll before the row has arrived.
    static std::vector<std::pair<double, double>> spans(ProjectDocument& project, const QString& row)
    {
        std::vector<std::pair<double, double>> found;
        if (const auto each = project.timeline()->rowNamed(row)) {
            for (const auto& highlight : each->highlights())
                found.emplace_back(highlight->start(), highlight->end());
        }
        return found;
    }
    static double seconds(const QDateTime& time) { return double(time.toMSecsSinceEpoch()) / 1000.0; }

    // A records, B starts with it; a tag on A lands on B at A's time less the lag of B's start; A pauses, so does B.
    void recordTagAndPause()
    {
        // Only A is started by hand; B's recording has to follow from it.
        videoPane(*document)->togglePlayPause();
        ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return follower->mainVideo()->recording(); }, 60000));
        // A moment at time t on A is t - lag on B. If A starts at 100.0 and B at 100.8, the lag is
        // 0.8, and a tag at 1.4 on A belongs at 0.6 on B.
        const double lag
            = seconds(*follower->mainVideo()->captureStartTime()) - seconds(*document->mainVideo()->captureStartTime());
        // Waiting past lag + 1.0 puts the tag, set half a second back, at more than 0.5 on B,
        // never before B's start. Its end, 0.1 before A's current time, is already recorded.
        ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->currentTime() > lag + 1.0; }, 60000));
        const double start = document->mainVideo()->currentTime() - 0.5;
        document->timeline()->addRow(QStringLiteral("Press"), Qt::yellow, false);
        const auto row = document->timeline()->rowNamed(QStringLiteral("Press"));
        row->addHighlight(std::make_shared<Highlight>(row, start, start + 0.4, std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return spans(*follower, QStringLiteral("Press")).size() == 1; }));
        const auto placed = spans(*follower, QStringLiteral("Press")).front();
        // The start may be off by a quarter second, since it rests on two clock readings; the
        // length does not depend on the lag and must come over unchanged.
        EXPECT_NEAR(placed.first, start - lag, 0.25);
        EXPECT_NEAR(placed.second - placed.first, 0.4, 1e-6);
        document->mainVideo()->stopRecording();
        ASSERT_TRUE(waitUntil([&] { return !document->mainVideo()->recording(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return !follower->mainVideo()->recording(); }, 60000));
    }
};
