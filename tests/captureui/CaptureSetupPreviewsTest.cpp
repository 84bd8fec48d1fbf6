/*
 * Checks the live preview tiles of the capture setup window: when their engines start and stop,
 * how sources are added, removed and reordered, and what the tiles show when a device or engine
 * reports trouble. The cameras are generated test patterns attached by the fixture; choosing a
 * preset builds the preview connections, whose engines start in the background, so tests wait for
 * a picture before they rely on one. Section 1 of the collection holds the preset's tiles and
 * section 0 a preview outside it. Changes are compared in up to three places that must agree: the
 * preset, its stored copy and the preview connections.
 */
#include "capture/CaptureDeviceSelection.h"
#include "capture/CapturePreviewDragData.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "platform/DragType.h"
#include "platform/ThreadPoolWork.h"
#include "services/EasterEgg.h"
#include "tests/captureui/CaptureSetupFixture.h"
#include "tests/common/NullSinkTone.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using CaptureSetupPreviews = CaptureSetupFixture;

// FFmpeg source graphs, each 320x240 at 30 pictures a second. The names are mere labels to tell
// cameras apart: red is the testsrc2 pattern, not a plain colour.
const QString red = QStringLiteral("testsrc2=size=320x240:rate=30");
const QString bars = QStringLiteral("smptebars=size=320x240:rate=30");
const QString gradient = QStringLiteral("rgbtestsrc=size=320x240:rate=30");

// The caller owns the returned object. Passing another type puts the same bytes under a format
// that the drop code does not look for.
QMimeData* payload(const QByteArray& bytes, const char* type = DragType::captureDevicePreview)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(type), bytes);
    return data;
}

// A press and a release on the button at `ms` of the events' clock.
void clickAt(QPushButton* button, ulong ms)
{
    // A push button reports its click on the release, so both events are needed. On a release Qt
    // lists the buttons still held, hence NoButton there.
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Setting the time by hand lets a test choose the gap between clicks without waiting, and
        // a slow machine cannot stretch it.
        event.setTimestamp(ms);
        QApplication::sendEvent(button, &event);
    }
}

} // namespace

TEST_F(CaptureSetupPreviews, samePresetKeepsItsEnginesAnotherStopsThem)
{
    auto camera = attach(QStringLiteral("Tribune"), red);
    auto match = makePreset(QStringLiteral("Match"), { camera });
    auto training = makePreset(QStringLiteral("Training"), {});
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));
    // The shared pointer keeps the engine alive after the preview has let go of it, so its state
    // can still be read once another preset is shown.
    const auto engine = setup->previewConnections().at(0)->cameraEngine();
    ASSERT_TRUE(engine);

    // Choosing the preset already shown must not restart anything: the engine stays the same
    // object, still running and still reporting to the setup view.
    choose(match);
    EXPECT_EQ(setup->previewConnections().at(0)->cameraEngine(), engine);
    EXPECT_TRUE(engine->isSessionRunning());
    EXPECT_EQ(engine->delegate(), setup->engineDelegate());

    choose(training);
    EXPECT_TRUE(setup->previewConnections().empty());
    EXPECT_FALSE(engine->isSessionRunning());
    // Without a delegate, a late report of the stopped engine has no way back to the setup view.
    EXPECT_EQ(engine->delegate(), nullptr);
    EXPECT_EQ(setup->previewCollectionView->itemCount(1), 0);
}

// Another preset takes over the tiles shown as they are, each as a new tile: no picture, warning, selection or
// frame count of the source it showed before. The camera both presets hold starts anew once its old engine let go.
TEST_F(CaptureSetupPreviews, anotherPresetTakesTheTilesOverAsNewOnes)
{
    auto shared = attach(QStringLiteral("Tribune"), red);
    auto second = attach(QStringLiteral("Bench"), bars);
    auto third = attach(QStringLiteral("Goal"), gradient);
    auto match = makePreset(QStringLiteral("Match"), { shared, second });
    auto training = makePreset(QStringLiteral("Training"), { shared, third });
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0) && showsPicture(1, 1); }));
    // Holding the old engines also makes the later comparison sound: a new engine cannot be given
    // the address of one that still exists.
    std::vector<std::shared_ptr<CameraEngine>> before;
    for (const auto& connection : setup->previewConnections())
        before.push_back(connection->cameraEngine());
    auto* first = setup->tile(1, 0);
    auto* other = setup->tile(1, 1);
    // The second tile is given a selection and a warning on purpose, so that the checks after the
    // switch have something to find if a tile is not reset.
    setup->previewCollectionView->selectItem(PreviewIndexPath { 1, 1 });
    other->showWarning();
    ASSERT_TRUE(other->isSelected());

    choose(training);
    // Compared by address: the widgets are reused, so anything left over from the former source
    // would show under the new one's name.
    EXPECT_EQ(setup->tile(1, 0), first);
    EXPECT_EQ(setup->tile(1, 1), other);
    EXPECT_EQ(setup->previewCollectionView->selection(), std::nullopt);
    for (auto* tile : { first, other }) {
        const auto* view = tile->videoPreviewView->views().front();
        EXPECT_TRUE(view->currentImage().isNull());
        EXPECT_EQ(view->framesShown(), 0);
        EXPECT_FALSE(tile->isShowingWarning());
        EXPECT_FALSE(tile->isSelected());
        EXPECT_FALSE(tile->videoPreviewView->isHidden());
    }
    EXPECT_EQ(other->sourceName->text(), QStringLiteral("Goal"));
    for (const auto& engine : before) {
        EXPECT_FALSE(engine->isSessionRunning());
        EXPECT_EQ(engine->delegate(), nullptr);
    }
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0) && showsPicture(1, 1); }));
    // The shared camera is first in both presets, yet it must have a new engine and not carry on
    // with the one stopped by the switch.
    EXPECT_NE(setup->previewConnections().at(0)->cameraEngine(), before[0]);
    EXPECT_TRUE(setup->previewConnections().at(0)->cameraEngine()->isSessionRunning());
}

// A preview engine is made knowing the tile's size: its first picture is no larger than the tile shows it.
TEST_F(CaptureSetupPreviews, aPreviewEngineMakesItsFirstPicturesAtTheTilesSize)
{
    auto camera = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=640x480:rate=30"), 640, 480);
    auto match = makePreset(QStringLiteral("Match"), { camera });
    auto training = makePreset(QStringLiteral("Training"), {});
    choose(match);
    const auto connection = setup->previewConnections().at(0);
    // The engine is made on a worker; without the main loop no picture has told it the size shown yet.
    std::shared_ptr<CameraEngine> engine;
    // Sleeps instead of calling waitUntil, because running the main loop could deliver a picture
    // and hide whether the size was known from the start. It gives up after 15000 rounds of 2 ms,
    // about 30 seconds.
    for (int wait = 0; wait < 15000 && !(engine = connection->cameraEngine()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(engine);
    const qreal scale = setup->devicePixelRatioF();
    // The tile's size is in logical pixels and pictures are in device pixels, so both sides are
    // multiplied by the scale: at 2 the engine has to be told twice the width and height.
    const QSize tile(qRound(PreviewCollectionViewitem::previewWidth * scale),
        qRound(PreviewCollectionViewitem::previewHeight * scale));
    EXPECT_EQ(engine->previewPictureSize(), tile);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));
    const QImage picture = setup->tile(1, 0)->videoPreviewView->views().front()->currentImage();
    EXPECT_LE(picture.width(), tile.width());
    EXPECT_LE(picture.height(), tile.height());

    choose(training);
    // An engine no longer shown has no size to make pictures for, so leaving the preset resets it
    // to empty.
    EXPECT_TRUE(engine->previewPictureSize().isEmpty());
}

// A source held twice goes with one click; its preview moves out of the preset and keeps running.
TEST_F(CaptureSetupPreviews, removingASourceKeepsItsPreviewOutsideThePreset)
{
    auto camera = attach(QStringLiteral("Tribune"), red);
    auto match = makePreset(QStringLiteral("Match"), { camera, camera });
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));
    outline->selectItem(camera->uniqueID);
    EXPECT_EQ(setup->addToPreset->text(), QStringLiteral("Remove from preset"));
    EXPECT_FALSE(setup->addToPreset->isHidden());

    // The preset lists the camera twice, and the one call has to clear both entries, in memory and
    // in the store.
    setup->addToPresetClicked(1);
    EXPECT_TRUE(match->cameraConnections.empty());
    EXPECT_TRUE(storedSources(match->record.uuid).empty());
    EXPECT_EQ(setup->addToPreset->text(), QStringLiteral("Add to preset"));
    ASSERT_TRUE(setup->previewConnectionMissingInPreset());
    // The tile has moved from section 1 to section 0, where the visible error line and the border
    // of width 2 mark it as not part of the preset.
    EXPECT_EQ(setup->previewCollectionView->itemCount(0), 1);
    EXPECT_EQ(setup->previewCollectionView->itemCount(1), 0);
    EXPECT_FALSE(setup->tile(0, 0)->configError->isHidden());
    EXPECT_EQ(setup->tile(0, 0)->videoPreviewView->borderWidth(), 2);
    EXPECT_TRUE(waitUntil([&] { return showsPicture(0, 0); }));

    // Showing a preset again drops the preview outside it, and stops its engine even when its start (a restart
    // once it left the preset) was still under way.
    const auto outside = setup->previewConnectionMissingInPreset();
    choose(match);
    EXPECT_FALSE(setup->previewConnectionMissingInPreset());
    // The check has to wait until the workers are idle: a start still running on one could
    // otherwise finish afterwards and leave an engine behind.
    ASSERT_TRUE(waitUntil([] { return waitForThreadPool(0); }));
    EXPECT_EQ(outside->cameraEngine(), nullptr);
}

TEST_F(CaptureSetupPreviews, doubleClickAddsOnceAndAThirdClickShowsASaying)
{
    QStringList sayings;
    // Records the text of each alert and dismisses it, so none is left waiting for a user. It
    // refers to the local list and therefore must be taken off before the test returns.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        sayings << alert.text();
        alert.dismiss();
    });
    auto camera = attach(QStringLiteral("Tribune"), red);
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    outline->selectItem(camera->uniqueID);
    ASSERT_FALSE(setup->addToPreset->isHidden());
    EXPECT_EQ(setup->addToPreset->text(), QStringLiteral("Add to preset"));

    // The clicks come at 10000, 10100 and 10200 ms. The first adds the camera, the second belongs
    // to the same sequence and must not remove it again, and the third brings the saying while the
    // preset stays as it is. The click at 20000 comes 9800 ms later and counts as a first click
    // again.
    clickAt(setup->addToPreset, 10000);
    clickAt(setup->addToPreset, 10100);
    EXPECT_EQ(ids(match->cameraConnections), std::vector<QString> { camera->uniqueID });
    EXPECT_EQ(setup->addToPreset->text(), QStringLiteral("Remove from preset"));
    clickAt(setup->addToPreset, 10200);
    ASSERT_TRUE(waitUntil([&] { return !sayings.isEmpty(); }));
    EXPECT_TRUE(EasterEgg::insanity().contains(sayings.front()));
    EXPECT_EQ(ids(match->cameraConnections), std::vector<QString> { camera->uniqueID });

    // A click after the interval starts a new sequence: it removes.
    clickAt(setup->addToPreset, 20000);
    EXPECT_TRUE(match->cameraConnections.empty());
    SkinnedAlert::setTestResponder({});
}

TEST_F(CaptureSetupPreviews, deleteRemovesTheSelectedTilesSourceAndArrowsDoNot)
{
    auto tribune = attach(QStringLiteral("Tribune"), red);
    auto goal = attach(QStringLiteral("Goal"), bars);
    auto match = makePreset(QStringLiteral("Match"), { tribune, goal });
    choose(match);
    ASSERT_EQ(setup->previewCollectionView->itemCount(1), 2);
    setup->previewCollectionView->selectItem(PreviewIndexPath { 1, 0 });
    setup->previewCollectionView->setFocus();

    // These keys may move the selection or the focus but must leave the sources alone, which is
    // why the tile is selected again before Delete is pressed.
    for (const auto key : { Qt::Key_Down, Qt::Key_Right, Qt::Key_Tab, Qt::Key_A })
        QTest::keyClick(setup->previewCollectionView, key);
    EXPECT_EQ(ids(match->cameraConnections), (std::vector<QString> { tribune->uniqueID, goal->uniqueID }));

    setup->previewCollectionView->selectItem(PreviewIndexPath { 1, 0 });
    QTest::keyClick(setup->previewCollectionView, Qt::Key_Delete);
    EXPECT_EQ(ids(match->cameraConnections), std::vector<QString> { goal->uniqueID });
    EXPECT_EQ(storedSources(match->record.uuid), std::vector<QString> { goal->uniqueID });
    EXPECT_EQ(ids(setup->previewConnections()), std::vector<QString> { goal->uniqueID });
    // The outline shows the removed source.
    EXPECT_EQ(outline->selectedItem(), tribune->uniqueID);
}

// The default preset cannot be edited from the tiles. Hiding the button is not enough for that, so
// the handlers are also called directly, and each has to refuse by itself.
TEST_F(CaptureSetupPreviews, theDefaultPresetIgnoresKeysDragsAndTheAddButton)
{
    auto camera = attach(QStringLiteral("Tribune"), red);
    outline->selectNoVideo();
    outline->selectItem(camera->uniqueID);
    EXPECT_TRUE(setup->addToPreset->isHidden());
    const auto before = ids(outline->defaultPreset->cameraConnections);

    setup->addToPresetClicked(1);
    setup->previewCollectionView->setFocus();
    QTest::keyClick(setup->previewCollectionView, Qt::Key_Delete);
    std::unique_ptr<QMimeData> data(payload(CapturePreviewDragData::encode(0)));
    EXPECT_FALSE(setup->canDragItem({ 1, 0 }));
    EXPECT_FALSE(setup->writeItem({ 1, 0 }, *data));
    EXPECT_FALSE(setup->acceptDrop(*data, { 1, 1 }));
    EXPECT_EQ(ids(outline->defaultPreset->cameraConnections), before);
    EXPECT_TRUE(setup->addToPreset->isHidden());
}

TEST_F(CaptureSetupPreviews, draggingATileReordersTheStoredPreset)
{
    auto a = attach(QStringLiteral("A"), red);
    auto b = attach(QStringLiteral("B"), bars);
    auto c = attach(QStringLiteral("C"), gradient);
    const std::vector<QString> order { a->uniqueID, b->uniqueID, c->uniqueID };
    auto match = makePreset(QStringLiteral("Match"), { a, b, c });
    choose(match);
    // Goes through the calls of a real drag in their order: may the tile be dragged, write its
    // payload, may it be dropped there, drop it. The payload is what carries the source tile; the
    // drop is told only the target.
    const auto drag = [&](int from, int to) {
        QMimeData data;
        EXPECT_TRUE(setup->canDragItem({ 1, from }));
        EXPECT_TRUE(setup->writeItem({ 1, from }, data));
        EXPECT_TRUE(setup->validateDrop({ 1, to }));
        EXPECT_TRUE(setup->acceptDrop(data, { 1, to }));
    };
    // The target is a gap counted before the tile is taken out. Moving 0 to gap 2 in A, B, C puts
    // A in front of C and gives B, A, C; gap 0 is the front, so moving 2 to 0 gives C, A, B.
    drag(0, 2);
    EXPECT_EQ(ids(match->cameraConnections), (std::vector<QString> { order[1], order[0], order[2] }));
    EXPECT_EQ(storedSources(match->record.uuid), ids(match->cameraConnections));
    EXPECT_EQ(ids(setup->previewConnections()), ids(match->cameraConnections));
    drag(1, 0); // back to A, B, C
    drag(2, 0);
    EXPECT_EQ(ids(match->cameraConnections), (std::vector<QString> { order[2], order[0], order[1] }));
    EXPECT_EQ(storedSources(match->record.uuid), ids(match->cameraConnections));
    ASSERT_TRUE(setup->tile(1, 0));
    EXPECT_EQ(setup->tile(1, 0)->sourceName->text(), QStringLiteral("C"));

    // Refused payloads and places move nothing.
    const auto now = ids(match->cameraConnections);
    // Three payloads that must not be used: a valid one cut to its first seven bytes, an index of
    // 99 in a preset of three, and valid bytes under another type.
    std::unique_ptr<QMimeData> seven(payload(CapturePreviewDragData::encode(0).left(7)));
    std::unique_ptr<QMimeData> outOfRange(payload(CapturePreviewDragData::encode(99)));
    std::unique_ptr<QMimeData> otherType(payload(CapturePreviewDragData::encode(0), "text/plain"));
    std::unique_ptr<QMimeData> valid(payload(CapturePreviewDragData::encode(0)));
    // For these two calls the return value is left open; what counts is that the order compared at
    // the end has not changed.
    setup->acceptDrop(*seven, { 1, 2 });
    setup->acceptDrop(*outOfRange, { 1, 2 });
    EXPECT_FALSE(setup->acceptDrop(*otherType, { 1, 2 }));
    EXPECT_FALSE(setup->validateDrop({ 0, 0 }));
    EXPECT_FALSE(setup->acceptDrop(*valid, { 0, 0 }));
    // The payload is good but gap 9 lies beyond the three tiles, so this must leave the order
    // alone too.
    setup->acceptDrop(*valid, { 1, 9 });
    EXPECT_EQ(ids(match->cameraConnections), now);
}

TEST_F(CaptureSetupPreviews, anUnpluggedSourceWarnsAndStartsWhenItsDeviceReturns)
{
    auto first = attach(QStringLiteral("First"), red);
    auto second = attach(QStringLiteral("Second"), bars);
    auto third = attach(QStringLiteral("Third"), gradient);
    auto match = makePreset(QStringLiteral("Match"), { first, second, third });
    const auto device = second->captureDevice();
    // The device is taken away before the preset is chosen, so the source never had a picture. Its
    // tile has to warn without a running progress sign, and the two beside it must start as usual.
    second->setCaptureDevice(nullptr);
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0) && showsPicture(1, 2); }));
    ASSERT_TRUE(setup->tile(1, 1));
    EXPECT_TRUE(setup->tile(1, 1)->isShowingWarning());
    EXPECT_TRUE(setup->tile(1, 1)->progress->isHidden());

    second->setCaptureDevice(device);
    // Started by updatePreviews now that the connection has its device back; the preset does not
    // have to be chosen again.
    setup->updatePreviews();
    EXPECT_TRUE(waitUntil([&] { return showsPicture(1, 1); }));
    EXPECT_EQ(setup->tile(1, 1)->sourceName->text(), QStringLiteral("Second"));
}

TEST_F(CaptureSetupPreviews, aCameraOnAnotherPortIsFoundByItsUsbModelWhenItIsTheOnlyOne)
{
    // One attached camera of the model is a clear match; with two the choice would be a guess, so
    // the source has to stay without a device.
    for (const int attached : { 1, 2 }) {
        SCOPED_TRACE(attached);
        outline->reloadPresets();
        // The preset knows the camera under the identity of its old port.
        auto before = attach(QStringLiteral("Webcam"), red);
        // Neither the identity nor the device can lead to an attached camera now, which leaves the
        // vendor and product numbers, 0x046d and 0x0825, as the only link.
        before->uniqueID = QStringLiteral("usb-1.2:046d:0825");
        before->setCaptureDevice(nullptr);
        before->vendorID = 0x046d;
        before->productID = 0x0825;
        auto match = makePreset(QStringLiteral("Match %1").arg(attached), { before });
        std::vector<std::shared_ptr<HardwareCameraConnection>> cameras;
        for (int index = 0; index < attached; ++index) {
            // Same name and same model for both cameras, so nothing but their own identities and
            // pictures tells them apart.
            auto camera = attach(QStringLiteral("Webcam"), index == 0 ? bars : gradient);
            camera->vendorID = 0x046d;
            camera->productID = 0x0825;
            cameras.push_back(camera);
        }
        choose(match);
        ASSERT_EQ(setup->previewConnections().size(), 1u);
        if (attached == 1) {
            // The preview takes over the identity of the camera found, not just its device.
            EXPECT_EQ(setup->previewConnections()[0]->uniqueID, cameras[0]->uniqueID);
            EXPECT_EQ(setup->previewConnections()[0]->captureDevice(), cameras[0]->captureDevice());
            EXPECT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));
        } else {
            EXPECT_EQ(setup->previewConnections()[0]->captureDevice(), nullptr);
            EXPECT_TRUE(setup->tile(1, 0)->isShowingWarning());
        }
    }
}

TEST_F(CaptureSetupPreviews, sourceReadyReportsResizeTheTileAndItsMeters)
{
    auto camera = attach(QStringLiteral("Tribune"), red);
    auto match = makePreset(QStringLiteral("Match"), { camera });
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));
    const auto engine = setup->previewConnections()[0]->cameraEngine();
    ASSERT_TRUE(engine);
    auto* tile = setup->tile(1, 0);
    // The report is made by hand, with two channels, a warning and no picture size. For a size of
    // 0 by 0 the tile falls back to 0.5625, which is 9 / 16: the ratio is height over width.
    setup->cameraEngineSourceReady(*engine, QStringLiteral("Renamed"), 2, QStringLiteral("Too slow"), 0, 0);
    EXPECT_EQ(tile->sourceName->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(tile->videoPreviewView->aspectRatio(), 0.5625);
    EXPECT_EQ(tile->audioChannelIndicators.size(), 2u);
    EXPECT_FALSE(tile->configError->isHidden());
    EXPECT_EQ(tile->configError->toolTip(), QStringLiteral("Too slow"));
    // With a real size the ratio follows it, 480 / 640 = 0.75, and a report without a warning
    // hides the error line again.
    setup->cameraEngineSourceReady(*engine, QStringLiteral("Renamed"), 0, std::nullopt, 640, 480);
    EXPECT_EQ(tile->videoPreviewView->aspectRatio(), 0.75);
    EXPECT_TRUE(tile->configError->isHidden());

    // A failure of the shown source goes to the error line and the tile, until its next frame. Choosing the camera
    // fills its form, whose format restarts the preview: the failure is of the engine running after that restart,
    // once its report (the output's size warning) is in.
    outline->selectItem(camera->uniqueID);
    std::shared_ptr<CameraEngine> restarted;
    ASSERT_TRUE(waitUntil([&] {
        restarted = setup->previewConnections()[0]->cameraEngine();
        return restarted && restarted != engine && setup->tile(1, 0) && !setup->tile(1, 0)->configError->isHidden();
    }));
    // Fetched again because the restart may have given the source another tile.
    tile = setup->tile(1, 0);
    setup->cameraEngineDidFail(*restarted, CameraEngineError::unableToSetupVideo);
    EXPECT_FALSE(setup->outputError->isHidden());
    EXPECT_EQ(setup->outputError->text(), localizedDescription(CameraEngineError::unableToSetupVideo));
    EXPECT_TRUE(tile->isShowingWarning());
    EXPECT_TRUE(waitUntil([&] { return !tile->isShowingWarning(); }));

    // A frame of an engine no tile shows stops that engine.
    auto stray = attach(QStringLiteral("Stray"), bars);
    bool started = false;
    // The stray camera reports to the setup view like any other but is in no preset, so its first
    // frame finds no tile. The engine shown in the preset must go on undisturbed.
    stray->startCameraEngine(setup->engineDelegate(), [&](const std::optional<QString>&) { started = true; });
    ASSERT_TRUE(waitUntil([&] { return started; }));
    ASSERT_TRUE(stray->cameraEngine());
    EXPECT_TRUE(waitUntil([&] { return !stray->cameraEngine()->isSessionRunning(); }));
    EXPECT_TRUE(showsPicture(1, 0));
}

// The microphone stand-in is the monitor of a private null sink into which a -6 dBFS tone plays.
TEST_F(CaptureSetupPreviews, aToneMovesBothMetersOfItsTile)
{
    // Without the audio server there is no tone to measure, so the test is skipped and not failed.
    if (!startPrivateNullAudioSink())
        GTEST_SKIP() << "no pulseaudio program";
    const auto monitor = nullSinkMonitor();
    ASSERT_TRUE(monitor);
    // Listed before the preset is chosen, because the camera names its microphone only by title
    // and the title has to be found among the known devices.
    microphones.push_back(monitor->description());
    auto camera = attach(QStringLiteral("Tribune"), red);
    camera->audioDevice = monitor->localizedName();
    camera->audioChannels = 2;
    auto match = makePreset(QStringLiteral("Match"), { camera });
    choose(match);
    ASSERT_TRUE(setup->tile(1, 0));
    ASSERT_EQ(setup->tile(1, 0)->audioChannelIndicators.size(), 2u);

    QProcess tone;
    ASSERT_TRUE(playToneIntoNullSink(tone));
    // The meter value of an RMS of -9 dB full scale on the preview's scale (80 at full scale).
    const double expected = 80 * std::pow(10.0, -9.03 / 20);
    // Asked for anew at each poll, so a tile or meter rebuilt in the meantime is not read through
    // an old pointer.
    const auto meters = [&] { return setup->tile(1, 0)->audioChannelIndicators; };
    // A sine has an RMS about 3 dB below its peak, so the -6 dB tone reads -9.03 dB. That makes 80
    // * 10^(-9.03 / 20), about 28.3, and both meters pass between roughly 25.3 and 31.3.
    const bool moved = waitUntil([&] {
        const auto both = meters();
        return both.size() == 2 && std::abs(both[0]->value() - expected) < 3
            && std::abs(both[1]->value() - expected) < 3;
    });
    // The result is already kept in moved, so the player can be ended first and does not outlive
    // the test when the check fails.
    tone.kill();
    tone.waitForFinished(10000);
    EXPECT_TRUE(moved) << meters()[0]->value() << " " << meters()[1]->value();
}

// A picture for the documentation, made on request only, under a display:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_captureui
//   --gtest_also_run_disabled_tests --gtest_filter='CaptureSetupPreviews.DISABLED_*'
TEST_F(CaptureSetupPreviews, DISABLED_TwoLiveTilesScreenshot)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    std::vector<std::shared_ptr<CaptureInputDevice>> sources;
    // The pan filter gives each microphone one channel at full level and one weaker, 0.4 on the
    // right and 0.5 on the left, so the meters in the picture stand at different heights.
    for (const char* graph : { "sine=frequency=440:sample_rate=48000,pan=stereo|c0=c0|c1=0.4*c0",
             "sine=frequency=880:sample_rate=48000,pan=stereo|c0=0.5*c0|c1=c0" }) {
        CaptureDeviceDescription description;
        description.mediaType = CaptureMediaType::audio;
        description.inputFormat = QStringLiteral("lavfi");
        description.url = QString::fromLatin1(graph);
        description.name = QStringLiteral("Microphone %1").arg(sources.size() + 1);
        // Built from the graph, which differs between the two, so each microphone has an identity
        // of its own.
        description.uniqueID = QStringLiteral("lavfi:") + description.url;
        description.pacedBySource = false;
        description.formats = { CaptureDeviceFormat { .mediaType = CaptureMediaType::audio,
            .formatName = QStringLiteral("Linear PCM"),
            .channels = 2,
            .sampleRate = 48000 } };
        microphones.push_back(description);
        sources.push_back(std::make_shared<CaptureInputDevice>(description));
    }
    auto tribune = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=1280x720:rate=30"), 1280, 720);
    auto goal = attach(QStringLiteral("Goal"), QStringLiteral("smptehdbars=size=1280x720:rate=30"), 1280, 720);
    tribune->audioDevice = sources[0]->localizedName();
    tribune->audioChannels = 2;
    goal->audioDevice = sources[1]->localizedName();
    goal->audioChannels = 2;
    auto match = makePreset(QStringLiteral("Match"), { tribune, goal });
    window->show();
    choose(match);
    // Waits for both pictures and for the louder channel of each tile, the left one of the first
    // and the right one of the second.
    ASSERT_TRUE(waitUntil([&] {
        return showsPicture(1, 0) && showsPicture(1, 1) && setup->tile(1, 0)->audioChannelIndicators.at(0)->value() > 0
            && setup->tile(1, 1)->audioChannelIndicators.at(1)->value() > 0;
    }));
    spinEventLoop(300);
    // Saving an image does not create folders, so the whole path is made first.
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("capture-setup-previews.png"))));
}
