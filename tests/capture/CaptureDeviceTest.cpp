/*
 * Pins down what a capture device reports about itself when it wraps a local camera, a DeckLink
 * card or a network reader: its frame rate, status text, identity and copy. The devices are built
 * from made-up descriptions and fakes, so the expected values follow from the numbers given here.
 * The later tests leave CaptureDevice aside and check the helpers that turn a format or a pair of
 * rates into texts, scores and lists of choices.
 */
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceFormatInfo.h"
#include "capture/Fps.h"
#include "capture/IPCapture.h"
#include "capture/NetworkCameraConnection.h"
#include "media/CaptureInputDevice.h"
#include "tests/capture/FakeDeckLink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One progressive 1280x720 format with a single rate range; equal bounds describe a fixed rate.
// Tests that need two fields or a second range change the returned copy.
CaptureDeviceFormat videoFormat(double minimumRate, double maximumRate, QString name = QStringLiteral("YUYV 4:2:2"))
{
    CaptureDeviceFormat format;
    format.formatName = std::move(name);
    format.width = 1280;
    format.height = 720;
    format.fieldCount = 1;
    format.frameRateRanges = { { minimumRate, maximumRate } };
    return format;
}

std::shared_ptr<CaptureInputDevice> cameraAt(double minimumRate, double maximumRate)
{
    CaptureDeviceDescription description;
    description.inputFormat = QStringLiteral("video4linux2");
    description.url = QStringLiteral("/dev/video7");
    description.name = QStringLiteral("Pitch camera");
    description.uniqueID = QStringLiteral("usb-0000:00:14.0-3");
    description.formats = { videoFormat(minimumRate, maximumRate) };
    return std::make_shared<CaptureInputDevice>(description);
}

// A reader that claims to run but never delivers anything. By default it has no connection and an
// average rate of 0, which is the state of a stream not yet opened; tests fill in the two fields
// before wrapping it.
struct FakeReader final : IPCapture {
    std::shared_ptr<NetworkCameraConnection> camera;
    double averageRate = 0;
    void setDelegate(std::weak_ptr<IPCaptureDelegate>) override { }
    bool isRunning() const override { return true; }
    std::optional<QString> start() override { return {}; }
    void requestStop() override { }
    void clearLastFrameDate() override { }
    std::shared_ptr<NetworkCameraConnection> connection() const override { return camera; }
    double videoAvgFrameRate() const override { return averageRate; }
};

// The warning sign followed by the variation selector that asks for its emoji form. Both
// characters are part of the expected text, so leaving out the second would break the comparisons.
const QString warning = QString(QChar(0x26A0)) + QChar(0xFE0F);

} // namespace

TEST(CaptureDeviceTest, expectedFrameRateIsRoundedUpAndSnapped)
{
    // The rate is rounded up before the nearest standard rate is chosen. Thus 27.5 becomes 28,
    // which is 2 from 30 and 3 from 25, and gives 30. Likewise 12.5 becomes 13 and gives 15, while
    // 240 comes down to 120.
    const struct {
        double rate;
        double expected;
    } cases[] = { { 29.97, 30 }, { 23.976, 24 }, { 59.94, 60 }, { 12.5, 15 }, { 240, 120 }, { 7.5, 7.5 }, { 27.5, 30 } };
    for (const auto& row : cases) {
        const auto device = CaptureDevice::initWithAVDevice(QStringLiteral("Pitch camera"), cameraAt(row.rate, row.rate));
        EXPECT_EQ(device->frameRate(), row.expected) << row.rate;
    }
    // A tie goes to the smaller standard rate; no standard rates answer 0.
    EXPECT_EQ(CaptureDevice::snappedFrameRate(27.5, { 25, 30 }), 25);
    EXPECT_EQ(CaptureDevice::snappedFrameRate(30, {}), 0);
}

TEST(CaptureDeviceTest, warningTextsByKindAndState)
{
    const auto camera = CaptureDevice::initWithAVDevice(QStringLiteral("Pitch camera"), cameraAt(29.97, 29.97));
    EXPECT_EQ(camera->warningText(), QStringLiteral("29.97 fps"));
    const auto ranged = CaptureDevice::initWithAVDevice(QStringLiteral("Stand"), cameraAt(15, 30));
    EXPECT_EQ(ranged->warningText(), QStringLiteral("15.0 - 30.0 fps"));

    const auto slow = CaptureDevice::initWithAVDevice(QStringLiteral("Stand"), cameraAt(30, 30));
    slow->setReceivedFrameRate(25);
    EXPECT_EQ(slow->warningText(), QStringLiteral("25/30.0 fps (") + warning + QStringLiteral(" inconsistent fps)"));
    // The received rate of 25 is still set, so this also shows that the disconnected text replaces
    // the rate text instead of being added to it.
    slow->isConnected = false;
    EXPECT_EQ(slow->warningText(), QStringLiteral("(") + warning + QStringLiteral(" disconnected)"));

    const auto card = CaptureDevice::initWithDeckLink(QStringLiteral("Mini Recorder"), std::make_shared<FakeDeckLinkInput>());
    // A card is described by its display mode and has no frame rate of its own to offer, hence the
    // empty optional.
    EXPECT_EQ(card->warningText(), QStringLiteral("720p50"));
    EXPECT_EQ(card->frameRate(), std::nullopt);

    auto reader = std::make_shared<FakeReader>();
    reader->averageRate = 25;
    const auto network = CaptureDevice::initWithIPCapture(reader);
    // Network rates keep two decimals even when whole, unlike the 30.0 of a local camera.
    EXPECT_EQ(network->warningText(), QStringLiteral("25.00 fps"));
    network->setReceivedFrameRate(20);
    EXPECT_EQ(network->warningText(), QStringLiteral("20/25.00 fps (") + warning + QStringLiteral(" inconsistent fps)"));
}

TEST(CaptureDeviceTest, identitiesOfEachKind)
{
    // No USB serial is known for the node: the identity is the device's own ID.
    const auto camera = CaptureDevice::initWithAVDevice(QStringLiteral("Pitch camera"), cameraAt(30, 30));
    EXPECT_EQ(camera->uniqueID(), QStringLiteral("usb-0000:00:14.0-3"));
    EXPECT_EQ(camera->usbSpeedState(), true);

    const auto card = CaptureDevice::initWithDeckLink(QStringLiteral("Mini Recorder"), std::make_shared<FakeDeckLinkInput>());
    EXPECT_EQ(card->name, QStringLiteral("Blackmagic Mini Recorder"));
    EXPECT_EQ(card->uniqueID(), QStringLiteral("2-1751"));
    EXPECT_EQ(card->usbSpeedState(), std::nullopt);

    auto reader = std::make_shared<FakeReader>();
    const auto unconnected = CaptureDevice::initWithIPCapture(reader);
    EXPECT_EQ(unconnected->uniqueID(), QString());
    EXPECT_EQ(unconnected->frameRate(), std::nullopt);

    auto connectedReader = std::make_shared<FakeReader>();
    // The two rates differ on purpose: 12.5 from the connection is rounded and snapped to 15,
    // while the reader's 50 would have stayed 50, so the result tells which source was used.
    connectedReader->camera = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Tribune"), QStringLiteral("srt://127.0.0.1:9000"), 12.5);
    connectedReader->averageRate = 50;
    const auto network = CaptureDevice::initWithIPCapture(connectedReader);
    EXPECT_EQ(network->uniqueID(), connectedReader->camera->uniqueID);
    EXPECT_EQ(network->frameRate(), 15); // the connection's own rate before the stream's
}

TEST(CaptureDeviceTest, copiesKeepTheDeviceAndDeckLinkMode)
{
    const auto card = CaptureDevice::initWithDeckLink(QStringLiteral("Mini Recorder"), std::make_shared<FakeDeckLinkInput>());
    // The mode and the connection state are both moved off their initial values, to tell what a
    // copy carries over from what it resets: the mode is kept, but the copy starts connected. The
    // name must also not gain a second "Blackmagic" prefix.
    card->displayModeName = QStringLiteral("1080p25");
    card->isConnected = false;
    const auto copied = card->copy();
    EXPECT_NE(copied, card);
    EXPECT_EQ(copied->name, QStringLiteral("Blackmagic Mini Recorder"));
    EXPECT_EQ(copied->displayModeName, QStringLiteral("1080p25"));
    EXPECT_EQ(copied->deviceDeckLink, card->deviceDeckLink);
    EXPECT_TRUE(copied->isConnected);

    const auto network = CaptureDevice::initWithIPCapture(std::make_shared<FakeReader>());
    // A network device answers with itself, so changes made through the copy also reach the
    // original.
    EXPECT_EQ(network->copy(), network);
}

TEST(CaptureDeviceTest, frameRateTexts)
{
    // Bounds may come in either order, so 30 and 15 read as a rising range. Bounds that nearly
    // agree, such as 29.999 and 30.001, collapse into one rate. A second decimal appears where it
    // is needed, as in 29.97.
    const struct {
        float minimum, maximum;
        const char* text;
    } cases[] = { { 25, 25, "25.0 fps" }, { 29.97f, 29.97f, "29.97 fps" }, { 30, 15, "15.0 - 30.0 fps" },
        { 29.999f, 30.001f, "30.0 fps" }, { 7.5f, 7.5f, "7.5 fps" } };
    for (const auto& row : cases)
        EXPECT_EQ(Fps({ row.minimum, row.maximum }).text(), QString::fromLatin1(row.text)) << row.text;
}

TEST(CaptureDeviceTest, formatDimensionsAndScores)
{
    const auto yuyv = CaptureDeviceFormatInfo::videoDimension(videoFormat(30, 30, QStringLiteral("8-bit YUYV 4:2:2")));
    EXPECT_EQ(yuyv, (VideoDimension { 1280, 720, 8, true, 4, 2, 2 }));
    // The pixel count outweighs the rest: 921600 of the total 921754, so the other properties
    // mostly decide between formats of equal size.
    EXPECT_EQ(yuyv->score(), 1280 * 720 + 8 + 40 + 4 + 2 + 100);

    // Without a name the depth is unknown and stays 0, but 4:2:2 sampling is assumed.
    const auto unnamed = CaptureDeviceFormatInfo::videoDimension(videoFormat(30, 30, QString()));
    EXPECT_EQ(unnamed, (VideoDimension { 1280, 720, 0, true, 4, 2, 2 }));

    // Naming two depths and two samplings is ambiguous, so neither is picked and the numbers fall
    // to 0. This differs from the unnamed case, where 4:2:2 is assumed.
    auto twoDepths = videoFormat(30, 30, QStringLiteral("10-bit or 8-bit 4:2:0 4:2:2"));
    twoDepths.fieldCount = 2;
    EXPECT_EQ(CaptureDeviceFormatInfo::videoDimension(twoDepths), (VideoDimension { 1280, 720, 0, false, 0, 0, 0 }));

    CaptureDeviceFormat audio;
    audio.mediaType = CaptureMediaType::audio;
    EXPECT_EQ(CaptureDeviceFormatInfo::videoDimension(audio), std::nullopt);
    EXPECT_EQ(score(std::nullopt), 0);

    EXPECT_EQ(CaptureDeviceFormatInfo::localizedName(videoFormat(30, 30, QStringLiteral("Motion-JPEG"))),
        QStringLiteral("Motion-JPEG, 1280x720"));
    auto coded = videoFormat(30, 30, QString());
    coded.pixelFormat = 0x47504A4D; // "MJPG", first letter in the lowest byte
    EXPECT_EQ(CaptureDeviceFormatInfo::localizedName(coded), QStringLiteral("MJPG, 1280x720"));
}

TEST(CaptureDeviceTest, audioChannelChoices)
{
    // The choices are the fixed steps 1, 2, 4, 6 and 8 that do not exceed the device's count: 3
    // channels offer 1 and 2, and 12 channels stop at 8.
    const struct {
        int channels;
        std::vector<int> options;
        QStringList texts;
    } cases[] = {
        { 12, { 1, 2, 4, 6, 8 }, { "1 channel", "2 channels", "4 channels", "6 channels", "8 channels" } },
        { 8, { 1, 2, 4, 6, 8 }, { "1 channel", "2 channels", "4 channels", "6 channels", "8 channels" } },
        { 3, { 1, 2 }, { "1 channel", "2 channels" } },
        { 1, { 1 }, { "1 channel" } },
        { 0, {}, {} },
    };
    for (const auto& row : cases) {
        CaptureDeviceFormat format;
        format.mediaType = CaptureMediaType::audio;
        format.channels = row.channels;
        EXPECT_EQ(CaptureDeviceFormatInfo::audioChannelOptions(format), row.options) << row.channels;
        EXPECT_EQ(CaptureDeviceFormatInfo::audioChannelsDescription(format), row.texts) << row.channels;
    }
    EXPECT_EQ(CaptureDeviceFormatInfo::audioChannelCount(videoFormat(30, 30)), 0u);
}

TEST(CaptureDeviceTest, supportedFrameRatesInHundredths)
{
    // Sorting a copy makes the comparison independent of the order returned. Duplicates survive
    // sorting, so an equal list also proves that none were present.
    auto sorted = [](std::vector<int> rates) {
        std::sort(rates.begin(), rates.end());
        return rates;
    };
    EXPECT_EQ(sorted(CaptureDeviceFormatInfo::supportedFrameRates(videoFormat(1, 60))),
        (std::vector<int> { 100, 2400, 2500, 2997, 3000, 5000, 5994, 6000 }));
    EXPECT_EQ(CaptureDeviceFormatInfo::supportedFrameRates(videoFormat(25, 25)), (std::vector<int> { 2500 }));

    // The range 1 to 30 lies inside 1 to 60, so the shared rates such as 2500 must still come out
    // once.
    auto both = videoFormat(1, 30);
    both.frameRateRanges.push_back({ 1, 60 });
    const auto rates = CaptureDeviceFormatInfo::supportedFrameRates(both);
    EXPECT_EQ(sorted(rates), (std::vector<int> { 100, 2400, 2500, 2997, 3000, 5000, 5994, 6000 }));
}
