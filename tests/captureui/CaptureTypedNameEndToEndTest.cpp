#include "services/Functions.h"
#include "tests/captureui/CaptureRoad.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

// "Start capture" asks for the project's name in a panel of projects: a bare name typed there becomes a project
// package in the panel's folder, which File ▸ Open opens again once the capture is over.
TEST(CaptureTypedName, aBareNameTypedAtStartCaptureSavesAProjectThatOpensAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    UserDefaults::setStandardForTesting(
        std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    Preferences::registerDefaults();
    CoreDataController::setShared(std::make_shared<CoreDataController>(home.path(), 50));
    const auto camera = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Stand-in camera"), QStringLiteral("testsrc2=size=640x360:rate=30"), 640, 360, 30);
    CaptureDeviceDiscovery::setProvider([camera](CaptureMediaType type) {
        return type == CaptureMediaType::video ? std::vector<CaptureDeviceDescription> { camera }
                                               : std::vector<CaptureDeviceDescription> {};
    });
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
        ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    // The panel opens in the documents folder of this program's home; an earlier run's project is not in the way.
    const QString package = QDir(Functions::userDocumentsFolder()).filePath(QStringLiteral("Cap1.Qorlproject"));
    QDir(package).removeRecursively();

    CaptureRoad road;
    ASSERT_TRUE(road.setupWindow);
    auto* outline = road.setupWindow->menuViewController();
    auto* setup = road.setupWindow->mainViewController();
    ASSERT_TRUE(waitUntil([&] { return outline->hardware().size() == 1; }));
    road.setupWindow->addPresetNamed(QStringLiteral("Match"));
    const auto preset = outline->currentPreset;
    ASSERT_TRUE(preset);
    // Recorded at its own size: no setup issue to ask about.
    const auto source = outline->hardware().front()->cameraConnection;
    source->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
    outline->selectItem(source->uniqueID);
    setup->addToPresetClicked(1);
    ASSERT_EQ(preset->cameraConnections.size(), 1u);
    outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid));
    waitForThreadPool(scaledMs(60000));
    // The capture starts from the preset's running engine, once its tile shows pictures.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (setup->previewConnections().size() != 1)
                return false;
            const auto engine = setup->previewConnections().front()->cameraEngine();
            auto* tile = setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0);
            return engine && engine->isSessionRunning() && tile && tile->videoPreviewView
                && !tile->videoPreviewView->views().front()->currentImage().isNull();
        },
        60000))
        << CaptureRoad::previewStates(*setup).toStdString();

    SavePanelShown shown;
    answerSavePanel(QStringLiteral("Cap1"), &shown);
    setup->startCaptureButton->click();
    ProjectDocument* project = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (project = road.capturingProject()) != nullptr; }, 60000));
    EXPECT_EQ(QDir(shown.folder).canonicalPath(), QDir(Functions::userDocumentsFolder()).canonicalPath());
    EXPECT_EQ(shown.nameFilters, QStringList { "Projects (*.Qorlproject)" });
    EXPECT_EQ(QFileInfo(project->fileUrl()).canonicalFilePath(), QFileInfo(package).canonicalFilePath());

    // Capture mode ends and the project closes.
    ASSERT_TRUE(CaptureRoad::leaveCaptureMode(*project));
    project->close();
    ASSERT_TRUE(waitUntil([&] { return road.documents->documents().empty(); }));

    // File ▸ Open takes the package as a project.
    road.documents->openDocument();
    ASSERT_TRUE(answerOpenPanel(package));
    ASSERT_TRUE(waitUntil([&] { return !road.documents->documents().empty(); }, 60000));
    auto* reopened = qobject_cast<ProjectDocument*>(road.documents->documents().front().get());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(QFileInfo(reopened->fileUrl()).canonicalFilePath(), QFileInfo(package).canonicalFilePath());

    SkinnedAlert::setTestResponder({});
    road.end();
    QDir(package).removeRecursively();
    CaptureDeviceDiscovery::setProvider({});
    CoreDataController::setShared(nullptr);
    UserDefaults::setStandardForTesting(nullptr);
}
