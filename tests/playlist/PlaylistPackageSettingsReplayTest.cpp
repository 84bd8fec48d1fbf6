#include "platform/PropertyList.h"
#include "playlist/PlaylistPackageSettings.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as a package's settings, prepared for a save and read again:
// the stored layouts and every other key come back.
TEST(PlaylistPackageSettingsReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("playlist-package-settings", [](const QByteArray& bytes) {
        const auto read = PlaylistPackageSettings::fromData(bytes);
        if (!read)
            return false;
        const QVariantMap saved = PlaylistPackageSettings::forSave(read->settings, read->storedAngleLayouts);
        const auto written = PropertyList::toData(saved, PropertyList::Format::Xml);
        if (!written)
            return true; // values that property lists read but cannot write (a reference) stay unwritten
        const auto again = PlaylistPackageSettings::fromData(*written);
        EXPECT_TRUE(again);
        if (!again)
            return true;
        EXPECT_EQ(again->storedAngleLayouts.size(), read->storedAngleLayouts.size());
        for (auto key = read->settings.keyBegin(); key != read->settings.keyEnd(); ++key)
            EXPECT_TRUE(again->settings.contains(*key)) << key->toStdString();
        return true;
    });
}
