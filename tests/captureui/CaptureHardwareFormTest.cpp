#include "capture/HardwareCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "media/MediaTime.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QLineEdit>

namespace {

using CaptureHardwareForm = CaptureSetupFixture;

QStringList menuTitles(const QComboBox* menu)
{
    QStringList result;
    for (int index = 0; index < menu->count(); ++index)
        result.append(menu->itemText(index));
    return result;
}

} // namespace

TEST(CaptureHardwareFormChoices, videoFormatFallsBackOnTheOutputSizesThenTheLastInNaturalOrder)
{
    struct Case {
        const char* what;
        std::optional<QString> wanted;
        QStringList offered;
        QString chosen;
    };
    const std::vector<Case> cases = {
        { "the stored format", QStringLiteral("MJPG, 1280x720"),
            { "YUYV, 640x480", "MJPG, 1280x720", "MJPG, 1920x1080" }, "MJPG, 1280x720" },
        // The output presets are tried from the last (4096x2160) to the first: 1920x1080 comes before 1280x720.
        { "a vanished format", QStringLiteral("Gone, 800x600"), { "MJPG, 1280x720", "MJPG, 1920x1080", "YUYV, 640x480" },
            "MJPG, 1920x1080" },
        { "no preset size", std::nullopt, { "Mode 9", "Mode 10", "Mode 2" }, "Mode 10" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CaptureDeviceSelectionHardwareView form;
        form.preferedVideoFormat = test.wanted;
        for (const QString& title : test.offered)
            form.videoInfo[title] = { 2500, 3000 };
        form.setVideoFormats(test.offered);
        EXPECT_EQ(form.videoFormat->currentText(), test.chosen);
        // No stored rate: the highest.
        EXPECT_EQ(form.videoFramerate->currentData().toInt(), 3000);
    }
    CaptureDeviceSelectionHardwareView form;
    form.preferedVideoFrameRate = 2500;
    form.videoInfo[QStringLiteral("MJPG, 1280x720")] = { 3000, 2500, 6000 };
    form.setVideoFormats({ QStringLiteral("MJPG, 1280x720") });
    EXPECT_EQ(form.videoFramerate->currentData().toInt(), 2500);
    EXPECT_EQ(menuTitles(form.videoFramerate), (QStringList { "25.0 fps", "30.0 fps", "60.0 fps" }));
}

TEST(CaptureHardwareFormChoices, soundDeviceByNameOrPartnerAndTheChannelChoice)
{
    struct Case {
        const char* what;
        QString originalName;
        std::optional<QString> wanted;
        QString chosen;
    };
    const std::vector<Case> cases = {
        { "the stored device, by the name in its key", "Cam", QStringLiteral("Desk mic : SER7"), "Desk mic" },
        { "a name containing the camera's", "Cam", std::nullopt, "Cam Audio" },
        { "the UT partner", "UT-VID 2", std::nullopt, "UT-AUD 2" },
        { "a DeckLink input", "Blackmagic", std::nullopt, "Blackmagic Audio" },
        { "nothing fits", "Webcam", std::nullopt, "No audio" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CaptureDeviceSelectionHardwareView form;
        form.originalName = test.originalName;
        form.preferedAudioDevice = test.wanted;
        form.audioInfo = {
            { "Blackmagic Audio", { { "Blackmagic Audio", { 2, 8 } } } },
            { "Cam Audio", { { "PCM, Stereo", { 1, 2 } } } },
            { "Desk mic", { { "PCM, Mono", { 1 } } } },
            { "UT-AUD 2", { { "PCM, Stereo", { 1, 2 } } } },
        };
        QStringList keys;
        for (const auto& entry : form.audioInfo)
            keys.append(entry.first);
        form.setAudioDevices(keys);
        EXPECT_EQ(form.audioDevice->currentText(), test.chosen);
        EXPECT_EQ(form.audioDevice->itemData(0).toInt(), CaptureDeviceSelectionHardwareView::noAudioTag);
        if (test.chosen == QLatin1String("Desk mic")) {
            // A mono format offers one channel only.
            EXPECT_EQ(menuTitles(form.audioChannels), QStringList { "1 channel" });
            EXPECT_EQ(form.audioChannels->currentData().toInt(), 1);
        } else if (test.chosen != QLatin1String("No audio")) {
            EXPECT_EQ(form.audioChannels->currentData().toInt(), 2);
        } else {
            EXPECT_EQ(form.audioFormat->count(), 0);
        }
    }
}

TEST(CaptureHardwareFormChoices, frameRateTagOfAStoredDuration)
{
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(MediaTime(10000, 2500 * 100)), 2500);
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(MediaTime(10000, 2997 * 100)), 2997);
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(MediaTime(0, 600)), std::nullopt);
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(MediaTime::invalid()), std::nullopt);
    // Too short to divide into hundredths.
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(MediaTime(50, 3000)), std::nullopt);
}

TEST_F(CaptureHardwareForm, showingACameraFillsTheFormAndEveryChangeReachesItsConnection)
{
    microphones = { microphone(QStringLiteral("USB Mic"), QStringLiteral("pulse:one"), 2),
        microphone(QStringLiteral("USB Mic"), QStringLiteral("pulse:two"), 2),
        microphone(QStringLiteral("Solo"), QStringLiteral("pulse:solo"), 1) };
    auto camera = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=30"));
    ASSERT_TRUE(camera);
    outline->selectItem(camera->uniqueID);
    auto* form = setup->hardwareView;
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::sourceTab);
    EXPECT_EQ(setup->connectionTypeTabView->currentIndex(), 0);
    EXPECT_EQ(form->name->text(), QStringLiteral("Tribune"));
    ASSERT_EQ(form->videoFormat->count(), 1);
    EXPECT_EQ(form->videoFramerate->currentData().toInt(), 3000);
    // Two microphones of one name are told apart by their IDs.
    EXPECT_EQ(menuTitles(form->audioDevice),
        (QStringList { "No audio", "Solo", "USB Mic : pulse:one", "USB Mic : pulse:two" }));
    // The form's choices were handed to the connection, and the default preset stored them.
    EXPECT_EQ(camera->videoFormat, form->videoFormat->currentText());
    EXPECT_EQ(camera->videoFrameRate, MediaTime(10000, 3000 * 100));
    EXPECT_TRUE(waitUntil([&] { return showsPicture(1, 0); }));

    form->audioDevice->setCurrentIndex(form->audioDevice->findText(QStringLiteral("Solo")));
    emit form->audioDevice->activated(form->audioDevice->currentIndex());
    EXPECT_EQ(camera->audioDevice, QStringLiteral("Solo"));
    EXPECT_EQ(camera->audioChannels, 1);
    database->save();
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    bool stored = false;
    for (const auto& preset : CapturePresetSources::all()) {
        if (!preset->record.isDefault)
            continue;
        for (const auto& connection : preset->cameraConnections) {
            const auto hardware = std::dynamic_pointer_cast<HardwareCameraConnection>(connection);
            stored = stored || (hardware && hardware->uniqueID == camera->uniqueID && hardware->audioDevice == QStringLiteral("Solo"));
        }
    }
    EXPECT_TRUE(stored);
}

TEST_F(CaptureHardwareForm, noSourceEmptiesTheFormAndTakesTheOutputSettings)
{
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputFormat),
        QStringLiteral("HD 1080 - 1920x1080"));
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputCodec), QStringLiteral("H.265/HEVC"));
    setup->showHardwareConnection(nullptr);
    EXPECT_EQ(setup->outputFormat->currentText(), QStringLiteral("HD 1080 - 1920x1080"));
    EXPECT_EQ(setup->outputCodec->currentText(), QStringLiteral("H.265/HEVC"));
    EXPECT_TRUE(setup->hardwareView->name->text().isEmpty());
    EXPECT_TRUE(setup->hardwareView->serialNumber->text().isEmpty());
    EXPECT_EQ(setup->hardwareView->videoFormat->count(), 0);
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputFormat));
    Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputCodec));

    // A form without a source sends nothing anywhere.
    auto camera = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=30"));
    const auto before = camera->videoFormat;
    setup->hardwareView->updateDelegate = camera.get();
    setup->hardwareView->name->setText(QStringLiteral("Renamed"));
    setup->hardwareView->save();
    EXPECT_EQ(camera->name, QStringLiteral("Tribune"));
    EXPECT_EQ(camera->videoFormat, before);
}
