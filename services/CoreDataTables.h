/*
 * Moves records between C++ and SQLite. On the way in, Entity<T>::values() turns a record into a
 * list of SqlValue through the toSql overloads, and Statement binds that list to SQL parameters.
 * On the way out, Statement::row() copies the current result row into an SqlRow, which
 * Entity<T>::record() reads back through the as... functions. Position is the only link between
 * these steps, so the attribute table, values(), record() and the columns that columnList()
 * selects must agree in order. NULL stands for an unset value in both directions.
 */
#pragma once

// The stored form of the database's records: SQL values and statements, one table per record type, and the
// layout of the tables. Used by CoreDataController only.

#include "services/AngleLayoutPreset.h"
#include "services/AnglePositionPreset.h"
#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "services/CapturePreset.h"
#include "services/DatabaseJsonColumns.h"
#include "services/PlaylistTitleSlide.h"
#include "services/PlaylistTitleSlideConfiguration.h"
#include "services/QorlLogging.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "services/WebHookWhiteBlackListItem.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace CoreDataTables {

// Identifiers in SQL text come only from the constant tables below; values are always bound.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlRow = std::vector<SqlValue>; // column 0 is the row id, then the attributes in order

const int busyTimeoutMs = 1000;
// Pages of write-ahead log (of 4 KiB) after which a checkpoint copies them into the file: SQLite's own default.
const int checkpointPages = 1000;

// SQLite keeps this message only until the next call on the same connection, so take it right
// after the failure. The returned string is a copy and stays valid.
inline QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Owns one prepared statement for a single run: bind, step, then row() for each result. There is
// no reset, and SQLite refuses new bindings once stepping has begun, so binding the parameters
// must come first.
class Statement {
public:
    // Compiles only the first statement in the text, since the tail pointer is null; use execute()
    // for scripts. A failed compile leaves m_statement null, which isValid(), bind() and step()
    // then report.
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    // Finalizing null does nothing, so a failed compile needs no special case. The object must be
    // gone before the connection closes, because sqlite3_close refuses while statements are open.
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would hold the same handle, and the second destructor would finalize it again.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement; }

    // Picks the SQLite call from the type the variant holds. False means that the statement never
    // compiled or that SQLite rejected the value, for example for an index beyond the last
    // parameter.
    bool bind(int index, const SqlValue& value) // 1-based
    {
        if (!m_statement)
            return false;
        int result = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value)) {
            result = sqlite3_bind_null(m_statement, index);
        } else if (auto* integer = std::get_if<qint64>(&value)) {
            result = sqlite3_bind_int64(m_statement, index, *integer);
        } else if (auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(m_statement, index, *real);
        } else if (auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            // The UTF-8 buffer dies at the end of this block, before step() runs, so
            // SQLITE_TRANSIENT makes SQLite take its own copy. An empty string is stored as empty
            // text, not as NULL.
            result = sqlite3_bind_text64(
                m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto* bytes = std::get_if<QByteArray>(&value)) {
            // An empty array is bound as a blob of length zero, which keeps it distinct from the
            // NULL that toSql() gives for a null array.
            result = bytes->isEmpty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                      : sqlite3_bind_blob64(m_statement, index, bytes->constData(),
                                          sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
        }
        return result == SQLITE_OK;
    }

    // Binds consecutive parameters: three values with first = 2 go to parameters 2, 3 and 4. It
    // stops at the first failure and leaves the earlier ones bound, so a false result means the
    // statement should not be stepped.
    bool bindAll(const std::vector<SqlValue>& values, int first = 1)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            if (!bind(first + int(i), values[i]))
                return false;
        }
        return true;
    }

    // SQLITE_MISUSE makes a failed compile look like an error to the caller and not like a query
    // without rows.
    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE; }

    // Valid only after step() has returned SQLITE_ROW. All values are copied out, so the result
    // survives the next step() and the statement itself.
    SqlRow row() const
    {
        SqlRow values;
        const int count = sqlite3_column_count(m_statement);
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            // The type is that of the stored value, not of the column's declaration, because
            // SQLite lets one column hold different types. The as... functions therefore accept
            // more than one alternative.
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER:
                values.emplace_back(qint64(sqlite3_column_int64(m_statement, i)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(m_statement, i));
                break;
            case SQLITE_TEXT:
                values.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i)),
                        sqlite3_column_bytes(m_statement, i)));
                break;
            case SQLITE_BLOB: {
                const int size = sqlite3_column_bytes(m_statement, i);
                const void* data = sqlite3_column_blob(m_statement, i);
                // SQLite returns a null pointer for a blob of length zero. QByteArray("") is empty
                // but not null, so writing the record back gives an empty blob again and not NULL.
                values.emplace_back(size > 0 ? QByteArray(static_cast<const char*>(data), size) : QByteArray(""));
                break;
            }
            default:
                values.emplace_back(std::monostate());
            }
        }
        return values;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Runs SQL without values (schema and transaction control only).
inline bool execute(sqlite3* db, const char* sql, QString* failure = nullptr)
{
    // sqlite3_exec runs each statement of the script in turn and stops at the first error. Without
    // an enclosing transaction the statements before it stay in effect, which matters for schema
    // steps such as ADD COLUMN that cannot run twice.
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // Must come before the message is freed. The connection's own text serves when SQLite supplied
    // none, and on success the caller's string is left as it was.
    if (failure)
        *failure = message ? QString::fromUtf8(message) : errorText(db);
    sqlite3_free(message);
    return false;
}

// Conversions between record fields and stored values.

inline SqlValue toSql(bool value)
{
    // Wrap string literals in QString before calling toSql: a bare literal would choose this
    // overload, as a pointer converts to bool ahead of any class conversion, and would be stored
    // as 1.
    return qint64(value ? 1 : 0);
}
inline SqlValue toSql(qint16 value)
{
    return qint64(value);
}
inline SqlValue toSql(float value)
{
    // Widening is exact: 0.1f is stored as roughly 0.10000000149, and the float() casts in
    // record() give 0.1f back. A double 0.1 does not compare equal to that stored value.
    return double(value);
}
inline SqlValue toSql(double value)
{
    // SQLite stores NaN as NULL, which asReal() reads back as 0.
    return value;
}
inline SqlValue toSql(const QString& value)
{
    // Null and empty differ here: a null string becomes NULL, an empty one stays empty text.
    return value.isNull() ? SqlValue() : SqlValue(value);
}
inline SqlValue toSql(const QByteArray& value)
{
    return value.isNull() ? SqlValue() : SqlValue(value);
}
inline SqlValue toSql(const QUuid& value)
{
    return value.isNull() ? SqlValue() : SqlValue(value.toString(QUuid::WithoutBraces));
}
inline SqlValue toSql(const QDateTime& value)
{
    // Milliseconds since the epoch in UTC, so rows sort and compare by time as plain integers
    // whatever zone the value carried.
    return value.isValid() ? SqlValue(qint64(value.toMSecsSinceEpoch())) : SqlValue();
}
// Colour text: red, green, blue and alpha as eight upper-case hexadecimal digits.
inline SqlValue toSql(const std::optional<QColor>& value)
{
    if (!value || !value->isValid())
        return {};
    // The colour may be held in another model such as HSV, so it is converted before its channels
    // are read. Orange (255, 128, 0) with full alpha gives FF8000FF; the padding to two digits
    // keeps each channel at its fixed place for asColor().
    const QColor rgb = value->toRgb();
    return QStringLiteral("%1%2%3%4")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .arg(rgb.alpha(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
// The rectangle dictionary {"x", "y", "width", "height"} as JSON.
inline SqlValue toSql(const std::optional<QRectF>& value)
{
    if (!value)
        return {};
    // QJsonObject keeps its keys sorted, so equal rectangles give equal text whatever the order
    // here: (0, 0, 1, 0.5) becomes {"height":0.5,"width":1,"x":0,"y":0}.
    const QJsonObject object { { "x", value->x() }, { "y", value->y() }, { "width", value->width() },
        { "height", value->height() } };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
// A hot key's three values as JSON.
inline SqlValue toSql(const std::optional<HotKey>& value)
{
    if (!value)
        return {};
    QJsonObject object { { "modifierFlags", double(value->modifierFlags()) } };
    // The two optional members are left out when unset, so their absence is what marks them as
    // unset in the stored text.
    if (value->stringValue())
        object.insert("stringValue", *value->stringValue());
    if (value->keyCode())
        object.insert("keyCode", int(*value->keyCode()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
// Words without spaces (addresses), one space between them; none is NULL.
inline SqlValue toSql(const QStringList& words)
{
    // asWords() is the inverse, and holds only while no word contains a space: the single word "a
    // b" would come back as two.
    return words.isEmpty() ? SqlValue() : SqlValue(words.join(QLatin1Char(' ')));
}
inline SqlValue toSqlId(qint64 id)
{
    // Row ids start at 1 here, and 0 means no row. NULL is needed for that case because a foreign
    // key check skips NULL but would look for a parent row with id 0.
    return id > 0 ? SqlValue(id) : SqlValue();
}

inline qint64 asInteger(const SqlValue& value)
{
    // NULL, text and blobs fall through to 0, so a missing number and a stored 0 look the same to
    // the caller.
    if (auto* integer = std::get_if<qint64>(&value))
        return *integer;
    // Drops the fraction toward zero: 2.9 becomes 2.
    if (auto* real = std::get_if<double>(&value))
        return qint64(*real);
    return 0;
}
inline double asReal(const SqlValue& value)
{
    if (auto* real = std::get_if<double>(&value))
        return *real;
    if (auto* integer = std::get_if<qint64>(&value))
        return double(*integer);
    return 0;
}
inline QString asText(const SqlValue& value)
{
    // NULL and numbers give a null string. For NULL this restores what toSql() was given; a number
    // is not turned into its digits.
    if (auto* text = std::get_if<QString>(&value))
        return *text;
    if (auto* bytes = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*bytes);
    return {};
}
inline QStringList asWords(const SqlValue& value)
{
    // Skipping empty parts makes NULL and empty text an empty list instead of a list with one
    // empty word.
    return asText(value).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
inline QByteArray asBytes(const SqlValue& value)
{
    if (auto* bytes = std::get_if<QByteArray>(&value))
        return *bytes;
    if (auto* text = std::get_if<QString>(&value))
        return text->toUtf8();
    return {};
}
inline QUuid asUuid(const SqlValue& value)
{
    // Accepts the form without braces that toSql() writes. Text that is no UUID gives a null one,
    // which would be stored as NULL.
    return QUuid::fromString(asText(value));
}
inline QDateTime asDate(const SqlValue& value)
{
    // Without this test NULL would pass through asInteger() as 0 and become the first moment of
    // 1970 instead of an invalid date.
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return QDateTime::fromMSecsSinceEpoch(asInteger(value));
}
inline std::optional<QColor> asColor(const SqlValue& value)
{
    const QString text = asText(value);
    // Accepts RRGGBB as well as the RRGGBBAA that toSql() writes. Other lengths, NULL included,
    // mean no colour.
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint number = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits carry no alpha, so the colour is opaque. With eight, everything sits one byte
    // higher: FF8000FF gives red 255, green 128, blue 0 and alpha 255.
    if (text.size() == 6)
        return QColor(int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
    return QColor(
        int((number >> 24) & 0xFF), int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
}
inline std::optional<QRectF> asRect(const SqlValue& value)
{
    // The column holds text, which asBytes() turns into UTF-8 for the JSON reader.
    return DatabaseJsonColumns::rect(asBytes(value));
}
inline std::optional<HotKey> asHotkey(const SqlValue& value)
{
    return DatabaseJsonColumns::hotKey(asBytes(value));
}

// A predicate's value in the stored form of its attribute.
inline SqlValue toSql(const QVariant& value)
{
    // NULL matches nothing under SQL's = operator; a comparison with it needs IS.
    if (!value.isValid() || value.isNull())
        return {};
    // A comparison finds a row only if the value has the form that values() wrote, so dates,
    // colours and UUIDs go through the same overloads as record fields. A type not listed is
    // compared as its text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return toSql(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Goes straight to qint64, because the integer overload of toSql() takes only 16 bits.
        return qint64(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QUuid:
        return toSql(value.toUuid());
    case QMetaType::QDateTime:
        return toSql(value.toDateTime());
    case QMetaType::QColor:
        return toSql(std::optional<QColor>(value.value<QColor>()));
    default:
        return value.toString();
    }
}

// One table per record type: its entity name and stored attributes, in column order.
template <typename Record> struct Entity;

// The pattern for every Entity: attributes[i] is filled by values()[i] and read from c[i + 1],
// because c[0] is the row id, which values() leaves out. record() does not check the row's length,
// so the query must select all columns in columnList() order. A new attribute goes into all three
// places and into the schema.
template <> struct Entity<QorlLogging> {
    static constexpr const char* name = "QorlLogging";
    static constexpr std::array attributes { "date", "type", "message" };
    static std::vector<SqlValue> values(const QorlLogging& r)
    {
        return { toSql(r.date), toSql(r.type), toSql(r.message) };
    }
    // Brace initialisation follows the declaration order of the struct's members. Type and message
    // are both text, so swapping them there would still compile and exchange their contents.
    static QorlLogging record(const SqlRow& c) { return { asInteger(c[0]), asDate(c[1]), asText(c[2]), asText(c[3]) }; }
};

// The uuid is plain text here and is stored as it stands, unlike the one in CapturePreset. An
// unset hot key or colour becomes NULL and returns as nullopt.
template <> struct Entity<AngleLayoutPreset> {
    static constexpr const char* name = "AngleLayoutPreset";
    static constexpr std::array attributes { "uuid", "title", "hotkey", "color" };
    static std::vector<SqlValue> values(const AngleLayoutPreset& r)
    {
        return { toSql(r.uuid), toSql(r.title), toSql(r.hotkey), toSql(r.color) };
    }
    static AngleLayoutPreset record(const SqlRow& c)
    {
        AngleLayoutPreset r;
        r.id = asInteger(c[0]);
        r.uuid = asText(c[1]);
        r.title = asText(c[2]);
        r.hotkey = asHotkey(c[3]);
        r.color = asColor(c[4]);
        return r;
    }
};

// The layout attribute holds the row id of an AngleLayoutPreset. While foreign keys are enforced,
// that row must exist before a position refers to it, and deleting it deletes its positions too.
template <> struct Entity<AnglePositionPreset> {
    static constexpr const char* name = "AnglePositionPreset";
    static constexpr std::array attributes { "angle", "audio", "rect", "x", "y", "scale", "zIndex", "layout" };
    static std::vector<SqlValue> values(const AnglePositionPreset& r)
    {
        return { toSql(r.angle), toSql(r.audio), toSql(r.rect), toSql(r.x), toSql(r.y), toSql(r.scale), toSql(r.zIndex),
            toSqlId(r.layout) };
    }
    static AnglePositionPreset record(const SqlRow& c)
    {
        AnglePositionPreset r;
        r.id = asInteger(c[0]);
        // Safe narrowing, as the field written was a qint16 too; a larger number put into the
        // column by other means would lose its high bits.
        r.angle = qint16(asInteger(c[1]));
        r.audio = asInteger(c[2]) != 0;
        r.rect = asRect(c[3]);
        r.x = float(asReal(c[4]));
        r.y = float(asReal(c[5]));
        r.scale = float(asReal(c[6]));
        r.zIndex = qint16(asInteger(c[7]));
        // NULL reads as 0, which toSqlId() turns back into NULL, so a position without a layout
        // survives a round trip.
        r.layout = asInteger(c[8]);
        return r;
    }
};

// Flags are stored as 0 or 1, and NULL reads as false. The connections are an opaque blob at this
// level: they are copied both ways without being parsed.
template <> struct Entity<CapturePreset> {
    static constexpr const char* name = "CapturePreset";
    static constexpr std::array attributes { "isDefault", "uuid", "name", "connections", "startRemoteServer",
        "startWebHook", "remoteLiveOutput", "remoteLiveCodec" };
    static std::vector<SqlValue> values(const CapturePreset& r)
    {
        return { toSql(r.isDefault), toSql(r.uuid), toSql(r.name), toSql(r.connections), toSql(r.startRemoteServer),
            toSql(r.startWebHook), toSql(r.remoteLiveOutput), toSql(r.remoteLiveCodec) };
    }
    static CapturePreset record(const SqlRow& c)
    {
        CapturePreset r;
        r.id = asInteger(c[0]);
        r.isDefault = asInteger(c[1]) != 0;
        r.uuid = asUuid(c[2]);
        r.name = asText(c[3]);
        r.connections = asBytes(c[4]);
        r.startRemoteServer = asInteger(c[5]) != 0;
        r.startWebHook = asInteger(c[6]) != 0;
        r.remoteLiveOutput = asText(c[7]);
        r.remoteLiveCodec = asText(c[8]);
        return r;
    }
};

// Name and uniqueID are both text, so only their order in the three members keeps them apart. The
// schema puts no UNIQUE constraint on uniqueID, so the table itself accepts duplicates.
template <> struct Entity<CaptureDeviceNames> {
    static constexpr const char* name = "CaptureDeviceNames";
    static constexpr std::array attributes { "name", "uniqueID" };
    static std::vector<SqlValue> values(const CaptureDeviceNames& r) { return { toSql(r.name), toSql(r.uniqueID) }; }
    static CaptureDeviceNames record(const SqlRow& c) { return { asInteger(c[0]), asText(c[1]), asText(c[2]) }; }
};

template <> struct Entity<CaptureDeviceOffsets> {
    static constexpr const char* name = "CaptureDeviceOffsets";
    static constexpr std::array attributes { "offset", "uniqueID" };
    static std::vector<SqlValue> values(const CaptureDeviceOffsets& r)
    {
        return { toSql(r.offset), toSql(r.uniqueID) };
    }
    static CaptureDeviceOffsets record(const SqlRow& c) { return { asInteger(c[0]), asReal(c[1]), asText(c[2]) }; }
};

// Both images live in the row as blobs, so a query over columnList() loads them in full each time.
// The margins are numbers, while textFontSize and logoPosition are text.
template <> struct Entity<PlaylistTitleSlideConfiguration> {
    static constexpr const char* name = "PlaylistTitleSlideConfiguration";
    static constexpr std::array attributes { "backgroundColor", "titleColor", "subtitleColor", "textColor",
        "backgroundImage", "logo", "font", "marginLeft", "marginRight", "marginTop", "marginBottom", "textFontSize",
        "logoPosition" };
    static std::vector<SqlValue> values(const PlaylistTitleSlideConfiguration& r)
    {
        return { toSql(r.backgroundColor), toSql(r.titleColor), toSql(r.subtitleColor), toSql(r.textColor),
            toSql(r.backgroundImage), toSql(r.logo), toSql(r.font), toSql(r.marginLeft), toSql(r.marginRight),
            toSql(r.marginTop), toSql(r.marginBottom), toSql(r.textFontSize), toSql(r.logoPosition) };
    }
    static PlaylistTitleSlideConfiguration record(const SqlRow& c)
    {
        PlaylistTitleSlideConfiguration r;
        r.id = asInteger(c[0]);
        r.backgroundColor = asColor(c[1]);
        r.titleColor = asColor(c[2]);
        r.subtitleColor = asColor(c[3]);
        r.textColor = asColor(c[4]);
        r.backgroundImage = asBytes(c[5]);
        r.logo = asBytes(c[6]);
        r.font = asText(c[7]);
        r.marginLeft = float(asReal(c[8]));
        r.marginRight = float(asReal(c[9]));
        r.marginTop = float(asReal(c[10]));
        r.marginBottom = float(asReal(c[11]));
        r.textFontSize = asText(c[12]);
        r.logoPosition = asText(c[13]);
        return r;
    }
};

template <> struct Entity<PlaylistTitleSlide> {
    static constexpr const char* name = "PlaylistTitleSlide";
    static constexpr std::array attributes { "name", "configuration" };
    static std::vector<SqlValue> values(const PlaylistTitleSlide& r)
    {
        // Only the link is written, not the configuration's contents. The configuration needs its
        // own row id before the slide is saved, since an id of 0 is stored as NULL and the link is
        // lost.
        return { toSql(r.name), toSqlId(r.configuration ? r.configuration->id : 0) };
    }
    // The configuration comes with its id only; the fetch fills in the rest.
    static PlaylistTitleSlide record(const SqlRow& c)
    {
        PlaylistTitleSlide r;
        r.id = asInteger(c[0]);
        r.name = asText(c[1]);
        // The column is NULL when no configuration was set, or after ON DELETE SET NULL has
        // cleared it. Both read as 0 and leave the slide without one.
        if (const qint64 configuration = asInteger(c[2]); configuration > 0) {
            r.configuration = PlaylistTitleSlideConfiguration();
            r.configuration->id = configuration;
        }
        return r;
    }
};

// The acceptedAddresses column comes from the version 2 schema step, so columnList() for this type
// works only once that step has run. The same holds for WebHookWhiteBlackListItem.
template <> struct Entity<RemoteServerWhiteBlackListItem> {
    static constexpr const char* name = "RemoteServerWhiteBlackListItem";
    static constexpr std::array attributes { "displayName", "deviceID", "securityRaw", "white", "acceptedAddresses" };
    static std::vector<SqlValue> values(const RemoteServerWhiteBlackListItem& r)
    {
        return { toSql(r.displayName), toSql(r.deviceID), toSql(r.securityRaw), toSql(r.white),
            toSql(r.acceptedAddresses) };
    }
    static RemoteServerWhiteBlackListItem record(const SqlRow& c)
    {
        return { asInteger(c[0]), asText(c[1]), asText(c[2]), asText(c[3]), asInteger(c[4]) != 0, asWords(c[5]) };
    }
};

template <> struct Entity<WebHookWhiteBlackListItem> {
    static constexpr const char* name = "WebHookWhiteBlackListItem";
    static constexpr std::array attributes { "displayName", "deviceID", "white", "acceptedAddresses" };
    static std::vector<SqlValue> values(const WebHookWhiteBlackListItem& r)
    {
        return { toSql(r.displayName), toSql(r.deviceID), toSql(r.white), toSql(r.acceptedAddresses) };
    }
    static WebHookWhiteBlackListItem record(const SqlRow& c)
    {
        return { asInteger(c[0]), asText(c[1]), asText(c[2]), asInteger(c[3]) != 0, asWords(c[4]) };
    }
};

// Version 1 of the layout. Later versions add steps to `migrate`, never edit this one.
const char* const schemaVersion1 = R"sql(
CREATE TABLE IF NOT EXISTS "QorlLogging" ("id" INTEGER PRIMARY KEY, "date" INTEGER, "type" TEXT, "message" TEXT);
CREATE INDEX IF NOT EXISTS "QorlLogging_type" ON "QorlLogging" ("type");
CREATE INDEX IF NOT EXISTS "QorlLogging_date" ON "QorlLogging" ("date");
CREATE TABLE IF NOT EXISTS "AngleLayoutPreset" ("id" INTEGER PRIMARY KEY, "uuid" TEXT, "title" TEXT, "hotkey" TEXT,
    "color" TEXT);
CREATE TABLE IF NOT EXISTS "AnglePositionPreset" ("id" INTEGER PRIMARY KEY, "angle" INTEGER, "audio" INTEGER,
    "rect" TEXT, "x" REAL, "y" REAL, "scale" REAL, "zIndex" INTEGER,
    "layout" INTEGER REFERENCES "AngleLayoutPreset" ("id") ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS "AnglePositionPreset_layout" ON "AnglePositionPreset" ("layout");
CREATE TABLE IF NOT EXISTS "CapturePreset" ("id" INTEGER PRIMARY KEY, "isDefault" INTEGER, "uuid" TEXT, "name" TEXT,
    "connections" BLOB, "startRemoteServer" INTEGER, "startWebHook" INTEGER, "remoteLiveOutput" TEXT,
    "remoteLiveCodec" TEXT);
CREATE TABLE IF NOT EXISTS "CaptureDeviceNames" ("id" INTEGER PRIMARY KEY, "name" TEXT, "uniqueID" TEXT);
CREATE TABLE IF NOT EXISTS "CaptureDeviceOffsets" ("id" INTEGER PRIMARY KEY, "offset" REAL, "uniqueID" TEXT);
CREATE TABLE IF NOT EXISTS "PlaylistTitleSlideConfiguration" ("id" INTEGER PRIMARY KEY, "backgroundColor" TEXT,
    "titleColor" TEXT, "subtitleColor" TEXT, "textColor" TEXT, "backgroundImage" BLOB, "logo" BLOB, "font" TEXT,
    "marginLeft" REAL, "marginRight" REAL, "marginTop" REAL, "marginBottom" REAL, "textFontSize" TEXT,
    "logoPosition" TEXT);
CREATE TABLE IF NOT EXISTS "PlaylistTitleSlide" ("id" INTEGER PRIMARY KEY, "name" TEXT,
    "configuration" INTEGER REFERENCES "PlaylistTitleSlideConfiguration" ("id") ON DELETE SET NULL);
CREATE TABLE IF NOT EXISTS "RemoteServerWhiteBlackListItem" ("id" INTEGER PRIMARY KEY, "displayName" TEXT,
    "deviceID" TEXT, "securityRaw" TEXT, "white" INTEGER);
CREATE TABLE IF NOT EXISTS "WebHookWhiteBlackListItem" ("id" INTEGER PRIMARY KEY, "displayName" TEXT,
    "deviceID" TEXT, "white" INTEGER);
)sql";

// Version 2: allow- and deny-list entries keep the addresses their device was accepted from.
const char* const schemaVersion2 = R"sql(
ALTER TABLE "RemoteServerWhiteBlackListItem" ADD COLUMN "acceptedAddresses" TEXT;
ALTER TABLE "WebHookWhiteBlackListItem" ADD COLUMN "acceptedAddresses" TEXT;
)sql";

// Quoting lets names that are SQL keywords, such as offset, serve as columns. A quote inside the
// name is not doubled, so pass only the constant names from the Entity tables.
inline QString quoted(const char* identifier)
{
    return QLatin1Char('"') + QLatin1String(identifier) + QLatin1Char('"');
}

// For CaptureDeviceNames this gives "id","name","uniqueID". Naming the columns, instead of using
// *, fixes the positions record() relies on even when a later schema step appends columns.
template <typename Record> QString columnList()
{
    QStringList columns { QStringLiteral("\"id\"") };
    for (const char* attribute : Entity<Record>::attributes)
        columns.append(quoted(attribute));
    return columns.join(QLatin1Char(','));
}

// The entity's own spelling of an attribute a caller names, or nothing when it has none.
template <typename Record> const char* knownAttribute(const QString& attribute)
{
    // The row, which grows with every insert.
    if (attribute == QLatin1String("id"))
        return "id";
    // The comparison is case-sensitive. What comes back is the table's own constant, so the
    // caller's text never reaches the SQL, and the pointer stays valid for the whole run.
    for (const char* known : Entity<Record>::attributes) {
        if (attribute == QLatin1String(known))
            return known;
    }
    return nullptr;
}

} // namespace CoreDataTables
