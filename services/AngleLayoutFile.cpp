#include "services/AngleLayoutFile.h"

#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace AngleLayoutFile {

ReadResult parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return localized("The file is not valid JSON (%@ at byte %@).", "angle layout file", error.errorString(),
            QString::number(error.offset));
    if (!document.isObject())
        return QVariantMap();
    const QJsonObject object = document.object();
    // Refused before the positions are converted, so that a huge list costs nothing more.
    const QJsonValue positions = object.value(QStringLiteral("positions"));
    if (positions.isArray() && positions.toArray().size() > AngleLayoutPreset::maximumPositions)
        return localized("The layout holds more than %@ positions.", "angle layout file",
            QString::number(AngleLayoutPreset::maximumPositions));
    return object.toVariantMap();
}

ReadResult read(const QString& path)
{
    const auto bytes = RegularFile::read(path, maximumBytes);
    if (!bytes) {
        if (bytes.error().kind == RegularFile::Failure::Kind::tooLarge)
            return localized("The file is larger than %@ bytes.", "angle layout file", QString::number(maximumBytes));
        if (bytes.error().kind == RegularFile::Failure::Kind::missing)
            return localized("The file does not exist.", "angle layout file");
        return RegularFile::describe(bytes.error(), maximumBytes);
    }
    return parse(*bytes);
}

std::optional<QString> write(AngleLayoutPreset layout, const QString& path)
{
    layout.apply();
    const QByteArray bytes
        = QJsonDocument(QJsonObject::fromVariantMap(layout.dictionaryRepresentation())).toJson(QJsonDocument::Compact);
    return AtomicFile::write(path, bytes);
}

} // namespace AngleLayoutFile
