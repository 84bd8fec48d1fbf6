/*
 * Turns the bytes of a report file into a JSON dictionary and a report's JSON text back into bytes
 * for disk. Reading takes two calls: readBytes fetches the bytes within the size limit, and parse
 * then finds out which form they have. For a read-only copy, readOnlyData enciphers the text with
 * the same key that parse uses to decipher it, and write puts the result on disk. The functions
 * share no state, and failures come back as errors.
 */
#include "reports/ReportFile.h"

#include "platform/AtomicFile.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "services/AES.h"
#include "services/DocumentCipherKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringDecoder>

namespace {

// Text whose first character other than white space opens a JSON object or array; a byte further on that is not
// UTF-8 makes it damaged JSON, not a cipher.
bool looksLikeJsonText(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The first 4096 bytes are enough, since only the first visible character counts; a character
    // cut off at the end doesn't matter. Text with nothing but white space there is not taken for
    // JSON.
    const QString text = decoder.decode(data.left(4096));
    for (const QChar character : text) {
        if (character.isSpace() || character == QChar(0xfeff))
            continue;
        // The first character that is neither white space nor a byte order mark decides.
        return character == QLatin1Char('{') || character == QLatin1Char('[');
    }
    return false;
}

} // namespace

Expected<ReportFile::Contents> ReportFile::parse(const QByteArray& data)
{
    if (data.isEmpty())
        return Error(DocumentFailure(DocumentError::FileIsEmpty));
    if (data.size() > maximumFileSize)
        return Error(localized("The report is larger than %@ MB and is not read.", "report file",
            QString::number(maximumFileSize / (1024 * 1024))));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // JSON such as [1, 2] is not an error: it comes back as otherJson with an empty dictionary,
    // and the caller decides what to make of it.
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? Contents { Form::report, document.object() }
                                   : Contents { Form::otherJson, {}, false };

    AESError cipherError = AESError::decryptionFailed;
    const auto cipher = AES::withKeyString(DocumentCipherKeys::report(), &cipherError);
    if (!cipher)
        return Error(AESFailure(cipherError));
    const std::optional<QString> text = cipher->decrypt(data, &cipherError);
    // `error` still describes the first parse at this point; the second parse below overwrites it.
    // Text such as {"a":1, therefore reports its JSON mistake and byte offset.
    if (!text) {
        // Plain JSON that is merely malformed says what is wrong with it, not that it would not decipher.
        if (looksLikeJsonText(data))
            return Error(localized("The report is not valid JSON: %@ (at byte %@).", "report file", error.errorString(),
                QString::number(error.offset)));
        return Error(AESFailure(cipherError));
    }
    // Bytes that decipher by chance but hold no JSON are no read-only report.
    const QJsonDocument deciphered = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return Error(AESFailure(AESError::decryptionFailed));
    // For deciphered JSON that is an array, object() is empty; isDictionary tells this apart from
    // an empty report.
    return Contents { Form::readOnly, deciphered.object(), deciphered.isObject() };
}

Expected<QByteArray> ReportFile::readBytes(const QString& path)
{
    auto read = RegularFile::read(path, maximumFileSize);
    if (read)
        return std::move(*read);
    // A missing and an oversized file get errors of their own; the other kinds leave the switch
    // for the general message with the file's name.
    switch (read.error().kind) {
    case RegularFile::Failure::Kind::missing:
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    case RegularFile::Failure::Kind::tooLarge:
        return Error(localized("The report is larger than %@ MB and is not read.", "report file",
            QString::number(maximumFileSize / (1024 * 1024))));
    case RegularFile::Failure::Kind::notRegular:
    case RegularFile::Failure::Kind::unreadable:
        break;
    }
    return Error(localized("The report “%@” could not be read: %@", "report file", QFileInfo(path).fileName(),
        RegularFile::describe(read.error(), maximumFileSize)));
}

Expected<QByteArray> ReportFile::readOnlyData(const QByteArray& jsonData)
{
    AESError cipherError = AESError::encryptionFailed;
    const auto cipher = AES::withKeyString(DocumentCipherKeys::report(), &cipherError);
    if (!cipher)
        return Error(AESFailure(cipherError));
    // The cipher works on text, so the UTF-8 bytes become a string here, and parse makes them
    // bytes again after deciphering.
    std::optional<QByteArray> data = cipher->encrypt(QString::fromUtf8(jsonData), &cipherError);
    if (!data)
        return Error(AESFailure(cipherError));
    return *data;
}

std::optional<Error> ReportFile::write(const QString& path, const QByteArray& data, const QString& name)
{
    // A value in the optional is the reason for a failure; an empty one means the file was
    // written.
    if (auto reason = AtomicFile::write(path, data))
        return Error(localized("The report “%@” could not be written: %@", "report file", name, *reason));
    return std::nullopt;
}
