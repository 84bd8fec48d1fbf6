#include "capture/HardwareCameraConnection.h"
#include "capture/AVCaptureDeviceFormatWithFrameRate.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceSelection.h"
#include "capture/CaptureSetupChecks.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/MediaTimeDictionary.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/capture/FakeDeckLink.h"
#include "tests/capture/HandmadeArchive.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A lavfi test pattern listed as a camera with the given formats and frame-rate ranges.
std::shared_ptr<CaptureDevice> standIn(std::vector<CaptureDeviceFormat> formats, QString url = QStringLiteral("lavfi"))
{
    CaptureDeviceDescription description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=30"), 320, 240, 30);
    // An empty list keeps the format that filterGraphCamera made itself, 320 × 240 at 30 frames
    // per second.
    if (!formats.empty())
        description.formats = std::move(formats);
    if (url != QLatin1String("lavfi")) {
        // A V4L2 node that cannot be opened: the device refuses configuration.
        description.inputFormat = QStringLiteral("video4linux2");
        description.url = url;
    }
    // The description is complete by now; changes to the local copy after this point are not part
    // of what the tests rely on.
    return CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
}

// Without explicit ranges the format offers a single fixed rate of 30 frames per second.
CaptureDeviceFormat videoFormat(int width, int height, std::vector<CaptureFrameRateRange> ranges = { { 30, 30 } })
{
    return CaptureDeviceFormat { .formatName = QStringLiteral("YUYV 4:2:2"),
        .width = width,
        .height = height,
        .frameRateRanges = std::move(ranges),
        .fieldCount = 1 };
}

// The shape of the unique ID matters to the lookup tests: in "Engine:Maker:Model:SER1:1" the part
// SER1 serves as serial number, while an ID such as "pulse-b" has no such parts and is used whole.
std::shared_ptr<CaptureInputDevice> microphone(const char* name, const char* uniqueID)
{
    CaptureDeviceDescription description;
    description.mediaType = CaptureMediaType::audio;
    description.inputFormat = QStringLiteral("lavfi");
    description.url = QStringLiteral("sine=frequency=440:sample_rate=48000");
    description.name = QString::fromLatin1(name);
    description.uniqueID = QString::fromLatin1(uniqueID);
    description.formats = { CaptureDeviceFormat { .mediaType = CaptureMediaType::audio,
        .formatName = QStringLiteral("Linear PCM"),
        .channels = 2,
        .sampleRate = 48000 } };
    return std::make_shared<CaptureInputDevice>(description);
}

// Frames and connection reports of the preview.
struct PreviewDelegate final : CameraEngineDelegate {
    // Guards the frame count and the reports, which the callbacks write while the test polls them.
    std::mutex mutex;
    int frames = 0;
    struct Report {
        // Kept for comparing addresses and never dereferenced, so it does no harm if the engine is
        // gone by the time the report is read.
        CameraEngine* engine;
        QString name;
        std::optional<QString> message;
        double width;
        double height;
    };
    std::vector<Report> reports;

    void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) override
    {
        std::lock_guard lock(mutex);
        ++frames;
    }
    void cameraEngineConnection(CameraEngine& engine, const QString& name, int, const std::optional<QString>& message,
        double width, double height) override
    {
        std::lock_guard lock(mutex);
        reports.push_back({ &engine, name, message, width, height });
    }
    // Takes the lock for a single read, so a caller that already holds the mutex must not call
    // this: std::mutex is not recursive.
    int frameCount()
    {
        std::lock_guard lock(mutex);
        return frames;
    }
    std::size_t reportCount()
    {
        std::lock_guard lock(mutex);
        return reports.size();
    }
};

// Starts the preview and waits for its completion; the error it reported.
std::optional<QString> startAndWait(
    HardwareCameraConnection& connection, std::shared_ptr<CameraEngineDelegate> delegate)
{
    // The completion has to run exactly once. The first wait ends at the first call, and the short
    // spin after it gives a second, unwanted call time to show up in the count.
    int calls = 0;
    std::optional<QString> reported;
    connection.startCameraEngine(std::move(delegate), [&](const std::optional<QString>& error) {
        ++calls;
        reported = error;
    });
    EXPECT_TRUE(waitUntil([&] { return calls > 0; }));
    spinEventLoop(20);
    EXPECT_EQ(calls, 1);
    // An empty result means that the completion carried no error. A start without a device also
    // ends this way and leaves its message in the connection's own error field.
    return reported;
}

const QString uniqueID = QStringLiteral("lavfi:testsrc2=size=320x240:rate=30");

} // namespace

TEST(HardwareCameraConnectionTest, applyingTheFormChangesOnlyWhatDiffers)
{
    auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
    ASSERT_EQ(connection->uniqueID, uniqueID);
    // The tag is the frame rate times 100, so 2500 stands for 25 frames per second and 2997 for
    // 29.97.
    const auto apply = [&](int tag, const char* audio = "Mic : 1") {
        connection->applyFormat(uniqueID, QStringLiteral("Main"), QStringLiteral("YUYV 4:2:2, 320x240"), tag,
            QString::fromLatin1(audio), QStringLiteral("Linear PCM"), 2);
    };
    apply(2500);
    // The duration is stored as 10000 over the tag times 100: 2500 gives 10000/250000, which is
    // 1/25 second.
    EXPECT_EQ(connection->videoFrameRate.value(), 10000);
    EXPECT_EQ(connection->videoFrameRate.timescale(), 250000);
    EXPECT_EQ(connection->name, QStringLiteral("Main"));
    EXPECT_EQ(connection->audioChannels, 2);

    // No rate chosen, or one whose time scale does not fit: the duration stays.
    for (int tag : { 0, -1, 2147483647 / 100 + 1 }) {
        // The last tag is 21474837; times 100 it is 2147483700, just over the 32-bit limit of
        // 2147483647. The expected 1/25 is the earlier 10000/250000, as the comparison goes by
        // time and not by the stored pair.
        apply(tag);
        EXPECT_EQ(connection->videoFrameRate, MediaTime(1, 25)) << tag;
    }
    apply(2997);
    EXPECT_EQ(connection->videoFrameRate, MediaTime(10000, 299700));
    // The stored "name : id" contains the form's bare name: nothing differs.
    connection->audioDevice = QStringLiteral("Mic : 1 : SERIAL");
    // Replacing the text here would lose the serial part, by which a renamed microphone is found
    // again.
    apply(2997);
    EXPECT_EQ(connection->audioDevice, QStringLiteral("Mic : 1 : SERIAL"));
    // The ID belongs to another device, so the whole form is dropped, including the name and rate
    // that do differ.
    connection->applyFormat(
        QStringLiteral("another"), QStringLiteral("Other"), QString(), 5000, QString(), QString(), 0);
    EXPECT_EQ(connection->name, QStringLiteral("Main"));
}

TEST(HardwareCameraConnectionTest, archiveKeepsTheChoicesAndRefusesAConnectionWithoutIdentity)
{
    HardwareCameraConnection::registerKeyedClass();
    // The connection's archived class name is added to the plain JSON classes, because the archive
    // holds the connection itself as well as simple values.
    const QSet<QString> allowed = KeyedUnarchiver::jsonClasses()
        << QString::fromLatin1(HardwareCameraConnection::archivedClassName);
    auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
    // The product ID is left unset on purpose, so the copy shows that a stored number and an
    // absent one both survive the round trip.
    connection->vendorID = 0x046d;
    connection->applyFormat(uniqueID, QStringLiteral("Tribune"), QStringLiteral("YUYV"), 5000,
        QStringLiteral("Mic : 7"), QStringLiteral("PCM"), 2);
    connection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("HD 1080")));
    connection->setSelectedOutputCodec(OutputCodecs::find(QStringLiteral("H.265/HEVC")));
    auto read = KeyedUnarchiver::unarchivedObjectOfClass<HardwareCameraConnection>(
        KeyedArchiver::archivedData(connection).value(), allowed);
    ASSERT_TRUE(read.hasValue()) << read.error().localizedDescription().toStdString();
    const auto& copy = *read;
    EXPECT_EQ(copy->uniqueID, uniqueID);
    EXPECT_EQ(copy->vendorID, 0x046d);
    EXPECT_EQ(copy->productID, std::nullopt);
    EXPECT_EQ(copy->name, QStringLiteral("Tribune"));
    EXPECT_EQ(copy->videoFormat, QStringLiteral("YUYV"));
    // Tag 5000 is 50 frames per second and comes back as 1/50 second.
    EXPECT_EQ(copy->videoFrameRate, MediaTime(1, 50));
    EXPECT_EQ(copy->audioDevice, QStringLiteral("Mic : 7"));
    EXPECT_EQ(copy->audioChannels, 2);
    EXPECT_EQ(copy->selectedOutputFormat()->name, QStringLiteral("HD 1080"));
    EXPECT_EQ(copy->selectedOutputCodec()->name, QStringLiteral("H.265/HEVC"));
    // The device is not part of the archive, so a connection that was just read has none.
    EXPECT_EQ(copy->captureDevice(), nullptr);

    // Written by hand: the keys an older or damaged archive may hold.
    auto handmade = std::make_shared<HandmadeArchive>(HardwareCameraConnection::archivedClassName,
        QVariantMap { { QStringLiteral("uniqueID"), QStringLiteral("cam") },
            { QStringLiteral("vendorID"), qint64(70000) },
            { QStringLiteral("selectedOutputCodec"), QStringLiteral("VP9") } });
    // Damaged or missing values do not fail the read but fall back one by one. The vendor ID 70000
    // does not fit the 16 bits of a USB ID and becomes empty, "VP9" gives way to H.264/AVC, and
    // the absent name, output format and duration become "Unknown", "HD 720" and zero.
    auto fallback = KeyedUnarchiver::unarchivedObjectOfClass<HardwareCameraConnection>(
        KeyedArchiver::archivedData(handmade).value(), allowed);
    ASSERT_TRUE(fallback.hasValue());
    EXPECT_EQ((*fallback)->name, QStringLiteral("Unknown"));
    EXPECT_EQ((*fallback)->vendorID, std::nullopt);
    EXPECT_EQ((*fallback)->selectedOutputFormat()->name, QStringLiteral("HD 720"));
    EXPECT_EQ((*fallback)->selectedOutputCodec()->name, QStringLiteral("H.264/AVC"));
    EXPECT_EQ((*fallback)->videoFrameRate, MediaTime::zero());

    // The unique ID is the exception to the fallbacks: without it the read fails, since the
    // connection could not be tied to a device.
    handmade->values.remove(QStringLiteral("uniqueID"));
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<HardwareCameraConnection>(
        KeyedArchiver::archivedData(handmade).value(), allowed)
                     .hasValue());
    // An indefinite time must survive the dictionary form as well and not turn into an ordinary
    // number.
    EXPECT_EQ(mediaTimeFromDictionary(mediaTimeDictionary(MediaTime::indefinite())), MediaTime::indefinite());
}

TEST(HardwareCameraConnectionTest, warningsComeInTheirOrder)
{
    // Returns an empty string when there is no warning, so that the checks below can compare text
    // without testing an optional.
    const auto hd = [](int width, int height, const char* output) {
        auto connection = HardwareCameraConnection::initWithDevice(standIn({ videoFormat(width, height) }));
        connection->setSelectedOutputFormat(OutputFormats::find(QString::fromLatin1(output)));
        return connection->connectionWarning().value_or(QString());
    };
    // The text depends on what differs. 1280 × 720 under "HD 1080" has the same ratio and gets the
    // size message, "2K" differs in both, and "HD 720" matches and stays silent.
    EXPECT_TRUE(hd(1280, 720, "HD 1080").startsWith(QStringLiteral("The input and output size do not match.")));
    EXPECT_TRUE(hd(1280, 720, "2K").startsWith(QStringLiteral("The input and output size and ratio do not match.")));
    EXPECT_TRUE(hd(1920, 1080, "PAL").startsWith(QStringLiteral("The input and output ratio's do not match.")));
    EXPECT_EQ(hd(1280, 720, "HD 720"), QString());

    auto connection = HardwareCameraConnection::initWithDevice(standIn({ videoFormat(1280, 720) }));
    CaptureDeviceSelection::setAudioDevices({ microphone("Mic", "Engine:Maker:Model:SER1:1") });
    connection->audioDevice = QStringLiteral("Mic : SER1");
    EXPECT_EQ(connection->connectionWarning(), std::nullopt);
    // The name "Mic" still matches, but the serial number does not, and that is enough to call the
    // device unavailable.
    connection->audioDevice = QStringLiteral("Mic : SER2");
    EXPECT_TRUE(connection->connectionWarning()->startsWith(QStringLiteral("The audio device is not available.")));
    // The microphone is still missing here, yet the size warning is returned: it ranks above the
    // audio one.
    connection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("UHD")));
    EXPECT_TRUE(connection->connectionWarning()->startsWith(QStringLiteral("The input and output size")));
    // A stored error outranks both the size and the audio warning, which would still apply at this
    // point.
    connection->error = QStringLiteral("The video device was lost.");
    EXPECT_EQ(connection->connectionWarning(), connection->error);
    CaptureDeviceSelection::setAudioDevices({});

    // No input size known: no size warning; a network camera gets no audio step.
    auto detached = HardwareCameraConnection::initWithDevice(standIn({}));
    // Without a device inputSize answers 1920 × 1080 as a fallback. The warning must not be based
    // on that figure, or "4K" would be reported as a mismatch with an input nobody knows.
    detached->setCaptureDevice(nullptr);
    detached->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("4K")));
    EXPECT_EQ(detached->connectionWarning(), std::nullopt);
    EXPECT_EQ(detached->inputSize(), QSizeF(1920, 1080));
    auto network = std::make_shared<NetworkCameraConnection>(QStringLiteral("Goal"), QStringLiteral("srt://x"), 25.0);
    EXPECT_EQ(network->connectionWarning(), std::nullopt);
}

TEST(HardwareCameraConnectionTest, deckLinkDriversAndIdentity)
{
    // Versions below 11.4.0 warn, compared part by part as numbers: 11.10 is newer than 11.4.0
    // because 10 is greater than 4, and 11.04.0 counts as equal to it. "11.4" has no third part,
    // ranks below "11.4.0" and therefore still warns.
    const std::pair<const char*, bool> versions[] = { { "11.3.1", true }, { "11.3.9", true }, { "9.0", true },
        { "11.4", true }, { "11.4.0", false }, { "11.10", false }, { "12.1", false }, { "11.04.0", false } };
    for (const auto& [version, warns] : versions)
        EXPECT_EQ(deckLinkDriverWarning(QString::fromLatin1(version)).has_value(), warns) << version;
    EXPECT_FALSE(deckLinkDriverWarning(std::nullopt));
    // Runs of digits are compared by value, so 9 comes before 10, where a plain text comparison
    // would put "a10" first.
    EXPECT_LT(compareNumerically(QStringLiteral("a9"), QStringLiteral("a10")), 0);
    EXPECT_EQ(compareNumerically(QStringLiteral("11.4"), QStringLiteral("11.4")), 0);

    auto card = std::make_shared<FakeDeckLinkInput>();
    EXPECT_EQ(deckLinkDeviceIdentifier(*card), QStringLiteral("2-1751"));
    card->topological = -3;
    // The first dash is the sign of the topological ID and the second is the separator.
    EXPECT_EQ(deckLinkDeviceIdentifier(*card), QStringLiteral("-3-1751"));

    auto browser = std::make_shared<FakeDeckLinkBrowser>();
    browser->version = QStringLiteral("11.3.1");
    // The factory hands out the same browser each time, so changing its version below alters the
    // answer to the next warning check.
    DeckLinkDeviceBrowser::setFactory([browser] { return browser; });
    auto connection
        = HardwareCameraConnection::initWithDevice(CaptureDevice::initWithDeckLink(QStringLiteral("Duo"), card));
    EXPECT_TRUE(connection->connectionWarning()->startsWith(QStringLiteral("Upgrade your blackmagic drivers")));
    // Without an answer the size checks follow: the card's 1280 × 720 under "HD 1080".
    browser->version.reset();
    connection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("HD 1080")));
    EXPECT_TRUE(connection->connectionWarning()->startsWith(QStringLiteral("The input and output size do not match.")));
    DeckLinkDeviceBrowser::setFactory({});
}

TEST(HardwareCameraConnectionTest, frameDurationIsMatchedToASupportedRange)
{
    // The stored duration goes into the connection before the start; the other two are what the
    // device must have active afterwards.
    struct Case {
        MediaTime stored;
        MediaTime minimum;
        MediaTime maximum;
    };
    // The device offers 5 to 60 frames per second, and durations run the other way: the highest
    // rate gives the minimum duration and the lowest gives the maximum, 1/5 second. 10000/600050
    // is 60.005 frames per second, outside the range but within the tolerance. 120 is far outside,
    // so both limits become 1/5 and the camera is held at 5.
    const Case cases[] = {
        // Inside the range: the whole range.
        { MediaTime(1, 25), CaptureInputDevice::frameDuration(60), MediaTime(1, 5) },
        // Within 0.01 fps of an end.
        { MediaTime(10000, 600050), CaptureInputDevice::frameDuration(60), MediaTime(1, 5) },
        // None matches: the shortest maximum duration.
        { MediaTime(1, 120), MediaTime(1, 5), MediaTime(1, 5) },
    };
    for (const Case& c : cases) {
        auto device = standIn({ videoFormat(320, 240, { { 5, 60 } }) });
        auto connection = HardwareCameraConnection::initWithDevice(device);
        connection->videoFrameRate = c.stored;
        // The start succeeds in the unmatched case too: a rate that the device lacks is replaced
        // and is not an error.
        EXPECT_EQ(startAndWait(*connection, std::make_shared<PreviewDelegate>()), std::nullopt);
        // Read while the preview runs, before the stop, so the values are those the engine was
        // started with.
        EXPECT_EQ(device->deviceAV->activeVideoMinFrameDuration(), c.minimum);
        EXPECT_EQ(device->deviceAV->activeVideoMaxFrameDuration(), c.maximum);
        connection->stopCameraEngine();
    }
}

TEST(HardwareCameraConnectionTest, aDeviceThatRefusesConfigurationEndsTheStartWithAnError)
{
    // The node does not exist, so the device cannot be opened, although its description lists the
    // 640 × 480 format that is asked for.
    auto device = standIn({ videoFormat(320, 240), videoFormat(640, 480) }, QStringLiteral("/nonexistent/video9"));
    auto connection = HardwareCameraConnection::initWithDevice(device);
    connection->videoFormat = QStringLiteral("YUYV 4:2:2, 640x480");
    const auto error = startAndWait(*connection, std::make_shared<PreviewDelegate>());
    EXPECT_EQ(error, localizedDescription(CameraEngineError::unableToSetupVideo));
    // A failed setup drops the device as well as the engine, which is why the second start below
    // finds no device.
    EXPECT_EQ(connection->captureDevice(), nullptr);
    EXPECT_EQ(connection->cameraEngine(), nullptr);

    // Without a device the start says the device is gone.
    EXPECT_EQ(startAndWait(*connection, std::make_shared<PreviewDelegate>()), std::nullopt);
    // This start ended without an error in its completion; the reason is found in the connection's
    // field, from where it also becomes the warning.
    EXPECT_EQ(connection->error, localizedDescription(CameraEngineError::deviceVideoDisconnected));
}

TEST(HardwareCameraConnectionTest, theStoredMicrophoneIsFoundBySerialNumberOrName)
{
    // One microphone has a serial number in its ID and the other does not, so both ways of finding
    // a device are covered.
    CaptureDeviceSelection::setAudioDevices(
        { microphone("Mic A", "Engine:Maker:Model:SER1:1"), microphone("Mic B", "pulse-b") });
    struct Case {
        const char* stored;
        const char* resolved;
        const char* device;
    };
    // "Renamed : SER1" is found by its serial and rewritten with the current name, "Mic A : SER1".
    // "Mic B" is found by name and gains its ID. "Gone : SER9" matches neither and keeps its text,
    // so the choice is not lost while the device is away.
    const Case cases[] = { { "Renamed : SER1", "Mic A : SER1", "Mic A" }, { "Mic B", "Mic B : pulse-b", "Mic B" },
        { "Gone : SER9", "Gone : SER9", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
        connection->audioDevice = QString::fromLatin1(c.stored);
        connection->audioChannels = 2;
        // A microphone that cannot be found does not stop the preview: the start succeeds with
        // video alone.
        EXPECT_EQ(startAndWait(*connection, std::make_shared<PreviewDelegate>()), std::nullopt);
        EXPECT_EQ(connection->audioDevice, QString::fromLatin1(c.resolved));
        const auto audio = connection->deviceAudio();
        EXPECT_EQ(audio ? audio->name : QString(), QString::fromLatin1(c.device));
        // The engine has audio settings exactly when a microphone was resolved.
        EXPECT_EQ(connection->cameraEngine()->audioOutputSettings().has_value(), audio != nullptr);
        connection->stopCameraEngine();
    }
    CaptureDeviceSelection::setAudioDevices({});
}

TEST(HardwareCameraConnectionTest, aDeckLinkInputTakesItsModeAndCardSound)
{
    // The fake reports version 12.1, which is above the limit for the driver warning.
    DeckLinkDeviceBrowser::setFactory([] { return std::make_shared<FakeDeckLinkBrowser>(); });
    auto card = std::make_shared<FakeDeckLinkInput>();
    auto device = CaptureDevice::initWithDeckLink(QStringLiteral("Duo"), card);
    auto connection = HardwareCameraConnection::initWithDevice(device);
    // The mode is chosen by name from the card's list; "1080p25" is its first entry and gives the
    // input size 1920 × 1080 checked below.
    connection->videoFormat = QStringLiteral("1080p25");
    connection->audioDevice = QStringLiteral("Blackmagic Duo");
    connection->audioChannels = 2;
    EXPECT_EQ(startAndWait(*connection, std::make_shared<PreviewDelegate>()), std::nullopt);
    EXPECT_EQ(device->displayModeName, QStringLiteral("1080p25"));
    EXPECT_EQ(connection->inputSize(), QSizeF(1920, 1080));
    ASSERT_TRUE(connection->deviceAudio());
    // The sound comes from the very card that delivers the picture: the audio device refers to the
    // same object, and the two channels asked for reach it.
    EXPECT_EQ(connection->deviceAudio()->deviceDeckLink, card);
    EXPECT_EQ(card->audioChannels, 2);
    EXPECT_TRUE(card->started);
    connection->stopCameraEngine();
    // Stopping the preview has to reach the card itself, or its streams would go on running.
    EXPECT_FALSE(card->started);
    DeckLinkDeviceBrowser::setFactory({});
}

TEST(HardwareCameraConnectionTest, aChangedCodecRestartsThePreviewAndReportsTheWarning)
{
    auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
    auto delegate = std::make_shared<PreviewDelegate>();
    EXPECT_EQ(startAndWait(*connection, delegate), std::nullopt);
    // Waiting for a few frames makes sure that the preview really runs before its settings are
    // changed.
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= 3; }));
    // Holding the first engine keeps it alive, so a later engine cannot be given the same address
    // and the comparisons below stay meaningful.
    const auto first = connection->cameraEngine();
    ASSERT_TRUE(first);

    // The same values again restart nothing; the codec change does, once.
    connection->applyFormat(uniqueID, connection->name, QString(), -1, QString(), QString(), 0);
    connection->applyFormat(uniqueID, connection->name, QString(), -1, QString(), QString(), 0);
    // One report is awaited before the codec changes, so that the next one can be put down to that
    // change.
    ASSERT_TRUE(waitUntil([&] { return delegate->reportCount() >= 1; }));
    const auto afterApply = connection->cameraEngine();
    connection->setSelectedOutputCodec(OutputCodecs::find(QStringLiteral("H.265/HEVC")));
    // Setting the same codec a second time must not cause another restart; the exact count of two
    // reports below would show it.
    connection->setSelectedOutputCodec(OutputCodecs::find(QStringLiteral("H.265/HEVC")));
    ASSERT_TRUE(waitUntil([&] { return delegate->reportCount() >= 2; }));
    // Leaves time for a surplus restart to report itself before the count is checked.
    spinEventLoop(200);
    EXPECT_EQ(delegate->reportCount(), 2u);
    const auto restarted = connection->cameraEngine();
    ASSERT_TRUE(restarted);
    EXPECT_NE(restarted, first);
    EXPECT_NE(restarted, afterApply);
    // The codec chosen by its display name reaches the new engine as the code "hvc1".
    EXPECT_EQ(restarted->videoOutputSettings().codec, QStringLiteral("hvc1"));
    {
        // The reports are read directly, so the lock is taken by hand. Its block must end before
        // frameCount is called, which takes the same mutex and would otherwise wait forever.
        std::lock_guard lock(delegate->mutex);
        const auto& report = delegate->reports.back();
        // The report must come from the engine that is running now, not from the one it replaced.
        EXPECT_EQ(report.engine, restarted.get());
        EXPECT_EQ(report.name, QStringLiteral("Test pattern"));
        EXPECT_EQ(report.message, connection->connectionWarning());
        EXPECT_TRUE(
            report.message && report.message->startsWith(QStringLiteral("The input and output size and ratio")));
        EXPECT_EQ(report.width, 320);
        EXPECT_EQ(report.height, 240);
    }
    // Counting from here shows that the restarted engine still delivers frames to the delegate
    // given at the first start.
    const int before = delegate->frameCount();
    ASSERT_TRUE(waitUntil([&] { return delegate->frameCount() >= before + 3; }));
    connection->stopCameraEngine();
    EXPECT_EQ(connection->cameraEngine(), nullptr);
}

// The form's changes made while the preview's first start is still building its engine from a copy of the older
// settings: once that start is through the engine is built again with them, so the preview, and the recording the
// capture hands it to, has the microphone and codec chosen last.
TEST(HardwareCameraConnectionTest, aChangeMadeWhileThePreviewStartsRestartsItWithTheChange)
{
    CaptureDeviceSelection::setAudioDevices({ microphone("Mic A", "Engine:Maker:Model:SER1:1") });
    auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
    auto delegate = std::make_shared<PreviewDelegate>();
    int calls = 0;
    // Not awaited on purpose: the changes below follow before this test spins the event loop, so
    // they arrive while the start is under way.
    connection->startCameraEngine(delegate, [&](const std::optional<QString>&) { ++calls; });
    connection->audioDevice = QStringLiteral("Mic A");
    connection->audioChannels = 2;
    connection->setSelectedOutputCodec(OutputCodecs::find(QStringLiteral("H.265/HEVC")));
    // The completion belongs to the first start and may come before the rebuilt engine is there,
    // hence the separate wait for the engine.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // The codec and the audio settings are checked on one engine, because the changes have to
    // arrive together. The engine is fetched anew at each poll, as a restart replaces it and there
    // may be none for a moment.
    ASSERT_TRUE(waitUntil([&] {
        const auto engine = connection->cameraEngine();
        return engine && engine->videoOutputSettings().codec == QLatin1String("hvc1")
            && engine->audioOutputSettings().has_value();
    }));
    EXPECT_EQ(connection->deviceAudio() ? connection->deviceAudio()->name : QString(), QStringLiteral("Mic A"));
    ASSERT_TRUE(waitUntil([&] { return delegate->reportCount() >= 1; }));
    // New frames after the report show that the rebuilt preview runs and was not merely
    // configured.
    const int before = delegate->frameCount();
    EXPECT_TRUE(waitUntil([&] { return delegate->frameCount() >= before + 3; }));
    connection->stopCameraEngine();
    CaptureDeviceSelection::setAudioDevices({});
}

// A preview stopped while its start is still building the engine (a preset shown while the tile outside it starts):
// the start stops the engine it made instead of leaving it running, and holding the camera, for no tile.
TEST(HardwareCameraConnectionTest, aStopWhileThePreviewStartsLeavesNoEngineRunning)
{
    auto connection = HardwareCameraConnection::initWithDevice(standIn({}));
    auto delegate = std::make_shared<PreviewDelegate>();
    int calls = 0;
    connection->startCameraEngine(delegate, [&](const std::optional<QString>&) { ++calls; });
    // Called straight after the start, before its completion can have been seen. There may be no
    // engine to stop yet, so the request has to be remembered until the start is through.
    connection->stopCameraEngine();
    // The completion still runs for a start that was cancelled, so a caller waiting for it is not
    // left hanging.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(connection->cameraEngine(), nullptr);
    // Started again, it runs.
    EXPECT_EQ(startAndWait(*connection, delegate), std::nullopt);
    // The earlier stop must not linger: it cancels the start it interrupted and not the next one.
    ASSERT_TRUE(connection->cameraEngine());
    connection->stopCameraEngine();
}
