#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedAlert.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/UserDefaults.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ui/SkinnedProjectWindows.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next save panel with `path`.
void answerSavePanel(const QString& path)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                continue;
            field->setText(path);
            QTest::keyClick(field, Qt::Key_Return);
            timer->deleteLater();
            return;
        }
    });
    timer->start();
}

} // namespace

// The main road of a capture from the start window: two stand-in cameras in a preset, "Start capture", a new
// project saved where the analyst says, capture mode with both previews, a recording of both, its two files as
// two angles. With QUORLANE_SCREENSHOT_DIR set (under a display) capture mode is photographed.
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
    CaptureDeviceDiscovery::setProvider([cameras](CaptureMediaType type) {
        return type == CaptureMediaType::video ? cameras : std::vector<CaptureDeviceDescription> {};
    });
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    endSharedDocumentController();
    auto documents = std::make_unique<QorlDocumentController>();
    CaptureDeviceSelectionWindowController::install();
    auto splash = std::make_unique<SplashWindowController>();
    splash->showWindow();
    splash->contentViewController()->newCaptureButton()->click();
    auto* controller
        = dynamic_cast<CaptureDeviceSelectionWindowController*>(CaptureDeviceSelectionWindow::windowController());
    ASSERT_TRUE(controller);
    auto* outline = controller->menuViewController();
    auto* setup = controller->mainViewController();
    ASSERT_TRUE(waitUntil([&] { return outline->hardware().size() == 2; }));
    controller->addPresetNamed(QStringLiteral("Match"));
    const auto preset = outline->currentPreset;
    ASSERT_TRUE(preset && !preset->record.isDefault);
    // Each camera recorded at its own size: no setup issue to ask about.
    for (const auto& row : outline->hardware()) {
        row->cameraConnection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
        outline->selectItem(row->cameraConnection->uniqueID);
        setup->addToPresetClicked(1);
    }
    ASSERT_EQ(preset->cameraConnections.size(), 2u);
    outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    // The output changes restart previews in the background; the capture starts once they ran.
    QThreadPool::globalInstance()->waitForDone(60000);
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
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& document : documents->documents())
                if (auto* found = qobject_cast<ProjectDocument*>(document.get()))
                    project = found;
            return project && project->captureMode();
        },
        60000));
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

    project->mainVideo()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return project->mainVideo()->recording(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return project->mainVideo()->currentTime() > 2; }, 60000));
    project->mainVideo()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !project->mainVideo()->recording(); }, 60000));
    const double recorded = project->mainVideo()->currentTime();
    const auto& angles = project->projectAngles().angles()->items;
    ASSERT_EQ(angles.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return angles[0]->videos().size() == 1 && angles[1]->videos().size() == 1; }))
        << angles[0]->videos().size() << " " << angles[1]->videos().size();
    for (const auto& angle : angles) {
        const QString file = angle->videos().front()->url;
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("capture-"))) << file.toStdString();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; })) << file.toStdString();
    }
    // Video ▸ Capture mode leaves capture mode: not recording, it asks nothing.
    QAction* captureMode = window->mainWindow()->findChild<QAction*>(QStringLiteral("captureMode"));
    ASSERT_TRUE(captureMode);
    captureMode->trigger();
    ASSERT_TRUE(waitUntil([&] { return pane->cameraEngines().empty() && !project->captureMode(); }));

    // The project goes on in the layout the preview showed.
    ASSERT_TRUE(project->currentAngleLayout());
    EXPECT_EQ(project->currentAngleLayout()->title, QStringLiteral("2 angles horizontal"));
    // Each file reads back by ffprobe with about the recorded time.
    QStringList files;
    for (const auto& angle : angles)
        files << angle->videos().front()->url;
    for (const QString& file : files) {
        ASSERT_TRUE(waitUntil([&] { return !recordingprobe::probe(file).isEmpty(); }, 60000)) << file.toStdString();
        const double length
            = recordingprobe::probe(file).value("format").toObject().value("duration").toString().toDouble();
        EXPECT_NEAR(length, recorded, 0.5) << file.toStdString();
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
    documents->openDocument(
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
    // Within the files' own tolerance against the clock, above: the reopened video is the recorded one.
    ASSERT_TRUE(waitUntil([&] { return again->mainVideo()->maxVideoTime() > recorded - 0.5; }, 60000))
        << again->mainVideo()->maxVideoTime() << " s of " << recorded << " s recorded, in "
        << (again->currentAngleLayout() ? again->currentAngleLayout()->title.toStdString() : std::string("no layout"));
    // The layout notifications of the reopening are handled by now: none may override the stored layout.
    spinEventLoop(200);
    ASSERT_TRUE(again->currentAngleLayout());
    EXPECT_EQ(again->currentAngleLayout()->title, QStringLiteral("2 angles horizontal"));
    EXPECT_EQ(again->setting(QStringLiteral("currentAngleLayout")).toString(),
        again->currentAngleLayout()->uuid.toString(QUuid::WithoutBraces).toUpper());

    SkinnedAlert::setTestResponder({});
    for (const auto& document : documents->documents())
        document->close();
    // Its windows observe the settings this test installed: gone before them.
    reopened.reset();
    spinEventLoop(100);
    CaptureDeviceSelectionWindow::close();
    CaptureDeviceDiscovery::setProvider({});
    splash.reset();
    documents.reset();
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}
