/*
 * Checks three small rules of the capture code: the exact text form of a capture type, the two
 * in-place sorts for selection rows and presets, and the test for whether a camera is built in.
 * The sort test compares names to check the order, then shared pointers to check that entries with
 * equal names keep the order they came in.
 */
#include "capture/CapturePresetSources.h"
#include "capture/CaptureSelectionRow.h"
#include "capture/CaptureType.h"
#include "media/CaptureDeviceDiscovery.h"

#include <gtest/gtest.h>

namespace {

std::vector<QString> names(const std::vector<std::shared_ptr<CaptureSelectionRow>>& rows)
{
    std::vector<QString> result;
    for (const auto& row : rows)
        result.push_back(row->name);
    return result;
}

std::shared_ptr<CapturePresetSources> preset(const char* name, bool isDefault)
{
    auto made = std::make_shared<CapturePresetSources>();
    made->record.name = QString::fromUtf8(name);
    made->record.isDefault = isDefault;
    made->record.uuid = QUuid::createUuid();
    return made;
}

} // namespace

TEST(CaptureType, onlyTheExactTextsGiveAKind)
{
    for (const CaptureType type : { CaptureType::Camera, CaptureType::IP })
        EXPECT_EQ(captureTypeFromRawValue(captureTypeRawValue(type)), type);
    EXPECT_EQ(captureTypeRawValue(CaptureType::IP), QStringLiteral("IP"));
    // Near misses in case or spacing give no value, so the parser neither trims nor folds case: "
    // IP" and "Ip" both fail where "IP" succeeds.
    for (const char* text : { "camera", "ip", "Ip", "", " IP", "Camera ", "CAMERA" })
        EXPECT_EQ(captureTypeFromRawValue(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(CaptureSorts, rowsByNameStablyAndDefaultPresetsFirst)
{
    std::vector<std::shared_ptr<CaptureSelectionRow>> rows;
    sortCaptureSelectionRows(rows);
    EXPECT_TRUE(rows.empty());
    const auto row = [](const char* name) {
        return std::make_shared<CaptureSelectionRow>(QString::fromUtf8(name), CaptureSelectionRowType::Hardware);
    };
    rows = { row("b") };
    sortCaptureSelectionRows(rows);
    EXPECT_EQ(names(rows), std::vector<QString> { "b" });
    // The two rows differ by pointer alone, so their places after the sort show whether it is
    // stable.
    const auto firstSame = row("Same");
    const auto secondSame = row("Same");
    rows = { row("b"), firstSame, row("A"), secondSame };
    sortCaptureSelectionRows(rows);
    // By plain character codes "Same" would come before "b", as capitals sort first; the expected
    // order puts "b" ahead, so case does not decide.
    EXPECT_EQ(names(rows), (std::vector<QString> { "A", "b", "Same", "Same" }));
    EXPECT_EQ(rows[2], firstSame);
    EXPECT_EQ(rows[3], secondSame);

    CapturePresetSources::List presets;
    sortCapturePresets(presets);
    EXPECT_TRUE(presets.empty());
    // "zz" is last by name, so its place near the front can come from the default flag alone.
    const auto lastByName = preset("zz", true);
    const auto otherDefault = preset("m", true);
    const auto tieA = preset("Away", false);
    const auto tieB = preset("Away", false);
    presets = { preset("b", false), tieA, lastByName, preset("A", false), otherDefault, tieB };
    sortCapturePresets(presets);
    std::vector<QString> order;
    for (const auto& p : presets)
        order.push_back(p->record.name);
    // The defaults "m" and "zz" come first, by name among themselves, and the others follow by the
    // same rule.
    EXPECT_EQ(order, (std::vector<QString> { "m", "zz", "A", "Away", "Away", "b" }));
    EXPECT_EQ(presets[3], tieA);
    EXPECT_EQ(presets[4], tieB);
}

TEST(CaptureDeviceDiscovery, aCameraIsBuiltInOffUSBOrOnAFixedPort)
{
    // The outer optional is empty for a camera off USB, the inner one for a USB device without the
    // attribute. The two give opposite answers below.
    const auto on = [](std::optional<QString> removable) {
        UsbDevices::Device device;
        device.removable = std::move(removable);
        return std::optional<UsbDevices::Device>(device);
    };
    struct Case {
        const char* what;
        std::optional<UsbDevices::Device> usb;
        bool builtIn;
    };
    const Case cases[] {
        { "not on USB", std::nullopt, true },
        { "a fixed port", on(QStringLiteral("fixed")), true },
        { "a removable port", on(QStringLiteral("removable")), false },
        { "the kernel cannot tell", on(QStringLiteral("unknown")), false },
        { "no removable attribute", on(std::nullopt), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureDeviceDiscovery::isBuiltIn(c.usb), c.builtIn) << c.what;
    EXPECT_FALSE(CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Stand-in"), QStringLiteral("testsrc"), 320, 240, 30).builtIn);
}
