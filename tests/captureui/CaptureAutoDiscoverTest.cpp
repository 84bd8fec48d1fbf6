#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "tests/capture/FakeDeckLink.h"
#include "tests/captureui/CaptureSetupFixture.h"
#include "widgets/SkinnedAlert.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr const char* discoverBlack = "color=c=black:s=320x180:r=30";

// The format search over the capture setup, with the alerts answered by `answers` in turn (the last one again
// when they run out) and recorded.
class CaptureAutoDiscover : public CaptureSetupFixture {
protected:
    QStringList alerts;
    std::vector<int> answers { 0 };
    bool hadPicture = false;
    QString screenshot;

    // The machine's DeckLink inputs, none until a test plugs one in.
    std::shared_ptr<FakeDeckLinkBrowser> browser = std::make_shared<FakeDeckLinkBrowser>();

    void SetUp() override
    {
        DeckLinkDeviceBrowser::setFactory([browser = browser] { return browser; });
        CaptureSetupFixture::SetUp();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            hadPicture = hadPicture || alert.accessoryView() != nullptr;
            if (!screenshot.isEmpty() && alert.accessoryView())
                alert.grab().save(screenshot);
            const int index = answers[std::min(size_t(alerts.size() - 1), answers.size() - 1)];
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        CaptureSetupFixture::TearDown();
        DeckLinkDeviceBrowser::setFactory({});
    }

    static CaptureDeviceFormat discoverFormat(int width, int height, const char* graph)
    {
        CaptureDeviceFormat format;
        format.formatName = QStringLiteral("YUYV");
        format.width = width;
        format.height = height;
        format.fieldCount = 1;
        format.frameRateRanges = { { 30, 30 } };
        format.filterGraph = QString::fromLatin1(graph);
        return format;
    }

    // A converter with three modes that shows a picture only in the smallest: two black ones tried first.
    std::shared_ptr<HardwareCameraConnection> attachConverter()
    {
        auto description = CaptureDeviceDiscovery::filterGraphCamera(
            QStringLiteral("Converter"), QString::fromLatin1(discoverBlack), 320, 180, 30);
        description.formats = { discoverFormat(1280, 720, discoverBlack), discoverFormat(1920, 1080, discoverBlack),
            discoverFormat(640, 480, "testsrc2=s=320x240:r=30") };
        cameras.push_back(description);
        outline->listHardware();
        outline->reloadDataSet();
        for (const auto& connection : outline->defaultPreset->cameraConnections)
            if (connection->uniqueID == description.uniqueID)
                return std::dynamic_pointer_cast<HardwareCameraConnection>(connection);
        return nullptr;
    }

    void showAndSearch(const std::shared_ptr<HardwareCameraConnection>& connection)
    {
        ASSERT_TRUE(connection);
        outline->selectItem(connection->uniqueID);
        ASSERT_TRUE(waitUntil([&] { return setup->currentConnection.lock() == connection; }));
        ASSERT_TRUE(setup->autoDiscoverButton->isVisibleTo(setup));
        setup->autoDiscoverButton->click();
    }
    bool searchEnded(int ms) { return waitUntil([&] { return !setup->isDiscovering; }, ms); }
};

const QString testPatternFormat = QStringLiteral("YUYV, 640x480");
const QString noSignal = QStringLiteral(
    "Unable to find a video signal! Make sure your camera is connected correctly and restart the application!");

} // namespace

// The two black modes are passed over; the one with a picture is offered once, with the picture, and "Yes" makes
// it the source's format in the form and the connection.
TEST_F(CaptureAutoDiscover, offersTheFormatThatShowsAPictureAndKeepsIt)
{
    auto converter = attachConverter();
    showAndSearch(converter);
    EXPECT_TRUE(setup->isDiscovering);
    EXPECT_TRUE(setup->autoDiscoverView->isVisibleTo(setup));
    EXPECT_EQ(setup->autoDiscoverProgress->maximum(), 3);
    ASSERT_TRUE(searchEnded(scaledMs(60000)));
    ASSERT_EQ(alerts.size(), 1) << alerts.join('|').toStdString();
    EXPECT_EQ(alerts.front(), QStringLiteral("We detected video in the format ") + testPatternFormat
            + QStringLiteral(" at 30.0 fps, do you want to use this video setting?"));
    EXPECT_TRUE(hadPicture);
    EXPECT_EQ(setup->hardwareView->videoFormat->currentText(), testPatternFormat);
    EXPECT_EQ(setup->hardwareView->videoFramerate->currentData().toInt(), 3000);
    EXPECT_EQ(converter->videoFormat, testPatternFormat);
    EXPECT_EQ(CaptureDeviceSelectionMainViewController::frameRateTag(converter->videoFrameRate), 3000);
    EXPECT_FALSE(setup->autoDiscoverView->isVisibleTo(setup));
}

// Searching on past the last candidate ends with the no-signal warning.
TEST_F(CaptureAutoDiscover, noToTheLastCandidateEndsWithoutASignal)
{
    answers = { 1, 0 };
    showAndSearch(attachConverter());
    ASSERT_TRUE(searchEnded(scaledMs(60000)));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_TRUE(alerts.front().startsWith(QStringLiteral("We detected video in the format ")));
    EXPECT_EQ(alerts.back(), noSignal);
}

// A device of one format has nothing to search; a cancel during the wait asks nothing.
TEST_F(CaptureAutoDiscover, oneFormatIsRefusedAndACancelAsksNothing)
{
    showAndSearch(attach(QStringLiteral("Webcam"), QStringLiteral("testsrc2=s=320x240:r=30")));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), QStringLiteral("There is only 1 format available for this device. Please check your "
                                             "connection instead of trying auto discover."));
    EXPECT_FALSE(setup->isDiscovering);

    showAndSearch(attachConverter());
    ASSERT_TRUE(setup->isDiscovering);
    spinEventLoop(300);
    setup->cancelAutoDiscoverButton->click();
    EXPECT_FALSE(setup->isDiscovering);
    spinEventLoop(scaledMs(5000));
    EXPECT_EQ(alerts.size(), 1);
}

// A DeckLink input's modes are tried by lines, then field dominance; a card without a picture ends in the
// no-signal warning.
TEST_F(CaptureAutoDiscover, deckLinkModesAreTriedInTheirOrder)
{
    auto card = std::make_shared<FakeDeckLinkInput>();
    card->settings = { { QStringLiteral("720p50"), 0x68703530, 1280, 720, 0x70726f67 },
        { QStringLiteral("1080i50"), 0x48693530, 1920, 1080, 0x75707072 },
        { QStringLiteral("1080p25"), 0x48703235, 1920, 1080, 0x70726f67 } };
    browser->inputs = { card };
    outline->listHardware();
    outline->reloadDataSet();
    std::shared_ptr<HardwareCameraConnection> connection;
    for (const auto& listed : outline->defaultPreset->cameraConnections) {
        const auto device = listed->captureDevice();
        if (device && device->deviceDeckLink == card)
            connection = std::dynamic_pointer_cast<HardwareCameraConnection>(listed);
    }
    setup->autoDiscoverSignalWaitMs = 200;
    showAndSearch(connection);
    ASSERT_TRUE(setup->isDiscovering);
    ASSERT_TRUE(searchEnded(scaledMs(60000)));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), noSignal);
    std::vector<std::uint32_t> tried;
    for (std::uint32_t mode : card->enabledModes)
        if (tried.empty() || tried.back() != mode)
            tried.push_back(mode);
    // After the preview's own start in the mode shown first.
    ASSERT_GE(tried.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(tried.end() - 3, tried.end()),
        (std::vector<std::uint32_t> { 0x48703235, 0x48693530, 0x68703530 }));
}

// The question with its picture, for the documentation, on request only:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_captureui
//   --gtest_also_run_disabled_tests --gtest_filter='CaptureAutoDiscover.DISABLED_*'
TEST_F(CaptureAutoDiscover, DISABLED_TheQuestionWithItsPicture)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    screenshot = QDir(folder).filePath(QStringLiteral("capture-auto-discover.png"));
    showAndSearch(attachConverter());
    ASSERT_TRUE(searchEnded(scaledMs(60000)));
    EXPECT_TRUE(QFileInfo::exists(screenshot));
}
