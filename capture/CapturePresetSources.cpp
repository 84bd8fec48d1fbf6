/*
 * Moves capture presets between the local database and memory. A record carries its connections as
 * one keyed archive: `all` fetches the records and unpacks each archive through
 * `unarchiveConnections`, while `save` and `addConnection` both end in `store`, which packs the
 * whole list again and updates the record. The archive functions hold no state of their own, so
 * the two directions must agree on the root type and the class names. Sorting works on a loaded
 * list and leaves the database alone.
 */
#include "capture/CapturePresetSources.h"

#include "capture/CameraConnection.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "platform/KeyedArchiver.h"
#include "services/CoreDataController.h"
#include "services/Logging.h"
#include "services/StringExtensions.h"

#include <algorithm>

namespace {

// Needed before an archive is read, because objects are made from the class names found in it. It
// runs on each reading, so registering has to tolerate being repeated.
void registerConnectionClasses()
{
    HardwareCameraConnection::registerKeyedClass();
    NetworkCameraConnection::registerKeyedClass();
}

QString orSameAsInput(const QString& value)
{
    return value.isEmpty() ? QString::fromLatin1(CapturePresetSources::sameAsInput) : value;
}

} // namespace

std::shared_ptr<CapturePresetSources> CapturePresetSources::create(const QString& name)
{
    auto preset = std::make_shared<CapturePresetSources>();
    preset->record.name = name;
    preset->record.uuid = QUuid::createUuid();
    preset->record.remoteLiveOutput = QString::fromLatin1(sameAsInput);
    preset->record.remoteLiveCodec = QString::fromLatin1(sameAsInput);
    if (!CoreDataController::shared()->insert(preset->record))
        return nullptr;
    return preset;
}

CapturePresetSources::List CapturePresetSources::all()
{
    List presets;
    const auto records = CoreDataController::shared()->fetch<CapturePreset>();
    if (!records)
        return presets;
    for (const CapturePreset& record : *records) {
        auto preset = std::make_shared<CapturePresetSources>();
        preset->record = record;
        // An empty archive is no error, just a preset without stored sources, so it skips the
        // unarchiver.
        if (!record.connections.isEmpty()) {
            if (auto connections = unarchiveConnections(record.connections))
                preset->cameraConnections = std::move(*connections);
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

bool CapturePresetSources::save(const QUuid& uuid, const QString& name)
{
    // The null test comes first because two null UUIDs compare equal: without it a null argument
    // would rename a preset that has no identity.
    if (record.uuid.isNull() || record.uuid != uuid)
        return false;
    const QString previous = record.name;
    // `store` writes the record itself, so the new name has to be in place before the call and is
    // put back when the call fails.
    record.name = name;
    if (store())
        return true;
    record.name = previous;
    return false;
}

void CapturePresetSources::addConnection(std::shared_ptr<CameraConnection> connection)
{
    // The connection stays in the list even when storing fails; the next successful `store` writes
    // it, since the whole list is archived each time.
    cameraConnections.push_back(std::move(connection));
    store();
}

bool CapturePresetSources::holds(const QString& uniqueID) const
{
    // Entries must not be null here; `unarchiveConnections` keeps to that by refusing an archive
    // with an unusable element.
    return std::any_of(cameraConnections.begin(), cameraConnections.end(),
        [&](const auto& connection) { return connection->uniqueID == uniqueID; });
}

bool CapturePresetSources::store()
{
    const QByteArray archive = archiveConnections(cameraConnections);
    if (archive.isEmpty())
        return false;
    // Reached with a usable archive only, so a failed archiving leaves the record's previous bytes
    // in place.
    record.connections = archive;
    const auto database = CoreDataController::shared();
    // A refused update is logged by the database.
    if (!database->update(record))
        return false;
    database->save();
    return true;
}

QString CapturePresetSources::remoteLiveOutput() const
{
    return orSameAsInput(record.remoteLiveOutput);
}

QString CapturePresetSources::remoteLiveCodec() const
{
    return orSameAsInput(record.remoteLiveCodec);
}

QByteArray CapturePresetSources::archiveConnections(const std::vector<std::shared_ptr<CameraConnection>>& connections)
{
    // The root is a plain variant list, the one root type `unarchiveConnections` accepts.
    QVariantList list;
    for (const auto& connection : connections)
        list.append(KeyedCoding::toVariant(connection));
    auto data = KeyedArchiver::archivedData(QVariant(list));
    if (!data) {
        logInternal(QStringLiteral("The sources of a capture preset could not be archived: ")
                + data.error().localizedDescription(),
            QStringLiteral("CapturePreset.archive"));
        return QByteArray();
    }
    return *data;
}

std::optional<std::vector<std::shared_ptr<CameraConnection>>> CapturePresetSources::unarchiveConnections(
    const QByteArray& data)
{
    registerConnectionClasses();
    const auto root = KeyedUnarchiver::unarchivedObject(data, archivedClasses());
    if (!root || root->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<std::shared_ptr<CameraConnection>> connections;
    // One element that is not a connection refuses the whole archive, so the caller gets a
    // complete list or none, not a shortened one.
    for (const QVariant& element : root->toList()) {
        auto connection = KeyedCoding::fromVariantAs<CameraConnection>(element);
        if (!connection)
            return std::nullopt;
        connections.push_back(std::move(connection));
    }
    return connections;
}

KeyedUnarchiver::ClassNames CapturePresetSources::archivedClasses()
{
    // A further class that connections start to encode has to be added here as well, or it is not
    // among the names an archive may use.
    KeyedUnarchiver::ClassNames names = KeyedUnarchiver::jsonClasses();
    names << QString::fromLatin1(HardwareCameraConnection::archivedClassName)
          << QString::fromLatin1(NetworkCameraConnection::archivedClassName)
          << QString::fromLatin1(IPCaptureVideoCodec::archivedClassName)
          << QString::fromLatin1(IPCaptureAudioCodec::archivedClassName);
    return names;
}

void sortCapturePresets(CapturePresetSources::List& presets)
{
    std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
        // The flags differ here, so returning the first one's flag puts the default preset ahead
        // from either side: true when `a` is the default, false when `b` is.
        if (a->record.isDefault != b->record.isDefault)
            return a->record.isDefault;
        return localizedStandardCompare(a->record.name, b->record.name) < 0;
    });
}
