/*
 * Turns the bytes of a property list into a settings map plus decoded layout presets, and prepares
 * such a map for writing again. Reading from a path is a size-bounded read followed by the same
 * parsing as for bytes, of whose failure only the error is passed on. Saving works on a map taken
 * by value, so unknown keys pass through while the versions and the layout archive are replaced.
 */
#include "playlist/PlaylistPackageSettings.h"

#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "playlist/StoredAngleLayoutPreset.h"
#include "services/SystemInformation.h"

#include <QFile>

#include <limits>

namespace {
const QString storedLayoutsKey = QStringLiteral("storedAngleLayouts");
}

Expected<PlaylistPackageSettings, PropertyList::ReadFailure> PlaylistPackageSettings::fromData(const QByteArray& data)
{
    auto parsed = PropertyList::read(data);
    if (!parsed)
        return parsed.error();
    if (parsed->typeId() != QMetaType::QVariantMap)
        return PropertyList::ReadFailure { localized("it holds no settings", "why a file of a document is damaged"),
            DocumentFailure(DocumentError::ProjectCorrupt) };
    PlaylistPackageSettings result;
    result.settings = parsed->toMap();
    const QVariant layouts = result.settings.value(storedLayoutsKey);
    // The raw value stays in the map whether or not it decodes; on failure only the decoded vector
    // stays empty.
    if (layouts.typeId() == QMetaType::QByteArray) {
        if (auto presets = StoredAngleLayoutPreset::unarchive(layouts.toByteArray()))
            result.storedAngleLayouts = std::move(*presets);
    }
    return result;
}

Expected<PlaylistPackageSettings> PlaylistPackageSettings::readFile(const QString& path)
{
    const auto bytes = RegularFile::read(path, maximumFileSize);
    if (!bytes)
        return Error(DocumentFailure(DocumentError::ProjectCorrupt));
    auto read = fromData(*bytes);
    if (!read)
        return read.error().error;
    return std::move(*read);
}

QVariantMap PlaylistPackageSettings::forSave(QVariantMap settings, const std::vector<AngleLayoutPreset>& layouts)
{
    const QVariant previous = settings.value(QStringLiteral("fileVersion"));
    const bool integer = previous.typeId() == QMetaType::LongLong || previous.typeId() == QMetaType::Int
        || previous.typeId() == QMetaType::ULongLong || previous.typeId() == QMetaType::UInt;
    // A stored integer 7 becomes 8, while a missing value or the text "7" gives 1. The largest
    // qint64 also gives 1, because adding to it would overflow.
    const qint64 version = integer ? previous.toLongLong() : 0;
    settings.insert(QStringLiteral("applicationVersion"), appVersionString());
    settings.insert(QStringLiteral("fileVersion"),
        qint64(integer && version < std::numeric_limits<qint64>::max() ? version + 1 : 1));
    settings.insert(storedLayoutsKey, StoredAngleLayoutPreset::archive(layouts));
    return settings;
}
