/*
 * Builds the layouts offered for a list of items, either from fixed patterns (builtIn) or from a
 * stored preset (fromPreset). Both leave the making of each cell to the caller's `place` callback,
 * so the same geometry serves different kinds of angles. Items are counted from 0 in the callback,
 * but from 1 in presets and in the identities of single layouts.
 */
#include "video/DefaultAngleLayouts.h"

#include "capture/FixedLayoutUuid.h"
#include "services/AngleLayoutPreset.h"

#include <QRectF>

#include <algorithm>

namespace {

QUuid fixedOrFresh(int kind, int index)
{
    // Where no fixed identity exists a random one is made, so such a layout gets a different
    // identity at each rebuild.
    return fixedLayoutUUID(kind, index, false).value_or(QUuid::createUuid());
}

std::shared_ptr<AngleLayout> systemLayout(
    QString title, std::vector<AnglePosition> positions, QUuid uuid, double width, double height)
{
    auto layout = std::make_shared<AngleLayout>(std::move(title), std::move(positions), uuid);
    layout->systemLayout = true;
    layout->width = width;
    layout->height = height;
    return layout;
}

} // namespace

std::vector<std::shared_ptr<AngleLayout>> DefaultAngleLayouts::builtIn(
    const std::vector<QString>& titles, const Place& place)
{
    std::vector<std::shared_ptr<AngleLayout>> layouts;
    const int count = int(titles.size());
    // One item, or five and more, get only these single layouts.
    for (int i = 0; i < count; ++i)
        layouts.push_back(systemLayout(titles[size_t(i)], { place(i, 0, 0, true, 1) }, fixedOrFresh(1, i + 1), 1, 1));
    if (count == 2) {
        // x and y are fractions of the whole layout, while the last two arguments are its size in
        // cells: x = 0.5 in a layout 2 wide starts the second column. Only item 0 carries the
        // sound in the combined layouts.
        layouts.push_back(systemLayout(QStringLiteral("2 angles horizontal"),
            { place(0, 0, 0, true, 1), place(1, 0.5, 0, false, 1) }, fixedOrFresh(2, 1), 2, 1));
        layouts.push_back(systemLayout(QStringLiteral("2 angles vertical"),
            { place(0, 0, 0, true, 1), place(1, 0, 0.5, false, 1) }, fixedOrFresh(2, 2), 1, 2));
    } else if (count == 3) {
        layouts.push_back(systemLayout(QStringLiteral("3 angles horizontal"),
            { place(0, 0, 0, true, 1), place(1, 0.333333, 0, false, 1), place(2, 0.666666, 0, false, 1) },
            fixedOrFresh(3, 1), 3, 1));
    } else if (count == 4) {
        layouts.push_back(systemLayout(QStringLiteral("4 angles"),
            { place(0, 0, 0, true, 1), place(1, 0.5, 0, false, 1), place(2, 0, 0.5, false, 1),
                place(3, 0.5, 0.5, false, 1) },
            fixedOrFresh(4, 1), 2, 2));
    }
    return layouts;
}

std::shared_ptr<AngleLayout> DefaultAngleLayouts::fromPreset(
    const AngleLayoutPreset& preset, int count, const Place& place)
{
    // Works on a copy because refreshing changes the preset, which is const here. The minimum,
    // positions and bounds are all read from the refreshed copy.
    AngleLayoutPreset refreshed = preset;
    refreshed.refreshPositionPresets();
    if (count < refreshed.minimumNumberOfAngles)
        return nullptr;
    std::vector<AnglePositionPreset> sorted = refreshed.positionPresets();
    // Highest zIndex first; the stable sort keeps equal ones in stored order, so 1, 3, 3 becomes
    // 3, 3, 1 with the two 3s unswapped.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const AnglePositionPreset& a, const AnglePositionPreset& b) { return a.zIndex > b.zIndex; });
    std::vector<AnglePosition> positions;
    for (const AnglePositionPreset& position : sorted) {
        // `place` may index a list without a check of its own, so numbers outside 1 ... count must
        // not reach it. Angle 2 becomes index 1 below.
        if (position.angle < 1 || position.angle > count)
            continue;
        positions.push_back(place(position.angle - 1, position.x, position.y, position.audio, position.scale));
    }
    const QRectF bounds = refreshed.rect();
    // Text that is no valid UUID parses to a null one, which is replaced by a fresh identity.
    const QUuid uuid = QUuid::fromString(preset.uuid);
    auto layout
        = std::make_shared<AngleLayout>(preset.title, std::move(positions), uuid.isNull() ? QUuid::createUuid() : uuid);
    // Converts points into cells: bounds of 320 x 90 give a width of 2 and a height of 1.
    layout->height = bounds.height() / 90;
    layout->width = bounds.width() / 160;
    layout->color = preset.color;
    layout->hotkey = preset.hotkey;
    return layout;
}
