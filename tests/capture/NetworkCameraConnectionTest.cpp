#include "capture/NetworkCameraConnection.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

const QSet<QString> allowed { QString::fromLatin1(NetworkCameraConnection::archivedClassName) };

// An archive of an earlier version that wrote only the address.
struct AddressOnly final : KeyedCoding {
    QString keyedClassName() const override { return QString::fromLatin1(NetworkCameraConnection::archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encode(QStringLiteral("url"), QStringLiteral("rtmp://127.0.0.1/live"));
    }
};

} // namespace

TEST(NetworkCameraConnectionTest, archiveRoundTripKeepsEveryField)
{
    NetworkCameraConnection::registerKeyedClass();
    auto connection = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Main stand"), QStringLiteral("rtsp://user:pw@10.1.1.1/h264"), 29.97);
    connection->enabled = true;
    connection->selectedVideo = 1;
    connection->selectedAudio = 2;
    connection->selectedOutputFormatName = QStringLiteral("HD 1080");
    connection->selectedOutputCodecName = QStringLiteral("HEVC");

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
    EXPECT_EQ(copy->selectedOutputFormatName, QStringLiteral("HD 1080"));
    EXPECT_EQ(copy->selectedOutputCodecName, QStringLiteral("HEVC"));
}

TEST(NetworkCameraConnectionTest, missingFieldsTakeTheirDefaults)
{
    NetworkCameraConnection::registerKeyedClass();
    auto read = KeyedUnarchiver::unarchivedObjectOfClass<NetworkCameraConnection>(
        KeyedArchiver::archivedData(std::make_shared<AddressOnly>()).value(), allowed);
    ASSERT_TRUE(read.hasValue()) << read.error().localizedDescription().toStdString();
    const auto& copy = *read;
    EXPECT_EQ(copy->name, QStringLiteral("Unknown"));
    EXPECT_EQ(copy->url, QStringLiteral("rtmp://127.0.0.1/live"));
    EXPECT_FALSE(copy->uniqueID.isEmpty());
    EXPECT_EQ(copy->fps, std::nullopt);
    EXPECT_EQ(copy->selectedAudio, 0);
    EXPECT_EQ(copy->selectedOutputFormatName, QStringLiteral("HD 720"));
    EXPECT_EQ(copy->selectedOutputCodecName, QStringLiteral("H.264/AVC"));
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
