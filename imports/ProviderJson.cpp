/*
 * Parses a provider's JSON file into a document and picks typed values out of it. A file on disk
 * goes through the same parse step as bytes in memory, and the errors of both name the file. The
 * look-ups give nothing for a missing key or a wrong type, so a caller can tell these from a real
 * 0 or an empty text.
 */
#include "imports/ProviderJson.h"

#include "platform/Localized.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace ProviderJson {

Expected<QJsonDocument> parse(const QByteArray& bytes, const QString& name)
{
    // Checked here as well as in readFile(), because bytes can come in without passing through it.
    if (bytes.size() > maximumFileSize)
        return Error(localized("The file %@ is too large.", "provider import file error", name));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error(localized("The file %@ is not valid JSON.", "provider import file error", name));
    return document;
}

Expected<QJsonDocument> readFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const auto bytes = RegularFile::read(path, maximumFileSize);
    if (!bytes && bytes.error().kind == RegularFile::Failure::Kind::tooLarge)
        return Error(localized("The file %@ is too large.", "provider import file error", name));
    if (!bytes)
        return Error(localized("The file %@ cannot be read.", "provider import file error", name));
    return parse(*bytes, name);
}

std::optional<int> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 gives 3; 2.5 and 3000000000 give nothing.
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> string(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace ProviderJson
