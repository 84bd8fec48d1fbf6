// Reading of highlight scheme files: the bytes of a file or the pasteboard as the file's dictionary, plain or
// deciphered, refused with the reason when they hold no board.
#include "scheme/HighlightschemeFile.h"

#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "scheme/HighlightschemeButtonTable.h"
#include "services/AES.h"
#include "services/DocumentCipherKeys.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace {

// The refusal, with the file where it is known and what is wrong with it (`reason`: "is no valid JSON …").
DocumentFailure notASchemeError(const QString& reason, const QString& file)
{
    const QString refusal
        = localized("The file is not a highlight scheme or it is damaged.", "highlight scheme file can not be read");
    return DocumentFailure(DocumentError::UnknownFileType,
        file.isEmpty() ? localized("%@ The data %@.", "a highlight scheme refused, and why", refusal, reason)
                       : localized("%@ “%@” %@.", "a highlight scheme file refused, and why", refusal, file, reason));
}

// Names the entries that are no button records; a table that has entries and no button record is no scheme.
Expected<HighlightschemeFile::Contents> checkedContents(HighlightschemeFile::Contents contents, const QString& file)
{
    const QJsonObject table = HighlightschemeButtonTable::table(contents.dictionary);
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!HighlightschemeButtonTable::isButtonEntry(it.key(), it.value(), table.size()))
            contents.skippedEntries.append(it.key());
    }
    if (!table.isEmpty() && contents.skippedEntries.size() == table.size())
        return Error(notASchemeError(localized("holds no button among its %@ entries",
                                         "why a highlight scheme is refused", QString::number(table.size())),
            file));
    return contents;
}

// `file` names the data in the refusal; empty for data of no file (the pasteboard).
Expected<HighlightschemeFile::Contents> parseNamed(const QByteArray& data, const QString& file)
{
    using Contents = HighlightschemeFile::Contents;
    if (data.size() > HighlightschemeFile::maximumFileSize)
        return Error(notASchemeError(localized("is larger than %@ bytes", "why a highlight scheme is refused",
                                         QString::number(HighlightschemeFile::maximumFileSize)),
            file));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::NoError) {
        if (!document.isObject())
            return Error(
                notASchemeError(localized("holds a list, not a board", "why a highlight scheme is refused"), file));
        return checkedContents(Contents { document.object(), false, {} }, file);
    }
    const QString notJson = localized("is no valid JSON (%@ at byte %@) and no enciphered board",
        "why a highlight scheme is refused", error.errorString(), QString::number(error.offset));
    const auto cipher = AES::withKeyString(DocumentCipherKeys::highlightscheme());
    if (!cipher)
        return Error(notASchemeError(notJson, file));
    const std::optional<QString> text = cipher->decrypt(data);
    if (!text)
        return Error(notASchemeError(notJson, file));
    const QJsonDocument deciphered = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !deciphered.isObject())
        return Error(notASchemeError(
            localized("is enciphered, but what it holds is no board", "why a highlight scheme is refused"), file));
    return checkedContents(Contents { deciphered.object(), true, {} }, file);
}

} // namespace

Expected<HighlightschemeFile::Contents> HighlightschemeFile::parse(const QByteArray& data)
{
    return parseNamed(data, {});
}

Expected<HighlightschemeFile::Contents> HighlightschemeFile::readFile(const QString& path)
{
    // A FIFO or a device would block the open or read for ever; a link is followed to what it names.
    const auto bytes = RegularFile::read(path, maximumFileSize);
    const QString file = QFileInfo(path).fileName();
    if (!bytes) {
        if (bytes.error().kind == RegularFile::Failure::Kind::missing)
            return Error(DocumentFailure(DocumentError::FileDoesNotExists));
        return Error(notASchemeError(localized("could not be read: %@", "why a highlight scheme is refused",
                                         RegularFile::describe(bytes.error(), maximumFileSize)),
            file));
    }
    return parseNamed(*bytes, file);
}
