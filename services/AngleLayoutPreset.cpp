#include "services/AngleLayoutPreset.h"

#include "services/ColorExtensions.h"
#include "services/CoreDataController.h"
#include "services/FileVersionHeader.h"

#include <QUuid>
#include <QVariantList>

#include <algorithm>

void AngleLayoutPreset::refreshPositionPresets()
{
    qint16 highest = 1;
    for (const AnglePositionPreset& position : positions)
        highest = std::max(highest, position.angle);
    minimumNumberOfAngles = highest;
}

QRectF AngleLayoutPreset::rect() const
{
    QRectF bounds;
    for (const AnglePositionPreset& position : positions) {
        const QRectF frame = position.rectValue().normalized();
        if (frame.width() <= 0 || frame.height() <= 0)
            continue;
        bounds = bounds.isEmpty() ? frame : bounds.united(frame);
    }
    return bounds;
}

void AngleLayoutPreset::apply()
{
    const QRectF bounds = rect();
    const double cellsAcross = bounds.width() / AnglePositionPreset::fullWidth;
    const double cellsDown = bounds.height() / AnglePositionPreset::fullHeight;
    for (AnglePositionPreset& position : positions) {
        const QRectF frame = position.rectValue();
        position.x = float((frame.left() - bounds.left()) / cellsAcross / AnglePositionPreset::fullWidth);
        position.y = float((frame.top() - bounds.top()) / cellsDown / AnglePositionPreset::fullHeight);
        position.scale = float(frame.width() / AnglePositionPreset::fullWidth);
    }
}

QVariantMap AngleLayoutPreset::dictionaryRepresentation() const
{
    QVariantList list;
    for (const AnglePositionPreset& position : positions)
        list.append(position.dictionaryRepresentation());
    QVariantMap dictionary { { QStringLiteral("title"), title }, { QStringLiteral("positions"), list },
        { QStringLiteral("version"), fileVersionHeader().toVariantMap() } };
    if (color)
        dictionary.insert(QStringLiteral("color"), hexString(*color));
    return dictionary;
}

std::optional<AngleLayoutPreset> AngleLayoutPreset::fromDictionary(const QVariantMap& dictionary)
{
    const QVariant title = dictionary.value(QStringLiteral("title"));
    const QVariant positions = dictionary.value(QStringLiteral("positions"));
    if (title.typeId() != QMetaType::QString || positions.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = positions.toList();
    if (list.isEmpty() || list.size() > maximumPositions)
        return std::nullopt;
    AngleLayoutPreset preset;
    preset.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    preset.title = title.toString();
    for (const QVariant& entry : list) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        auto position = AnglePositionPreset::fromDictionary(entry.toMap());
        if (!position)
            return std::nullopt;
        preset.positions.push_back(*position);
    }
    const QVariant color = dictionary.value(QStringLiteral("color"));
    if (color.typeId() == QMetaType::QString)
        preset.color = fromHex(color.toString().trimmed());
    preset.refreshPositionPresets();
    return preset;
}

namespace {

std::optional<AngleLayoutPreset> angleLayoutPresetStored(AngleLayoutPreset preset)
{
    if (!CoreDataController::shared()->insert(preset))
        return std::nullopt;
    preset.refreshPositionPresets();
    return preset;
}

} // namespace

std::optional<AngleLayoutPreset> AngleLayoutPreset::insert(const QString& title)
{
    AngleLayoutPreset preset;
    preset.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    preset.title = title;
    return angleLayoutPresetStored(std::move(preset));
}

std::optional<AngleLayoutPreset> AngleLayoutPreset::insert(const QVariantMap& dictionary)
{
    auto preset = fromDictionary(dictionary);
    if (!preset)
        return std::nullopt;
    return angleLayoutPresetStored(std::move(*preset));
}
