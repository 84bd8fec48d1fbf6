#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/capture/HandmadeArchive.h"

#include <gtest/gtest.h>

namespace {

const QSet<QString> allowed { QString::fromLatin1(NetworkCameraConnection::archivedClassName) };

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
        { { { QStringLiteral("selectedOutputFormatIndex"), qint64(5) } }, "HD 720" },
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
