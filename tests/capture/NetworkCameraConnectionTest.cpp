#include "capture/NetworkCameraConnection.h"
#include "capture/CapturePresetSources.h"
#include "capture/IPCaptureAudioCodec.h"
#include "capture/IPCaptureVideoCodec.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/capture/HandmadeArchive.h"
#include "tests/common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QSet<QString> allowed = CapturePresetSources::archivedClasses();

std::shared_ptr<HandmadeArchive> handmade(QVariantMap values)
{
    return std::make_shared<HandmadeArchive>(NetworkCameraConnection::archivedClassName, std::move(values));
}

std::shared_ptr<NetworkCameraConnection> readBack(const std::shared_ptr<KeyedCoding>& archived)
{
    auto read = KeyedUnarchiver::unarchivedObjectOfClass<NetworkCameraConnection>(
        KeyedArchiver::archivedData(archived).value(), allowed);
    EXPECT_TRUE(read.hasValue());
    return read.hasValue() ? *read : nullptr;
}

} // namespace

TEST(NetworkCameraConnectionTest, archiveRoundTripKeepsEveryField)
{
    NetworkCameraConnection::registerKeyedClass();
    auto connection = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Main stand"), QStringLiteral("rtsp://user:pw@10.1.1.1/h264"), 29.97);
    connection->enabled = true;
    connection->selectedVideo = 1;
    connection->selectedAudio = 2;
    connection->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("HD 1080")));
    connection->setSelectedOutputCodec(OutputCodecs::find(QStringLiteral("H.265/HEVC")));
    connection->videoStreams = { IPCaptureVideoCodec(2, 1920, 1080, 27), IPCaptureVideoCodec(3, 640, 360, 173) };
    connection->audioStreams = { IPCaptureAudioCodec(0, 2, 86018), IPCaptureAudioCodec(1, 6, 86018) };

    auto read = KeyedUnarchiver::unarchivedObjectOfClass<NetworkCameraConnection>(
        KeyedArchiver::archivedData(connection).value(), allowed);
    ASSERT_TRUE(read.hasValue()) << read.error().localizedDescription().toStdString();
    const auto& copy = *read;
    EXPECT_EQ(copy->uniqueID, connection->uniqueID);
    EXPECT_EQ(copy->name, connection->name);
    EXPECT_EQ(copy->url, connection->url);
    EXPECT_EQ(copy->fps, connection->fps);
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(copy->selectedVideo, 1);
    EXPECT_EQ(copy->selectedAudio, 2);
    EXPECT_EQ(copy->selectedOutputFormat()->name, QStringLiteral("HD 1080"));
    EXPECT_EQ(copy->selectedOutputCodec()->name, QStringLiteral("H.265/HEVC"));
    EXPECT_EQ(copy->videoStreams, connection->videoStreams);
    EXPECT_EQ(copy->audioStreams, connection->audioStreams);
}

TEST(NetworkCameraConnectionTest, missingFieldsTakeTheirDefaults)
{
    NetworkCameraConnection::registerKeyedClass();
    const auto copy
        = readBack(handmade(QVariantMap { { QStringLiteral("url"), QStringLiteral("rtmp://127.0.0.1/live") } }));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("Unknown"));
    EXPECT_EQ(copy->url, QStringLiteral("rtmp://127.0.0.1/live"));
    EXPECT_FALSE(copy->uniqueID.isEmpty());
    EXPECT_EQ(copy->fps, std::nullopt);
    EXPECT_EQ(copy->selectedAudio, 0);
    EXPECT_EQ(copy->selectedOutputFormat()->name, QStringLiteral("HD 720"));
    EXPECT_EQ(copy->selectedOutputCodec()->name, QStringLiteral("H.264/AVC"));
}

TEST(NetworkCameraConnectionTest, legacyClassNameReadsAsNetworkCamera)
{
    NetworkCameraConnection::registerKeyedClass();
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(NetworkCameraConnection::archivedClassName);
    registry.setArchivedName(className, QString::fromLatin1(NetworkCameraConnection::legacyArchivedClassName));
    const QByteArray legacy = KeyedArchiver::archivedData(
        std::make_shared<NetworkCameraConnection>(QStringLiteral("Old"), QStringLiteral("rtsp://old"), std::nullopt))
                                  .value();
    registry.setArchivedName(className, className);
    ASSERT_TRUE(legacy.contains("IPCameraConnection"));

    auto read = KeyedUnarchiver::unarchivedObjectOfClass<NetworkCameraConnection>(legacy, allowed);
    ASSERT_TRUE(read.hasValue()) << read.error().localizedDescription().toStdString();
    EXPECT_EQ((*read)->name, QStringLiteral("Old"));
}

TEST(NetworkCameraConnectionTest, storedPresetIsFoundByNameDisplayTextOrLegacyIndex)
{
    NetworkCameraConnection::registerKeyedClass();
    const QString hd720 = OutputFormats::find(QStringLiteral("HD 720"))->localizedName();
    const std::pair<QVariantMap, const char*> cases[] = {
        // The sixth preset is the fallback itself: only the eighth tells the index from the fallback.
        { { { QStringLiteral("selectedOutputFormatIndex"), qint64(5) } }, "HD 720" },
        { { { QStringLiteral("selectedOutputFormatIndex"), qint64(7) } }, "HD 1080" },
        { { { QStringLiteral("selectedOutputFormatIndex"), qint64(3) } }, "PAL" },
        { { { QStringLiteral("selectedOutputFormatIndex"), qint64(99) } }, "HD 720" },
        { { { QStringLiteral("selectedOutputFormat"), hd720 } }, "HD 720" },
        { { { QStringLiteral("selectedOutputFormat"), QStringLiteral("8K") } }, "HD 720" },
        { { { QStringLiteral("selectedOutputFormat"), QStringLiteral("UHD") },
              { QStringLiteral("selectedOutputFormatIndex"), qint64(3) } },
            "UHD" },
    };
    for (const auto& [values, expected] : cases) {
        const auto copy = readBack(handmade(values));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->selectedOutputFormat()->name, QString::fromLatin1(expected));
    }
}

TEST(NetworkCameraConnectionTest, thePasswordIsKeptOutOfTheArchive)
{
    NetworkCameraConnection::registerKeyedClass();
    const struct {
        const char* url;
        const char* stored;
        const char* password;
    } addresses[] = {
        { "rtsp://admin:s3cr:et@10.0.0.5:554/live?x=1", "rtsp://admin@10.0.0.5:554/live?x=1", "s3cr:et" },
        { "srt://10.0.0.6:9000?passphrase=x", "srt://10.0.0.6:9000?passphrase=x", nullptr },
        { "rtsp://viewer@10.0.0.7/h264", "rtsp://viewer@10.0.0.7/h264", nullptr },
        { "rtsp://u:p@q@10.0.0.8/a@b", "rtsp://u@10.0.0.8/a@b", "p@q" },
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.url);
        std::optional<QString> password;
        EXPECT_EQ(NetworkCameraConnection::addressWithoutPassword(QString::fromLatin1(address.url), &password),
            QString::fromLatin1(address.stored));
        EXPECT_EQ(password, address.password ? std::optional(QString::fromLatin1(address.password)) : std::nullopt);
        auto connection = std::make_shared<NetworkCameraConnection>(
            QStringLiteral("Cam"), QString::fromLatin1(address.url), std::nullopt);
        const QByteArray archive = KeyedArchiver::archivedData(connection).value();
        if (address.password) {
            EXPECT_FALSE(archive.contains(address.password));
        }
        const auto copy = readBack(connection);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->url, connection->url);
    }

    // An archive of an older version with the password in it reads whole and loses it on the next archive.
    const auto legacy = readBack(
        handmade(QVariantMap { { QStringLiteral("url"), QStringLiteral("rtsp://admin:old-pw@10.0.0.9/live") },
            { QStringLiteral("uniqueID"), QStringLiteral("LEGACY-1") } }));
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->url, QStringLiteral("rtsp://admin:old-pw@10.0.0.9/live"));
    EXPECT_FALSE(KeyedArchiver::archivedData(legacy).value().contains("old-pw"));
    EXPECT_EQ(readBack(legacy)->url, legacy->url);
}

TEST(NetworkCameraConnectionTest, streamRecordsReadWhatIsStoredAndZeroForABadCodec)
{
    NetworkCameraConnection::registerKeyedClass();
    const auto video = [](QVariantMap values) {
        return KeyedCoding::toVariant(
            std::make_shared<HandmadeArchive>(IPCaptureVideoCodec::archivedClassName, std::move(values)));
    };
    const auto audio = [](QVariantMap values) {
        return KeyedCoding::toVariant(
            std::make_shared<HandmadeArchive>(IPCaptureAudioCodec::archivedClassName, std::move(values)));
    };
    const QVariantMap sizes { { QStringLiteral("index"), qint64(2) }, { QStringLiteral("width"), qint64(1280) },
        { QStringLiteral("height"), qint64(720) } };
    const auto with = [](QVariantMap values, const QVariant& codec) {
        values.insert(QStringLiteral("codec"), codec);
        return values;
    };
    const auto copy = readBack(handmade(QVariantMap {
        { QStringLiteral("videoStreams"),
            QVariantList { video(with(sizes, qint64(27))), video(sizes), video(with(sizes, QStringLiteral("h264"))),
                video(with(sizes, qint64(-1))), video(with(sizes, qint64(1) << 33)) } },
        { QStringLiteral("audioStreams"),
            QVariantList { audio({ { QStringLiteral("index"), qint64(1) }, { QStringLiteral("channels"), qint64(6) },
                               { QStringLiteral("codec"), qint64(86018) } }),
                audio({ { QStringLiteral("channels"), QStringLiteral("six") } }) } },
    }));
    ASSERT_TRUE(copy);
    const std::vector<IPCaptureVideoCodec> expectedVideo { IPCaptureVideoCodec(2, 1280, 720, 27),
        IPCaptureVideoCodec(2, 1280, 720, 0), IPCaptureVideoCodec(2, 1280, 720, 0), IPCaptureVideoCodec(2, 1280, 720, 0),
        IPCaptureVideoCodec(2, 1280, 720, 0) };
    EXPECT_EQ(copy->videoStreams, expectedVideo);
    const std::vector<IPCaptureAudioCodec> expectedAudio { IPCaptureAudioCodec(1, 6, 86018), IPCaptureAudioCodec(0, 0, 0) };
    EXPECT_EQ(copy->audioStreams, expectedAudio);

    // A stream list of another kind reads as none rather than failing the preset.
    const auto mixed = readBack(handmade(QVariantMap { { QStringLiteral("videoStreams"), QStringLiteral("1920x1080") },
        { QStringLiteral("audioStreams"), QVariantList { video(sizes) } } }));
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->videoStreams.empty());
    EXPECT_TRUE(mixed->audioStreams.empty());
}

TEST(NetworkCameraConnectionTest, anArchiveWithoutStreamListsReadsUnchanged)
{
    NetworkCameraConnection::registerKeyedClass();
    // The keys an archive of the version before stream lists holds.
    const auto copy = readBack(handmade(QVariantMap {
        { QStringLiteral("name"), QStringLiteral("Tribune") },
        { QStringLiteral("url"), QStringLiteral("srt://10.0.0.2:9000") },
        { QStringLiteral("enabled"), true },
        { QStringLiteral("selectedVideo"), qint64(1) },
        { QStringLiteral("selectedOutputFormat"), QStringLiteral("HD 1080") },
        { QStringLiteral("selectedOutputCodec"), QStringLiteral("H.265/HEVC") },
        { QStringLiteral("selectedAudio"), qint64(2) },
        { QStringLiteral("fps"), 50.0 },
        { QStringLiteral("uniqueID"), QStringLiteral("TRIBUNE-1") },
    }));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("Tribune"));
    EXPECT_EQ(copy->url, QStringLiteral("srt://10.0.0.2:9000"));
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(copy->selectedVideo, 1);
    EXPECT_EQ(copy->selectedAudio, 2);
    EXPECT_EQ(copy->fps, 50.0);
    EXPECT_EQ(copy->uniqueID, QStringLiteral("TRIBUNE-1"));
    EXPECT_EQ(copy->selectedOutputFormat()->name, QStringLiteral("HD 1080"));
    EXPECT_EQ(copy->selectedOutputCodec()->name, QStringLiteral("H.265/HEVC"));
    EXPECT_TRUE(copy->videoStreams.empty());
    // No stream is listed, so the chosen second audio stream records nothing yet.
    EXPECT_EQ(copy->enabledAudioChannels(), 0);
    EXPECT_EQ(copy->inputSize(), QSizeF(1920, 1080));
}

TEST(NetworkCameraConnectionTest, theChosenAudioStreamGivesTheRecordedChannels)
{
    auto connection = std::make_shared<NetworkCameraConnection>(QStringLiteral("Cam"), QStringLiteral("srt://x"), std::nullopt);
    connection->audioStreams = { IPCaptureAudioCodec(0, 2, 86018), IPCaptureAudioCodec(1, 6, 86018) };
    const std::pair<qint64, int> cases[] = { { 0, 0 }, { -1, 0 }, { 1, 2 }, { 2, 6 }, { 3, 0 } };
    for (const auto& [selected, channels] : cases) {
        connection->selectedAudio = selected;
        EXPECT_EQ(connection->enabledAudioChannels(), channels) << selected;
    }
}

// The recording's sound follows the chosen stream: its channels at the preset's bit rate per channel, or none.
TEST(NetworkCameraConnectionTest, theChosenAudioStreamGivesTheRecordingsAudioSettings)
{
    auto connection = std::make_shared<NetworkCameraConnection>(QStringLiteral("Cam"), QStringLiteral("srt://x"), std::nullopt);
    const auto preset = OutputFormats::find(QStringLiteral("HD 720"));
    connection->setSelectedOutputFormat(preset);
    connection->audioStreams = { IPCaptureAudioCodec(0, 2, 86018), IPCaptureAudioCodec(1, 6, 86018),
        IPCaptureAudioCodec(2, 0, 86018), IPCaptureAudioCodec(3, -2, 86018) };
    const std::pair<qint64, int> cases[] = { { 0, 0 }, { -1, 0 }, { 1, 2 }, { 2, 6 }, { 3, 0 }, { 4, 0 }, { 5, 0 } };
    for (const auto& [selected, channels] : cases) {
        connection->selectedAudio = selected;
        const auto settings = connection->audioOutputSettingsForSelectedStream();
        if (channels == 0) {
            EXPECT_EQ(settings, std::nullopt) << selected;
            continue;
        }
        ASSERT_TRUE(settings) << selected;
        EXPECT_EQ(settings->formatID, OutputFormat::audioFormatMPEG4AAC) << selected;
        EXPECT_EQ(settings->bitRatePerChannel, preset->audioBitrate * 1000) << selected;
        EXPECT_EQ(settings->channels, channels) << selected;
    }
    // A chosen stream with an empty list gives nothing and leaves the output choice as it was.
    connection->audioStreams.clear();
    connection->selectedAudio = 1;
    EXPECT_EQ(connection->audioOutputSettingsForSelectedStream(), std::nullopt);
    EXPECT_EQ(connection->selectedOutputFormat(), preset);
}

TEST(NetworkCameraConnectionTest, onlyNetworkAddressesAreAccepted)
{
    const std::pair<const char*, bool> addresses[] = {
        { "rtsp://10.0.0.5/live", true },
        { "rtsps://10.0.0.5/live", true },
        { "srt://127.0.0.1:9000", true },
        { "http://127.0.0.1:8080/", true },
        { "rtmp://10.0.0.5/live", true },
        { "udp://127.0.0.1:1234", true },
        { "file:/etc/passwd", false },
        { "/etc/passwd", false },
        { "concat:/etc/passwd|/etc/hosts", false },
        { "subfile,,start,0,end,10,,:/etc/passwd", false },
        { "pipe:0", false },
        { "cache:http://127.0.0.1/", false },
        { "data:text/plain,abc", false },
        { "", false },
    };
    for (const auto& [address, accepted] : addresses)
        EXPECT_EQ(!NetworkCameraConnection::addressRefusal(QString::fromLatin1(address)), accepted) << address;
}

// The fuzz target's seed of a camera with streams, written by another writer (Python's plistlib).
TEST(NetworkCameraConnectionTest, theSeedWithStreamListsReadsAsWritten)
{
    NetworkCameraConnection::registerKeyedClass();
    QFile seed(sourceDir() + QStringLiteral("/fuzz/corpus/capture-preset-connections/network-with-streams.bplist"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const auto connections = CapturePresetSources::unarchiveConnections(seed.readAll());
    ASSERT_TRUE(connections);
    ASSERT_EQ(connections->size(), 1u);
    const auto camera = std::dynamic_pointer_cast<NetworkCameraConnection>(connections->front());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->videoStreams,
        (std::vector<IPCaptureVideoCodec> { IPCaptureVideoCodec(2, 1920, 1080, 27), IPCaptureVideoCodec(3, 640, 0, 0) }));
    EXPECT_EQ(camera->audioStreams,
        (std::vector<IPCaptureAudioCodec> { IPCaptureAudioCodec(0, 2, 86018), IPCaptureAudioCodec(1, 6, 0) }));
    EXPECT_EQ(camera->enabledAudioChannels(), 6);
    EXPECT_EQ(camera->fps, 25.0);
    EXPECT_EQ(camera->selectedOutputFormat()->name, QStringLiteral("HD 1080"));
}
