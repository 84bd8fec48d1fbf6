/*
 * Converts the map of stored values to and from the bytes kept on disk. Reading takes two passes
 * over the same bytes: a scanner first walks the whole layout without building values, and only
 * when it finds no failure does QDataStream decode them. The scanner shares one read position and
 * one recorded failure among its methods, which call each other recursively for nested lists and
 * maps. Its walk has to mirror what the writing side streams, so a change to the stream version or
 * to the kinds of value kept must be made on both sides.
 */
#include "platform/UserDefaultsFile.h"

#include "platform/Localized.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QMetaType>
#include <QString>

#include <optional>

namespace {

constexpr quint32 fileMagic = 0x51444654; // "QDFT"
constexpr quint32 fileVersion = 1;
constexpr quint32 nullLength = 0xffffffff;

// Walks the stream as QDataStream would read it, allocating nothing, so that QDataStream itself only ever
// sees counts and lengths the bytes can hold.
class DefaultsScanner {
public:
    // Keeps a reference to the bytes, so they must outlive the scanner.
    explicit DefaultsScanner(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    // Returns the reason the file is refused, or nothing when all of it was accepted. When map()
    // fails it has already recorded why, so the check for trailing bytes runs only after a
    // complete walk.
    std::optional<QString> scanFile()
    {
        quint32 magic = 0;
        quint32 version = 0;
        if (!number(magic) || !number(version) || magic != fileMagic || version != fileVersion)
            fail("it is not a settings file of this application");
        else if (map(0) && m_at != m_bytes.size())
            fail("there are bytes after its end");
        return m_failure;
    }

private:
    // Reads a big-endian integer, QDataStream's default byte order: 00 00 01 02 gives 258. The
    // position moves only on success, so a failure is reported at the byte where the number should
    // have started.
    template <typename Number> bool number(Number& value)
    {
        if (m_bytes.size() - m_at < qsizetype(sizeof(Number)))
            return false;
        // The bytes are gathered in the unsigned type, so that the shifts never work on a negative
        // number; the sign comes back with the cast to Number.
        std::make_unsigned_t<Number> raw = 0;
        for (size_t i = 0; i < sizeof(Number); ++i)
            raw = std::make_unsigned_t<Number>((raw << 8) | quint8(m_bytes[m_at + qsizetype(i)]));
        value = Number(raw);
        m_at += qsizetype(sizeof(Number));
        return true;
    }

    bool skip(qsizetype count)
    {
        // Comparing with what remains, rather than adding count to the position, keeps the sum
        // from overflowing.
        if (count < 0 || m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }

    // Returns false so that callers can record a reason and give up in one expression, as in
    // "skip(8) || fail(...)". number() and skip() record nothing themselves, so whoever calls them
    // must do it.
    bool fail(const char* reason)
    {
        // The first reason is kept, being the one nearest to the damage.
        if (!m_failure)
            m_failure = QStringLiteral("%1 (at byte %2)").arg(QString::fromUtf8(reason)).arg(m_at);
        return false;
    }

    // Reads an element count and refuses it unless that many elements of the smallest possible
    // size fit in the remaining bytes. With 25 bytes left, a map count of 3 at 10 bytes an entry
    // needs 30 and is refused before QDataStream could reserve room for it.
    bool count(quint32& value, qsizetype smallestElement)
    {
        if (!number(value))
            return fail("it ends early");
        if (value > UserDefaultsFile::maximumCount || qsizetype(value) * smallestElement > m_bytes.size() - m_at)
            return fail("a list or map is longer than the file");
        return true;
    }

    // A QString (UTF-16) or QByteArray: a length, or all ones for null, then the bytes.
    bool text(bool utf16, QString* read = nullptr)
    {
        quint32 length = 0;
        if (!number(length))
            return fail("it ends early");
        // A null text has no bytes after its length, and `read` is left as the caller set it.
        if (length == nullLength)
            return true;
        // The length counts bytes, not characters, so UTF-16 text must have an even one.
        if ((utf16 && length % 2 != 0) || qsizetype(length) > m_bytes.size() - m_at)
            return fail("a text is longer than the file");
        if (read) {
            QString value(qsizetype(length / 2), Qt::Uninitialized);
            for (qsizetype i = 0; i < value.size(); ++i)
                value[i] = QChar(char16_t((quint8(m_bytes[m_at + 2 * i]) << 8) | quint8(m_bytes[m_at + 2 * i + 1])));
            *read = value;
        }
        m_at += qsizetype(length);
        return true;
    }

    bool dateTime()
    {
        qint8 spec = 0;
        // The date takes 8 bytes and the time of day 4, followed by one byte for the kind of time,
        // which decides what comes next.
        if (!skip(8 + 4) || !number(spec))
            return fail("it ends early");
        switch (spec) {
        case Qt::LocalTime:
        case Qt::UTC:
            return true;
        case Qt::OffsetFromUTC:
            return skip(4) || fail("it ends early");
        case Qt::TimeZone: {
            QString id;
            if (!text(true, &id))
                return false;
            // A zone of a fixed offset carries its names and offset after the marker.
            if (id == QLatin1String("OffsetFromUtc"))
                return text(true) && (skip(4) || fail("it ends early")) && text(true) && text(true)
                    && (skip(4) || fail("it ends early")) && text(true);
            return true;
        }
        default:
            return fail("a date has an unknown kind of time");
        }
    }

    // A value is its type number, a null flag and then its data. The data is walked even when the
    // flag is set, since QDataStream writes it either way.
    bool variant(int depth)
    {
        quint32 type = 0;
        qint8 isNull = 0;
        if (!number(type) || !number(isNull))
            return fail("it ends early");
        switch (type) {
        case QMetaType::Bool:
            return skip(1) || fail("it ends early");
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Float: // written in double precision
            return skip(8) || fail("it ends early");
        case QMetaType::QString:
            return text(true);
        case QMetaType::QByteArray:
            return text(false);
        case QMetaType::QDateTime:
            return dateTime();
        case QMetaType::QVariantList:
            // Only containers raise the depth. The top map is at 0, so containers down to depth 32
            // pass and one at 33 is refused, which bounds the recursion here and in QDataStream
            // afterwards.
            return list(depth + 1);
        case QMetaType::QVariantMap:
            return map(depth + 1);
        default:
            return fail("it holds a kind of value settings never hold");
        }
    }

    bool list(int depth)
    {
        if (depth > UserDefaultsFile::maximumDepth)
            return fail("lists and maps are nested too deeply");
        quint32 elements = 0;
        if (!count(elements, 6)) // the smallest value: a type, a null flag and a bool
            return false;
        for (quint32 i = 0; i < elements; ++i) {
            if (!variant(depth))
                return false;
        }
        return true;
    }

    bool map(int depth)
    {
        if (depth > UserDefaultsFile::maximumDepth)
            return fail("lists and maps are nested too deeply");
        quint32 entries = 0;
        // The smallest entry is an empty or null key, which is just its 4-byte length, and a
        // 6-byte bool value.
        if (!count(entries, 4 + 6))
            return false;
        for (quint32 i = 0; i < entries; ++i) {
            if (!text(true) || !variant(depth))
                return false;
        }
        return true;
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    std::optional<QString> m_failure;
};

// The reason is a clause that continues the message after its colon, such as "it ends early (at
// byte 12)".
Error settingsDamaged(const QString& reason)
{
    return Error(localized("The settings file is damaged: %@.", "Error when the settings file cannot be read", reason));
}

} // namespace

Expected<QVariantMap> UserDefaultsFile::read(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QVariantMap();
    if (bytes.size() > maximumFileSize)
        return settingsDamaged(QStringLiteral("it is larger than %1 MB").arg(maximumFileSize / (1024 * 1024)));
    // Must come before the stream is used: QDataStream acts on counts and nesting as it meets
    // them.
    if (auto failure = DefaultsScanner(bytes).scanFile())
        return settingsDamaged(*failure);
    QDataStream in(bytes);
    // Has to be the version set in write(), because the layout of dates and variants depends on
    // it.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    QVariantMap values;
    in >> magic >> version >> values;
    // The magic and version were compared by the scanner and are read here only to step over them.
    // This check catches any disagreement between the two passes.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return settingsDamaged(QStringLiteral("its values cannot be read"));
    return values;
}

bool UserDefaultsFile::write(QIODevice& device, const QVariantMap& values)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    // The order is the file format: scanFile() and read() expect the magic, the version and then
    // the map.
    out << fileMagic << fileVersion << values;
    return out.status() == QDataStream::Ok;
}

QByteArray UserDefaultsFile::toBytes(const QVariantMap& values)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, values);
    return bytes;
}
