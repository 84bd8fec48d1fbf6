#include "media/CaptureDeviceDiscovery.h"
#include "media/DeviceLibrary.h"

extern "C" {
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
}

#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

// The library opened for capture devices is the one whose headers the build was compiled with, by the soname of
// the file it would have linked, and once opened its inputs are known to libavformat.
TEST(DeviceLibrary, opensTheSonameTheBuildWasMadeAgainstAndRegistersItsInputs)
{
    EXPECT_EQ(DeviceLibrary::soname(), QStringLiteral("libavdevice.so.%1").arg(LIBAVDEVICE_VERSION_MAJOR));

    QString error;
    const DeviceLibrary* library = DeviceLibrary::shared(&error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    EXPECT_TRUE(DeviceLibrary::isLoaded());
    EXPECT_EQ(library->version() >> 16, unsigned(LIBAVDEVICE_VERSION_MAJOR));

    Dl_info info {};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(library->version), &info), 0);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName(), DeviceLibrary::soname());

    EXPECT_FALSE(CaptureDeviceDiscovery::registerInputFormats().has_value());
    EXPECT_NE(av_find_input_format("lavfi"), nullptr);
    EXPECT_NE(av_find_input_format("video4linux2"), nullptr);
}
