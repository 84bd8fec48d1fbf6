/*
 * Checks how device ID strings are parsed and matched to USB devices, how a video node leads to
 * its device, and when a camera is warned about its port. The fixture builds a small sysfs tree in
 * a temporary folder and points UsbDevices at it, so the results do not depend on the hardware
 * attached. That root is shared by the whole process, which is why it is set in SetUp and replaced
 * again in TearDown.
 */
#include "capture/USBDeviceHelper.h"
#include "capture/CaptureDevice.h"
#include "capture/HardwareCameraConnection.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "platform/UsbDevices.h"
#include "tests/common/FuzzInputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A sysfs tree of two identical cameras on ports 1 (USB 2) and 2 (USB 3) of bus 2, a card reader whose port is not
// told, and the video node of the second camera.
class USBDeviceHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        addDevice("2-1",
            { { "idVendor", "046d" }, { "idProduct", "0825" }, { "serial", "CAM1" }, { "speed", "480" },
                { "busnum", "2" }, { "devpath", "1" } });
        addDevice("2-2",
            { { "idVendor", "046d" }, { "idProduct", "0825" }, { "serial", "CAM2" }, { "speed", "5000" },
                { "busnum", "2" }, { "devpath", "2" }, { "removable", "fixed" } });
        // With no busnum or devpath there is no port to compare, and with no serial file the
        // serial number must come out as nullopt.
        addDevice("3-1", { { "idVendor", "abcd" }, { "idProduct", "1234" }, { "speed", "12" } });
        // The node's device link leads to an interface folder, which has no idVendor of its own;
        // the lookup has to reach its parent 2-2 for the numbers.
        const QString interface = devices() + QStringLiteral("/2-2/2-2:1.0");
        ASSERT_TRUE(QDir().mkpath(interface));
        ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/class/video4linux/video0")));
        ASSERT_TRUE(QFile::link(interface, root.path() + QStringLiteral("/class/video4linux/video0/device")));
        UsbDevices::setSysfsRoot(root.path());
    }
    void TearDown() override { UsbDevices::setSysfsRoot(QString()); }

    QString devices() const { return root.path() + QStringLiteral("/bus/usb/devices"); }
    // Writes one file per attribute, ending in a newline as in sysfs, so the reader has to trim
    // the values. A failed ASSERT leaves only this function, but gtest does not run the test body
    // after a fatal failure in SetUp.
    void addDevice(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        const QString folder = devices() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [file, value] : attributes) {
            QFile out(folder + QLatin1Char('/') + QLatin1String(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(value) + '\n');
        }
    }

    QTemporaryDir root;
};

} // namespace

TEST_F(USBDeviceHelperTest, readsBothFormsOfID)
{
    struct Case {
        const char* id;
        bool found;
        std::uint16_t vendor = 0;
        std::uint16_t product = 0;
        const char* serial = nullptr;
        bool fast = false;
    };
    // The long form is 0x, eight digits of location, four of vendor and four of product:
    // 0x02100000046d0825 is bus 2, port 1, 046d, 0825. Port 3 has no device, so its ID fails
    // although the model exists. In the colon form the serial number is the fourth of five
    // non-empty fields, and vendor and product stay 0.
    const Case cases[] {
        { "0x02100000046d0825", true, 0x046d, 0x0825, "CAM1", false }, // same camera model: the port decides
        { "0x02200000046d0825", true, 0x046d, 0x0825, "CAM2", true },
        { "0x02300000046d0825", false },
        { "0x0210ABCD1234", true, 0xabcd, 0x1234, nullptr, false }, // 14 characters: 4/4/4, upper case
        { "0x210ABCD1234", false }, // 13 characters: the colon form, without five fields
        { "0x0210ABCG1234", false },
        { "0x02100000046d082z", false },
        { "0x-2100000046d0825", false },
        { "AppleUSBAudioEngine:Maker:Model:ABC123:1", true, 0, 0, "ABC123", false },
        { "Engine::Maker:Model::XYZ:2", true, 0, 0, "XYZ", false }, // empty fields do not count
        { "alsa:card:1", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto helper = USBDeviceHelper::parseDeviceIDs(QString::fromLatin1(c.id), QStringLiteral("Camera"));
        ASSERT_EQ(helper.has_value(), c.found);
        if (!helper)
            continue;
        EXPECT_EQ(helper->vendorID, c.vendor);
        EXPECT_EQ(helper->productID, c.product);
        EXPECT_EQ(helper->serialNumber, c.serial ? std::optional(QString::fromLatin1(c.serial)) : std::nullopt);
        EXPECT_EQ(helper->isFastEnough, c.fast);
    }
}

TEST_F(USBDeviceHelperTest, aVideoNodeIsKnownByItsPortAndUSBNumbers)
{
    const auto device = UsbDevices::deviceOfVideoNode(QStringLiteral("video0"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->serialNumber, QStringLiteral("CAM2"));
    // The ID built from the device has the same long form that the parser reads: location
    // 02200000, then 046d and 0825.
    EXPECT_EQ(UsbDevices::uniqueIDOf(*device), QStringLiteral("0x02200000046d0825"));
    // Its port is built into the machine.
    EXPECT_EQ(device->removable, QStringLiteral("fixed"));
    EXPECT_TRUE(CaptureDeviceDiscovery::isBuiltIn(device));
    EXPECT_FALSE(UsbDevices::deviceOfVideoNode(QStringLiteral("video1")));
    // A name that climbs out of the node's folder is refused.
    EXPECT_FALSE(UsbDevices::deviceOfVideoNode(QStringLiteral("../video0")));
    // The bus fills the top byte and each port takes one hex digit after it, padded with zeros:
    // bus 1 with 1.4.2 gives 01, 142, 000. Port 16 does not fit in one digit, so there is no ID.
    EXPECT_EQ(UsbDevices::locationIDOf(1, QStringLiteral("1.4.2")), 0x01142000u);
    EXPECT_FALSE(UsbDevices::locationIDOf(1, QStringLiteral("1.16")));
}

TEST_F(USBDeviceHelperTest, aCameraOnAUSB2PortIsWarnedAbout)
{
    // The picture is a test pattern; only the unique ID ties the camera to a device in the tree.
    const auto camera = [](const char* uniqueID) {
        CaptureDeviceDescription description;
        description.inputFormat = QStringLiteral("lavfi");
        description.url = QStringLiteral("testsrc2");
        description.name = QStringLiteral("Tribune");
        description.uniqueID = QString::fromLatin1(uniqueID);
        description.formats = { CaptureDeviceFormat { .width = 1280, .height = 720 } };
        return HardwareCameraConnection::initWithDevice(CaptureDevice::initWithAVDevice(
            QStringLiteral("Tribune"), std::make_shared<CaptureInputDevice>(description)));
    };
    const auto slow = camera("0x02100000046d0825");
    // The serial number found through the port replaces the ID that was passed in.
    EXPECT_EQ(slow->uniqueID, QStringLiteral("CAM1"));
    EXPECT_EQ(slow->vendorID, 0x046d);
    EXPECT_EQ(slow->productID, 0x0825);
    const auto warning = slow->connectionWarning();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->startsWith(QStringLiteral("Device Tribune is not connected to a USB 3+ port.")))
        << warning->toStdString();
    EXPECT_EQ(camera("0x02200000046d0825")->connectionWarning(), std::nullopt);
    // Not a USB device: no numbers and no port warning.
    const auto builtIn = camera("0x0a000000046d0825");
    EXPECT_EQ(builtIn->vendorID, std::nullopt);
    EXPECT_EQ(builtIn->connectionWarning(), std::nullopt);
}

TEST_F(USBDeviceHelperTest, replaysSeedsAndReproducers)
{
    // Bytes that are not valid UTF-8 become replacement characters, so the parser gets a QString
    // for every input. The result tells whether the ID was accepted.
    replayFuzzInputs("usb-device-id", [](const QByteArray& bytes) {
        return USBDeviceHelper::parseDeviceIDs(QString::fromUtf8(bytes), QStringLiteral("Camera")).has_value();
    });
}
