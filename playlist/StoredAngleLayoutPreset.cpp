/*
 * Carries angle layout presets in a keyed archive and brings them back into the program. On the
 * way out, archive wraps each preset in a copy stripped of local ids and hot key, which encodes
 * itself and its positions. On the way in, unarchive registers the classes, decodes the list and
 * returns plain presets. These can then be shown as layouts marked as not imported, or written to
 * the local database as new rows by importAngleLayoutPreset.
 */
#include "playlist/StoredAngleLayoutPreset.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "services/CoreDataController.h"
#include "services/Functions.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

#include <QUuid>

#include <limits>
#include <mutex>

namespace {

// Clamps instead of casting directly: 40000 becomes 32767, where a plain cast would wrap to
// -25536.
qint16 shortValue(qint64 value)
{
    return qint16(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

} // namespace

void StoredAnglePositionPreset::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("x"), position.x);
    coder.encode(QStringLiteral("y"), position.y);
    // A missing rectangle is written as an empty one, so the key stands in each archive made here;
    // decode leaves the rectangle unset when the key is absent.
    coder.encode(QStringLiteral("rect"), position.rect.value_or(QRectF()));
    coder.encode(QStringLiteral("audio"), position.audio);
    coder.encode(QStringLiteral("scale"), position.scale);
    coder.encode(QStringLiteral("zIndex"), position.zIndex);
    coder.encode(QStringLiteral("angle"), position.angle);
}

std::shared_ptr<StoredAnglePositionPreset> StoredAnglePositionPreset::decode(KeyedUnarchiver& coder)
{
    AnglePositionPreset position;
    position.x = coder.decodeFloat(QStringLiteral("x"));
    position.y = coder.decodeFloat(QStringLiteral("y"));
    if (coder.containsValue(QStringLiteral("rect")))
        position.rect = coder.decodeRect(QStringLiteral("rect"));
    position.audio = coder.decodeBool(QStringLiteral("audio"));
    position.scale = coder.decodeFloat(QStringLiteral("scale"));
    // Archived integers are wider than the fields, so a number out of range ends at the nearest
    // limit.
    position.zIndex = shortValue(coder.decodeInt(QStringLiteral("zIndex")));
    position.angle = shortValue(coder.decodeInt(QStringLiteral("angle")));
    return std::make_shared<StoredAnglePositionPreset>(position);
}

StoredAngleLayoutPreset::StoredAngleLayoutPreset(AngleLayoutPreset copied)
    : preset(std::move(copied))
{
    // Only what the package carries: the store's rows and the hot key stay with the user's own preset.
    preset.id = 0;
    preset.hotkey.reset();
    for (auto& position : preset.positions) {
        position.id = 0;
        position.layout = 0;
    }
    // Brings the identifier into one spelling, upper case without braces. Text that is no uuid
    // gets a new random one, because decode refuses a layout without identifier; archiving such a
    // preset twice therefore gives two different identifiers. Decoded presets pass through here as
    // well and keep theirs.
    const QUuid uuid = QUuid::fromString(preset.uuid);
    preset.uuid = (uuid.isNull() ? QUuid::createUuid() : uuid).toString(QUuid::WithoutBraces).toUpper();
}

void StoredAngleLayoutPreset::encodeWithCoder(KeyedArchiver& coder) const
{
    // Each position is wrapped in its own archivable object, as the plain position struct has no
    // coding methods of its own here.
    std::vector<std::shared_ptr<StoredAnglePositionPreset>> positions;
    for (const auto& position : preset.positions)
        positions.push_back(std::make_shared<StoredAnglePositionPreset>(position));
    coder.encode(QStringLiteral("positionPresets"), positions);
    coder.encode(QStringLiteral("uuid"), QUuid::fromString(preset.uuid));
    coder.encode(QStringLiteral("title"), preset.title);
    if (preset.color)
        coder.encode(QStringLiteral("color"), *preset.color);
}

std::shared_ptr<StoredAngleLayoutPreset> StoredAngleLayoutPreset::decode(KeyedUnarchiver& coder)
{
    const QUuid uuid = coder.decodeUuid(QStringLiteral("uuid"));
    // The identifier is checked before anything else is read; the failure is reported to the coder
    // as well as by the null result.
    if (uuid.isNull()) {
        coder.failWithError(QStringLiteral("a stored angle layout without identifier"));
        return nullptr;
    }
    AngleLayoutPreset preset;
    preset.uuid = uuid.toString(QUuid::WithoutBraces).toUpper();
    preset.title = coder.decodeString(QStringLiteral("title"));
    if (coder.containsValue(QStringLiteral("color"))) {
        const QColor color = coder.decodeColor(QStringLiteral("color"));
        // An invalid colour counts as none, so the preset is kept without it.
        if (color.isValid())
            preset.color = color;
    }
    for (const auto& position : coder.decodeObjects<StoredAnglePositionPreset>(QStringLiteral("positionPresets")))
        preset.positions.push_back(position->position);
    return std::make_shared<StoredAngleLayoutPreset>(std::move(preset));
}

// The once flag makes repeated and concurrent calls harmless, and the checks inside leave a name
// alone that has been registered elsewhere.
void StoredAngleLayoutPreset::registerKeyedClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = KeyedClassRegistry::shared();
        if (!registry.isRegistered(QString::fromLatin1(archivedClassName)))
            registry.registerClass<StoredAngleLayoutPreset>(QString::fromLatin1(archivedClassName));
        if (!registry.isRegistered(QString::fromLatin1(StoredAnglePositionPreset::archivedClassName)))
            registry.registerClass<StoredAnglePositionPreset>(
                QString::fromLatin1(StoredAnglePositionPreset::archivedClassName));
    });
}

// Empty bytes mean that archiving failed; an empty list of presets is still handed to the archiver
// like any other.
QByteArray StoredAngleLayoutPreset::archive(const std::vector<AngleLayoutPreset>& presets)
{
    QVariantList list;
    for (const auto& preset : presets)
        list.append(KeyedCoding::toVariant(std::make_shared<StoredAngleLayoutPreset>(preset)));
    auto data = KeyedArchiver::archivedData(QVariant(list));
    return data ? *data : QByteArray();
}

std::optional<std::vector<AngleLayoutPreset>> StoredAngleLayoutPreset::unarchive(const QByteArray& data)
{
    registerKeyedClasses();
    // The class names handed over as allowed in the archive. A new kind of value in either
    // encodeWithCoder may need its class added here.
    KeyedUnarchiver::ClassNames allowed { QStringLiteral("NSArray"), QStringLiteral("NSString"),
        QStringLiteral("NSNumber"), QStringLiteral("NSUUID"), QStringLiteral("NSColor"),
        QString::fromLatin1(archivedClassName), QString::fromLatin1(StoredAnglePositionPreset::archivedClassName) };
    const auto root = KeyedUnarchiver::unarchivedObject(data, allowed);
    if (!root || root->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<AngleLayoutPreset> presets;
    for (const QVariant& element : root->toList()) {
        const auto stored = KeyedCoding::fromVariantAs<StoredAngleLayoutPreset>(element);
        // One element of another kind rejects the whole archive: two good presets and a bad one
        // give nothing, not two. An archive of an empty list gives an empty vector instead.
        if (!stored)
            return std::nullopt;
        presets.push_back(stored->preset);
    }
    return presets;
}

std::vector<std::shared_ptr<AngleLayout>> notImportedAngleLayouts(
    const std::vector<AngleLayoutPreset>& stored, const Angles& angles)
{
    std::vector<std::shared_ptr<AngleLayout>> result;
    const auto listed = [](const std::vector<std::shared_ptr<AngleLayout>>& layouts, const QUuid& uuid) {
        return std::any_of(
            layouts.begin(), layouts.end(), [&](const auto& layout) { return layout && layout->uuid == uuid; });
    };
    for (const auto& preset : stored) {
        const QUuid uuid = QUuid::fromString(preset.uuid);
        // Checking the result too keeps a preset that is stored twice from showing twice: for A,
        // B, A with B already among the user's layouts, a single A comes out. Uuids are compared
        // as values, so the case of their text does not matter.
        if ((angles.layouts() && listed(angles.layouts()->items, uuid)) || listed(result, uuid))
            continue;
        auto layout = angles.layoutFromPreset(preset);
        if (!layout)
            continue;
        // The changes are made to the new layout, not to the stored preset: "Wide" shows as "Wide
        // (not imported)", without colour or hot key.
        layout->title = preset.title + QStringLiteral(" (not imported)");
        layout->color.reset();
        layout->hotkey.reset();
        result.push_back(std::move(layout));
    }
    return result;
}

std::optional<AngleLayoutPreset> StoredAngleLayoutPreset::importAngleLayoutPreset(const AngleLayoutPreset& carried)
{
    const auto database = CoreDataController::shared();
    const QString key = QStringLiteral("uuid");
    // The store is searched by text, so the upper-case spelling and the one carried are both
    // tried. A failed fetch stops the import silently, since a duplicate could not be ruled out; a
    // match tells the user first.
    for (const QString& text : { carried.uuid.toUpper(), carried.uuid }) {
        const auto found = database->fetch<AngleLayoutPreset>(key, text);
        if (!found)
            return std::nullopt;
        if (!found->empty()) {
            Functions::runModalAlert(localized("There is already an angle layout preset with this unique id! We can "
                                               "not import it again!",
                                         "user tries so import the same angle layout file again"),
                { localized("Ok", "default ok button") }, AlertStyle::informational);
            return std::nullopt;
        }
    }
    AngleLayoutPreset imported = carried;
    // Ids of 0 mark the preset and its positions as new, so that they do not pass for rows that
    // exist already.
    imported.id = 0;
    for (auto& position : imported.positions) {
        position.id = 0;
        position.layout = 0;
    }
    if (!database->insert(imported))
        return std::nullopt;
    database->save();
    return imported;
}
