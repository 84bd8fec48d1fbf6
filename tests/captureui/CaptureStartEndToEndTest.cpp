#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingLog.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/KeyCodes.h"
#include "platform/PropertyList.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/CoreDataController.h"
#include "services/HotKey.h"
#include "services/Preferences.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/captureui/CaptureRoad.h"
#include "tests/common/NullSinkTone.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// The starts and ends of the highlights in the row named `name`.
std::vector<std::pair<double, double>> spans(Timeline& timeline, const QString& name)
{
    std::vector<std::pair<double, double>> found;
    if (const auto row = timeline.rowNamed(name)) {
        for (const auto& highlight : row->highlights())
            found.emplace_back(highlight->start(), highlight->end());
    }
    return found;
}

// The seconds a recording log gives after `label` (as "Video duration: 1.62887"); none if the log has no such line.
std::optional<double> loggedSeconds(const QByteArray& log, const QByteArray& label)
{
    const auto at = log.indexOf(label);
    if (at < 0)
        return std::nullopt;
    const auto lineEnd = log.indexOf('\n', at);
    const QByteArray rest = log.mid(at + label.size(), lineEnd < 0 ? -1 : lineEnd - at - label.size());
    bool ok = false;
    const double seconds = rest.trimmed().split(' ').value(0).toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

// The mean volume in dBFS of a file's sound where it is not silent, as ffmpeg's volumedetect measures it; none
// without a reading. The silence is left out because the tone's player, starved on a busy machine, leaves gaps in
// what the microphone hears.
std::optional<double> meanVolume(const QString& file)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-hide_banner", "-nostats", "-i", file, "-map", "0:a:0", "-af",
            "silenceremove=start_periods=1:start_threshold=-50dB:stop_periods=-1:stop_threshold=-50dB:"
            "stop_duration=0.02,volumedetect",
            "-f", "null", "-" });
    if (!ffmpeg.waitForFinished(scaledMs(60000)))
        return std::nullopt;
    const QString output = QString::fromUtf8(ffmpeg.readAll());
    const auto at = output.indexOf(QStringLiteral("mean_volume: "));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const double value = output.mid(at + 13).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// The main road of a capture from the start window: two stand-in cameras in a preset, "Start capture", a new
// project saved where the analyst says, capture mode with both previews, a recording of both, its two files as
// two angles, the first with the microphone stand-in's sound, and two highlights tagged by hot key while it
// records. With QUORLANE_SCREENSHOT_DIR set (under a display) capture mode is photographed.
TEST(CaptureStartEndToEnd, fromTheStartWindowToTwoRecordedAngles)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    UserDefaults::setStandardForTesting(
        std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    Preferences::registerDefaults();
    auto database = std::make_shared<CoreDataController>(home.path(), 50);
    CoreDataController::setShared(database);
    std::vector<CaptureDeviceDescription> cameras;
    for (const auto& [name, graph] : { std::pair { "Tribune", "testsrc2=size=640x360:rate=30" },
             std::pair { "Goal", "smptehdbars=size=640x360:rate=30" } })
        cameras.push_back(CaptureDeviceDiscovery::filterGraphCamera(
            QString::fromLatin1(name), QString::fromLatin1(graph), 640, 360, 30));
    // The first camera, the first angle, takes its sound from the null sink's monitor, where a tone plays.
    const bool withSound = startPrivateNullAudioSink();
    const auto microphone = withSound ? nullSinkMonitor() : nullptr;
    std::vector<CaptureDeviceDescription> microphones;
    if (microphone)
        microphones.push_back(microphone->description());
    QProcess tone;
    if (microphone) {
        ASSERT_TRUE(playToneIntoNullSink(tone));
    }
    CaptureDeviceDiscovery::setProvider([cameras, microphones](CaptureMediaType type) {
        return type == CaptureMediaType::video ? cameras : microphones;
    });
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    CaptureRoad road;
    auto* controller = road.setupWindow;
    ASSERT_TRUE(controller);
    auto* outline = controller->menuViewController();
    auto* setup = controller->mainViewController();
    ASSERT_TRUE(waitUntil([&] { return outline->hardware().size() == 2; }));
    controller->addPresetNamed(QStringLiteral("Match"));
    const auto preset = outline->currentPreset;
    ASSERT_TRUE(preset && !preset->record.isDefault);
    // Each camera recorded at its own size: no setup issue to ask about.
    for (const auto& row : outline->hardware()) {
        const auto hardware = std::dynamic_pointer_cast<HardwareCameraConnection>(row->cameraConnection);
        if (microphone && hardware && row == outline->hardware().front()) {
            hardware->audioDevice = microphone->localizedName();
            hardware->audioChannels = 2;
        }
        // Restarts its preview with the sound device.
        row->cameraConnection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
        outline->selectItem(row->cameraConnection->uniqueID);
        setup->addToPresetClicked(1);
    }
    ASSERT_EQ(preset->cameraConnections.size(), 2u);
    outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    // The output changes restart previews in the background; the capture starts once they ran.
    waitForThreadPool(scaledMs(60000));
    ASSERT_TRUE(waitUntil([&] {
        if (setup->previewConnections().size() != 2)
            return false;
        for (int i = 0; i < 2; ++i) {
            auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, i);
            const auto engine = setup->previewConnections()[size_t(i)]->cameraEngine();
            if (!engine || !engine->isSessionRunning() || !tile || !tile->videoPreviewView
                || tile->videoPreviewView->views().front()->currentImage().isNull())
                return false;
        }
        return true;
    }));

    const QString package = home.filePath(QStringLiteral("Match capture.Qorlproject"));
    answerSavePanel(package);
    setup->startCaptureButton->click();
    ProjectDocument* project = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (project = road.capturingProject()) != nullptr; }, 60000));
    EXPECT_EQ(QFileInfo(project->fileUrl()).canonicalFilePath(), QFileInfo(package).canonicalFilePath());
    auto* window = SkinnedProjectWindows::mainWindowController(*project);
    ASSERT_TRUE(window);
    auto* pane = qobject_cast<VideoViewController*>(window->contentViewController()->videoPane()->content());
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->cameraEngines().size(), 2u);
    ASSERT_TRUE(waitUntil([&] {
        const auto* preview = pane->previewView();
        return preview && preview->views().size() == 2 && preview->views()[0]->framesShown() > 0
            && preview->views()[1]->framesShown() > 0;
    })) << (pane->previewView() ? pane->previewView()->views().size() : 99)
        << " "
        << (pane->selectedAnglePreviewLayout() ? pane->selectedAnglePreviewLayout()->title.toStdString() : "none");
    // The setup window is gone once the project records.
    EXPECT_TRUE(waitUntil([&] { return !CaptureDeviceSelectionWindow::windowController(); }));
    ASSERT_TRUE(waitUntil([&] { return project->projectAngles().angles()->items.size() == 2; }));

    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        window->mainWindow()->resize(1280, 800);
        spinEventLoop(800);
        QDir().mkpath(folder);
        EXPECT_TRUE(window->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("capture-mode.png"))));
    }

    // A scheme tab to tag with, "Goal" given a hot key of its own.
    const QString scheme = home.filePath(QStringLiteral("Tagging.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    auto* tools = qobject_cast<ToolView*>(window->contentViewController()->toolPane()->toolView());
    ASSERT_TRUE(tools);
    tools->addHighlightschemeTab(scheme, false);
    ToolViewHighlightscheme* tab = tools->highlightschemeTab(1);
    ASSERT_TRUE(tab);
    bool settled = false;
    QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    ToolViewHighlightschemeView* board = tab->highlightschemeView();
    const auto buttons = board->highlightscheme()->highlightButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const auto stroke = KeyCodes::stroke(Qt::Key_F5, Qt::NoModifier);
    ASSERT_TRUE(stroke);
    buttons[0]->storeHotKey(HotKey(QStringLiteral("F5"), stroke->keyCode, stroke->modifierFlags));

    // Recording, "Shot" (S) and then "Goal" (F5) are tagged by their hot keys at the clock's times.
    MainVideo& clock = *project->mainVideo();
    // The microphone hears the tone before the recording starts: on a busy machine its first sound came after the
    // short recording's stop, and the file had no sound track to check, or the tone's player had not begun.
    if (microphone) {
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::any_of(pane->cameraEngines().begin(), pane->cameraEngines().end(), [](const auto& engine) {
                    const auto powers = engine->lastAudioPowers();
                    return !powers.empty() && powers.front().averagePowerLevel > -15;
                });
            },
            60000))
            << [&] {
                   std::string heard;
                   for (const auto& engine : pane->cameraEngines())
                       for (const auto& power : engine->lastAudioPowers())
                           heard += std::to_string(power.averagePowerLevel) + " ";
                   return heard;
               }();
    }
    clock.togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return clock.recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return clock.currentTime() > 0.5; }, 60000));
    const double shotTime = clock.currentTime();
    QTest::keyClick(board, Qt::Key_S);
    EXPECT_TRUE(buttons[1]->active());
    ASSERT_TRUE(waitUntil([&] { return clock.currentTime() > shotTime + 0.5; }, 60000));
    const double goalTime = clock.currentTime();
    QTest::keyClick(board, Qt::Key_F5);
    EXPECT_TRUE(buttons[0]->active());
    ASSERT_TRUE(waitUntil([&] { return clock.currentTime() > 2.5; }, 60000));
    clock.togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !clock.recording(); }, 60000));
    const double recorded = clock.currentTime();
    // What the package stores once the stop is through, before anything opens or saves it again: each file's
    // stored length, by its name.
    QVariantMap storedLengths;
    const auto storedLengthsRead = [&] {
        storedLengths.clear();
        const auto stored = PropertyList::readFile(QDir(package).filePath(QStringLiteral("project.plist")));
        if (!stored)
            return false;
        for (const QVariant& angle : stored->toMap().value(QStringLiteral("angles")).toList())
            for (const QVariant& video : angle.toMap().value(QStringLiteral("videos")).toList())
                storedLengths.insert(video.toMap().value(QStringLiteral("filename")).toString(),
                    video.toMap().value(QStringLiteral("duration")));
        return storedLengths.size() == 2
            && std::all_of(storedLengths.cbegin(), storedLengths.cend(),
                [](const QVariant& length) { return length.toDouble() > 0; });
    };
    EXPECT_TRUE(waitUntil(storedLengthsRead, 60000)) << QStringList(storedLengths.keys()).join(' ').toStdString();
    // Each highlight starts within a frame of the clock time it was tagged at ("Shot" leads by its 0.25 s) and
    // ends, with the recording, at the clock's reading of the stop.
    const double frame = 1.0 / 30;
    const auto shot = spans(*project->timeline(), QStringLiteral("Shot Ajax"));
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_NEAR(shot[0].first, shotTime - 0.25, frame);
    EXPECT_NEAR(shot[0].second, recorded, frame);
    const auto goal = spans(*project->timeline(), QStringLiteral("Goal"));
    ASSERT_EQ(goal.size(), 1u);
    EXPECT_NEAR(goal[0].first, goalTime, frame);
    EXPECT_NEAR(goal[0].second, recorded, frame);
    const auto& angles = project->projectAngles().angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 1 && angles[1]->videos().size() == 1; }))
        << angles[0]->videos().size() << " " << angles[1]->videos().size();
    for (const auto& angle : angles) {
        const QString file = angle->videos().front()->url;
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("capture-"))) << file.toStdString();
        // Asserted: an empty recording leaves the angle when capture mode ends, and the checks below read its video.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; })) << file.toStdString();
    }
    // Video ▸ Capture mode leaves capture mode: not recording, it asks nothing.
    QAction* captureMode = window->mainWindow()->findChild<QAction*>(QStringLiteral("captureMode"));
    ASSERT_TRUE(captureMode);
    captureMode->trigger();
    ASSERT_TRUE(waitUntil([&] { return pane->cameraEngines().empty() && !project->captureMode(); }));

    // The project goes on in the layout the preview showed.
    ASSERT_TRUE(project->currentAngleLayout());
    EXPECT_EQ(project->currentAngleLayout()->title, QStringLiteral("2 angles horizontal"));
    // Each file reads back by ffprobe with the recorded time, within 0.1 s, where the encoder keeps real time. Where
    // it does not (a sanitized build on a busy machine), the pictures it could not take are lost, as the recording
    // log says ("Video received" beyond "Video duration"): the file then holds at least what the log says was
    // written, up to the last picture held to the stop (its sound may reach further), and never more than the
    // recorded time.
    const double tolerance = 0.1 * testTimeScale();
    QStringList files;
    double shortest = recorded;
    for (const auto& angle : angles)
        files << angle->videos().front()->url;
    for (const QString& file : files) {
        ASSERT_TRUE(waitUntil([&] { return !recordingprobe::probe(file).isEmpty(); }, 60000)) << file.toStdString();
        const double length
            = recordingprobe::probe(file).value("format").toObject().value("duration").toString().toDouble();
        QFile log(RecordingLog::pathFor(file));
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        const auto written = loggedSeconds(logged, "Video duration: ");
        if (written && loggedSeconds(logged, "Video received: ")) {
            const double held = loggedSeconds(logged, "Holding the last frame to the stop: ").value_or(0);
            EXPECT_GE(length, *written + held - 0.1) << file.toStdString() << "\n" << logged.toStdString();
            EXPECT_LE(length, recorded + tolerance) << file.toStdString() << "\n" << logged.toStdString();
        } else {
            EXPECT_NEAR(length, recorded, tolerance) << file.toStdString() << "\n" << logged.toStdString();
        }
        shortest = std::min(shortest, length);
        // The stored length is the file's pictures', as the stop left them, within a picture and its rounding.
        const double pictures = recordingprobe::stream(recordingprobe::probe(file), QStringLiteral("video"))
                                    .value("duration")
                                    .toString()
                                    .toDouble();
        const QString name = QFileInfo(file).fileName();
        ASSERT_TRUE(storedLengths.contains(name)) << name.toStdString();
        EXPECT_NEAR(storedLengths.value(name).toDouble(), pictures, 1.5 / 30) << name.toStdString();
    }
    // The first has the tone: a two-channel sound track whose sound is the tone's -9 dB RMS, not silence.
    if (microphone) {
        tone.kill();
        tone.waitForFinished(10000);
        const auto sound = recordingprobe::stream(recordingprobe::probe(files[0]), QStringLiteral("audio"));
        ASSERT_FALSE(sound.isEmpty()) << files[0].toStdString();
        EXPECT_EQ(sound.value("channels").toInt(), 2);
        const auto volume = meanVolume(files[0]);
        ASSERT_TRUE(volume);
        EXPECT_NEAR(*volume, -9.0, 3.0);
        EXPECT_TRUE(recordingprobe::stream(recordingprobe::probe(files[1]), QStringLiteral("audio")).isEmpty());
    } else {
        std::fprintf(stderr, "no pulseaudio program: the recording's sound is not checked\n");
    }

    // Reopened, the project has its two angles and goes on in the side-by-side layout it was saved with.
    const QString packagePath = project->fileUrl();
    bool saved = false;
    project->saveDocument([&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        saved = true;
    });
    ASSERT_TRUE(waitUntil([&] { return saved; }, 60000));
    project->close();
    spinEventLoop(100);
    std::shared_ptr<Document> reopened;
    road.documents->openDocument(
        packagePath, true, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            reopened = document;
        });
    ASSERT_TRUE(waitUntil([&] { return reopened != nullptr; }, 60000));
    auto* again = qobject_cast<ProjectDocument*>(reopened.get());
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil(
        [&] { return again->projectAngles().angles() && again->projectAngles().angles()->items.size() == 2; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return again->currentAngleLayout() != nullptr; }, 60000));
    // As long as the files read above: the reopened video is the recorded one.
    ASSERT_TRUE(waitUntil([&] { return again->mainVideo()->maxVideoTime() > shortest - 0.1; }, 60000))
        << again->mainVideo()->maxVideoTime() << " s of " << recorded << " s recorded, in "
        << (again->currentAngleLayout() ? again->currentAngleLayout()->title.toStdString() : std::string("no layout"));
    // The layout notifications of the reopening are handled by now: none may override the stored layout.
    spinEventLoop(200);
    ASSERT_TRUE(again->currentAngleLayout());
    EXPECT_EQ(again->currentAngleLayout()->title, QStringLiteral("2 angles horizontal"));
    EXPECT_EQ(again->setting(QStringLiteral("currentAngleLayout")).toString(),
        again->currentAngleLayout()->uuid.toString(QUuid::WithoutBraces).toUpper());

    SkinnedAlert::setTestResponder({});
    VariableReplacementDialog::setTestResponder({});
    // Its windows observe the settings this test installed: gone before them.
    reopened.reset();
    road.end();
    CaptureDeviceDiscovery::setProvider({});
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}
