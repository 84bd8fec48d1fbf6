#include "services/CoreDataController.h"

#include "platform/PrivateFiles.h"

#include "platform/Dispatch.h"
#include "services/AngleLayoutPreset.h"
#include "services/AnglePositionPreset.h"
#include "services/CaptureDeviceNames.h"
#include "services/CaptureDeviceOffsets.h"
#include "services/CapturePreset.h"
#include "services/DatabaseJsonColumns.h"
#include "services/Logging.h"
#include "services/PlaylistTitleSlide.h"
#include "services/PlaylistTitleSlideConfiguration.h"
#include "services/QorlLogging.h"
#include "services/RemoteServerWhiteBlackListItem.h"
#include "services/WebHookWhiteBlackListItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

namespace {

// Identifiers in SQL text come only from the constant tables below; values are always bound.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlRow = std::vector<SqlValue>; // column 0 is the row id, then the attributes in order

const int busyTimeoutMs = 1000;
// Pages of write-ahead log (of 4 KiB) after which a checkpoint copies them into the file: SQLite's own default.
const int checkpointPages = 1000;

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement; }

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
            result = sqlite3_bind_text64(
                m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto* bytes = std::get_if<QByteArray>(&value)) {
            result = bytes->isEmpty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                      : sqlite3_bind_blob64(m_statement, index, bytes->constData(),
                                          sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
        }
        return result == SQLITE_OK;
    }

    bool bindAll(const std::vector<SqlValue>& values, int first = 1)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            if (!bind(first + int(i), values[i]))
                return false;
        }
        return true;
    }

    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE; }

    SqlRow row() const
    {
        SqlRow values;
        const int count = sqlite3_column_count(m_statement);
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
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
bool execute(sqlite3* db, const char* sql, QString* failure = nullptr)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (failure)
        *failure = message ? QString::fromUtf8(message) : errorText(db);
    sqlite3_free(message);
    return false;
}

// Conversions between record fields and stored values.

SqlValue toSql(bool value)
{
    return qint64(value ? 1 : 0);
}
SqlValue toSql(qint16 value)
{
    return qint64(value);
}
SqlValue toSql(float value)
{
    return double(value);
}
SqlValue toSql(double value)
{
    return value;
}
SqlValue toSql(const QString& value)
{
    return value.isNull() ? SqlValue() : SqlValue(value);
}
SqlValue toSql(const QByteArray& value)
{
    return value.isNull() ? SqlValue() : SqlValue(value);
}
SqlValue toSql(const QUuid& value)
{
    return value.isNull() ? SqlValue() : SqlValue(value.toString(QUuid::WithoutBraces));
}
SqlValue toSql(const QDateTime& value)
{
    return value.isValid() ? SqlValue(qint64(value.toMSecsSinceEpoch())) : SqlValue();
}
// Colour text: red, green, blue and alpha as eight upper-case hexadecimal digits.
SqlValue toSql(const std::optional<QColor>& value)
{
    if (!value || !value->isValid())
        return {};
    const QColor rgb = value->toRgb();
    return QStringLiteral("%1%2%3%4")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .arg(rgb.alpha(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
// The rectangle dictionary {"x", "y", "width", "height"} as JSON.
SqlValue toSql(const std::optional<QRectF>& value)
{
    if (!value)
        return {};
    const QJsonObject object { { "x", value->x() }, { "y", value->y() }, { "width", value->width() },
        { "height", value->height() } };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
// A hot key's three values as JSON.
SqlValue toSql(const std::optional<HotKey>& value)
{
    if (!value)
        return {};
    QJsonObject object { { "modifierFlags", double(value->modifierFlags()) } };
    if (value->stringValue())
        object.insert("stringValue", *value->stringValue());
    if (value->keyCode())
        object.insert("keyCode", int(*value->keyCode()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
SqlValue toSqlId(qint64 id)
{
    return id > 0 ? SqlValue(id) : SqlValue();
}

qint64 asInteger(const SqlValue& value)
{
    if (auto* integer = std::get_if<qint64>(&value))
        return *integer;
    if (auto* real = std::get_if<double>(&value))
        return qint64(*real);
    return 0;
}
double asReal(const SqlValue& value)
{
    if (auto* real = std::get_if<double>(&value))
        return *real;
    if (auto* integer = std::get_if<qint64>(&value))
        return double(*integer);
    return 0;
}
QString asText(const SqlValue& value)
{
    if (auto* text = std::get_if<QString>(&value))
        return *text;
    if (auto* bytes = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*bytes);
    return {};
}
QByteArray asBytes(const SqlValue& value)
{
    if (auto* bytes = std::get_if<QByteArray>(&value))
        return *bytes;
    if (auto* text = std::get_if<QString>(&value))
        return text->toUtf8();
    return {};
}
QUuid asUuid(const SqlValue& value)
{
    return QUuid::fromString(asText(value));
}
QDateTime asDate(const SqlValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return QDateTime::fromMSecsSinceEpoch(asInteger(value));
}
std::optional<QColor> asColor(const SqlValue& value)
{
    const QString text = asText(value);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint number = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (text.size() == 6)
        return QColor(int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
    return QColor(
        int((number >> 24) & 0xFF), int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
}
std::optional<QRectF> asRect(const SqlValue& value)
{
    return DatabaseJsonColumns::rect(asBytes(value));
}
std::optional<HotKey> asHotkey(const SqlValue& value)
{
    return DatabaseJsonColumns::hotKey(asBytes(value));
}

// A predicate's value in the stored form of its attribute.
SqlValue toSql(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return toSql(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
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

template <> struct Entity<QorlLogging> {
    static constexpr const char* name = "QorlLogging";
    static constexpr std::array attributes { "date", "type", "message" };
    static std::vector<SqlValue> values(const QorlLogging& r)
    {
        return { toSql(r.date), toSql(r.type), toSql(r.message) };
    }
    static QorlLogging record(const SqlRow& c) { return { asInteger(c[0]), asDate(c[1]), asText(c[2]), asText(c[3]) }; }
};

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
        r.angle = qint16(asInteger(c[1]));
        r.audio = asInteger(c[2]) != 0;
        r.rect = asRect(c[3]);
        r.x = float(asReal(c[4]));
        r.y = float(asReal(c[5]));
        r.scale = float(asReal(c[6]));
        r.zIndex = qint16(asInteger(c[7]));
        r.layout = asInteger(c[8]);
        return r;
    }
};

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
        return { toSql(r.name), toSqlId(r.configuration ? r.configuration->id : 0) };
    }
    // The configuration comes with its id only; the fetch fills in the rest.
    static PlaylistTitleSlide record(const SqlRow& c)
    {
        PlaylistTitleSlide r;
        r.id = asInteger(c[0]);
        r.name = asText(c[1]);
        if (const qint64 configuration = asInteger(c[2]); configuration > 0) {
            r.configuration = PlaylistTitleSlideConfiguration();
            r.configuration->id = configuration;
        }
        return r;
    }
};

template <> struct Entity<RemoteServerWhiteBlackListItem> {
    static constexpr const char* name = "RemoteServerWhiteBlackListItem";
    static constexpr std::array attributes { "displayName", "deviceID", "securityRaw", "white" };
    static std::vector<SqlValue> values(const RemoteServerWhiteBlackListItem& r)
    {
        return { toSql(r.displayName), toSql(r.deviceID), toSql(r.securityRaw), toSql(r.white) };
    }
    static RemoteServerWhiteBlackListItem record(const SqlRow& c)
    {
        return { asInteger(c[0]), asText(c[1]), asText(c[2]), asText(c[3]), asInteger(c[4]) != 0 };
    }
};

template <> struct Entity<WebHookWhiteBlackListItem> {
    static constexpr const char* name = "WebHookWhiteBlackListItem";
    static constexpr std::array attributes { "displayName", "deviceID", "white" };
    static std::vector<SqlValue> values(const WebHookWhiteBlackListItem& r)
    {
        return { toSql(r.displayName), toSql(r.deviceID), toSql(r.white) };
    }
    static WebHookWhiteBlackListItem record(const SqlRow& c)
    {
        return { asInteger(c[0]), asText(c[1]), asText(c[2]), asInteger(c[3]) != 0 };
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

QString quoted(const char* identifier)
{
    return QLatin1Char('"') + QLatin1String(identifier) + QLatin1Char('"');
}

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
    for (const char* known : Entity<Record>::attributes) {
        if (attribute == QLatin1String(known))
            return known;
    }
    return nullptr;
}

std::mutex sharedMutex;
// Declared before the controller, so that the store closes before its test folder goes.
std::unique_ptr<QTemporaryDir> testDocumentsFolder;
std::shared_ptr<CoreDataController> sharedController;
// Work for the shared database handed on before it was made, while its opening is deferred.
bool sharedOpeningDeferred = false;
std::vector<std::function<void(CoreDataController& store)>> workBeforeShared;
// How many of them, at its front, go ahead of the background work (performOnShared).
std::size_t workAheadBeforeShared = 0;
// Its own lock: the shared instance alerts while it is being made under `sharedMutex`.
std::mutex alertMutex;
CoreDataController::AlertPresenter alertPresenter;

QString defaultDocumentsFolder()
{
    // Tests of every subsystem log: their store must neither land in the real Documents folder
    // nor be shared by test processes running side by side.
    if (QStandardPaths::isTestModeEnabled()) {
        if (!testDocumentsFolder)
            testDocumentsFolder = std::make_unique<QTemporaryDir>();
        return testDocumentsFolder->isValid() ? testDocumentsFolder->path() : QString();
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// The record operations, with the connection held. Every public operation is one savepoint:
// it changes everything it set out to or nothing.
struct CoreDataController::Access {
    CoreDataController& controller;
    sqlite3* db;
    QString failure;

    explicit Access(CoreDataController& owner)
        : controller(owner)
        , db(owner.m_db)
    {
    }

    bool fail()
    {
        failure = errorText(db);
        return false;
    }

    bool run(Statement& statement)
    {
        if (!statement.isValid())
            return fail();
        const int result = statement.step();
        if (result != SQLITE_DONE && result != SQLITE_ROW)
            return fail();
        return true;
    }

    template <typename Record> bool insertRow(Record& record)
    {
        QStringList columns;
        QStringList placeholders;
        for (const char* attribute : Entity<Record>::attributes) {
            columns.append(quoted(attribute));
            placeholders.append(QStringLiteral("?"));
        }
        Statement statement(db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(
                    quoted(Entity<Record>::name), columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
        if (!statement.bindAll(Entity<Record>::values(record)) || !run(statement))
            return fail();
        record.id = sqlite3_last_insert_rowid(db);
        return true;
    }

    template <typename Record> bool updateRow(const Record& record)
    {
        if (record.id <= 0) {
            failure = QStringLiteral("the record has not been inserted");
            return false;
        }
        QStringList assignments;
        for (const char* attribute : Entity<Record>::attributes)
            assignments.append(quoted(attribute) + QStringLiteral("=?"));
        Statement statement(db,
            QStringLiteral("UPDATE %1 SET %2 WHERE \"id\"=?")
                .arg(quoted(Entity<Record>::name), assignments.join(QLatin1Char(','))));
        const auto values = Entity<Record>::values(record);
        if (!statement.bindAll(values) || !statement.bind(int(values.size()) + 1, record.id) || !run(statement))
            return fail();
        if (sqlite3_changes(db) == 0) {
            failure = QStringLiteral("the record is no longer in the store");
            return false;
        }
        return true;
    }

    template <typename Record> bool deleteRow(qint64 id)
    {
        Statement statement(db, QStringLiteral("DELETE FROM %1 WHERE \"id\"=?").arg(quoted(Entity<Record>::name)));
        return statement.bind(1, id) && run(statement);
    }

    template <typename Record>
    std::optional<std::vector<Record>> selectRows(const char* attribute, const SqlValue* value)
    {
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columnList<Record>(), quoted(Entity<Record>::name));
        if (attribute)
            sql += QStringLiteral(" WHERE %1 IS ?").arg(quoted(attribute));
        sql += QStringLiteral(" ORDER BY \"id\"");
        Statement statement(db, sql);
        if (!statement.isValid() || (value && !statement.bind(1, *value))) {
            fail();
            return std::nullopt;
        }
        std::vector<Record> records;
        for (;;) {
            const int result = statement.step();
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW) {
                fail();
                return std::nullopt;
            }
            records.push_back(Entity<Record>::record(statement.row()));
        }
        return records;
    }

    // Fills in the records a fetched record owns.
    template <typename Record> bool completeRecords(std::vector<Record>& records)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            for (auto& layout : records) {
                const SqlValue id = layout.id;
                auto positions = selectRows<AnglePositionPreset>("layout", &id);
                if (!positions)
                    return false;
                layout.positions = std::move(*positions);
            }
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            for (auto& slide : records) {
                if (!slide.configuration)
                    continue;
                const SqlValue id = slide.configuration->id;
                auto configurations = selectRows<PlaylistTitleSlideConfiguration>("id", &id);
                if (!configurations)
                    return false;
                if (configurations->empty())
                    slide.configuration.reset();
                else
                    slide.configuration = configurations->front();
            }
        }
        return true;
    }

    template <typename Record> std::optional<std::vector<Record>> fetch(const QString* attribute, const QVariant* value)
    {
        const char* column = nullptr;
        if (attribute) {
            column = knownAttribute<Record>(*attribute);
            if (!column) {
                failure = localizedDescription(DatabaseError::unknownAttribute, *attribute);
                return std::nullopt;
            }
        }
        const SqlValue bound = value ? toSql(*value) : SqlValue();
        auto records = selectRows<Record>(column, column ? &bound : nullptr);
        if (!records || !completeRecords(*records))
            return std::nullopt;
        return records;
    }

    qint64 storedConfiguration(qint64 slide)
    {
        Statement statement(db, QStringLiteral("SELECT \"configuration\" FROM \"PlaylistTitleSlide\" WHERE \"id\"=?"));
        if (!statement.bind(1, slide) || statement.step() != SQLITE_ROW)
            return 0;
        return asInteger(statement.row()[0]);
    }

    bool deletePositions(qint64 layout)
    {
        Statement statement(db, QStringLiteral("DELETE FROM \"AnglePositionPreset\" WHERE \"layout\"=?"));
        return statement.bind(1, layout) && run(statement);
    }

    bool insertPositions(AngleLayoutPreset& layout)
    {
        for (auto& position : layout.positions) {
            position.layout = layout.id;
            if (!insertRow(position))
                return false;
        }
        return true;
    }

    template <typename Record> bool insert(Record& record)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return insertRow(record) && insertPositions(record);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            if (record.configuration && !insertRow(*record.configuration))
                return false;
            return insertRow(record);
        } else {
            return insertRow(record);
        }
    }

    template <typename Record> bool update(Record& record)
    {
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return updateRow(record) && deletePositions(record.id) && insertPositions(record);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            const qint64 old = storedConfiguration(record.id);
            if (record.configuration) {
                auto& configuration = *record.configuration;
                const bool ok = configuration.id > 0 && configuration.id == old ? updateRow(configuration)
                                                                                : insertRow(configuration);
                if (!ok)
                    return false;
            }
            if (!updateRow(record))
                return false;
            const qint64 current = record.configuration ? record.configuration->id : 0;
            return old <= 0 || old == current || deleteRow<PlaylistTitleSlideConfiguration>(old);
        } else {
            return updateRow(record);
        }
    }

    template <typename Record> bool remove(const Record& record)
    {
        if (record.id <= 0)
            return true;
        if constexpr (std::is_same_v<Record, AngleLayoutPreset>) {
            return deletePositions(record.id) && deleteRow<Record>(record.id);
        } else if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            const qint64 configuration = storedConfiguration(record.id);
            return deleteRow<Record>(record.id)
                && (configuration <= 0 || deleteRow<PlaylistTitleSlideConfiguration>(configuration));
        } else {
            return deleteRow<Record>(record.id);
        }
    }

    template <typename Record> bool batchDelete(const QString& attribute, Comparison comparison, const QVariant& value)
    {
        const char* column = knownAttribute<Record>(attribute);
        if (!column) {
            failure = localizedDescription(DatabaseError::unknownAttribute, attribute);
            return false;
        }
        const QString table = quoted(Entity<Record>::name);
        const QString condition = QStringLiteral("%1 %2 ?").arg(
            quoted(column), comparison == Comparison::equal ? QStringLiteral("IS") : QStringLiteral("<"));
        const SqlValue bound = toSql(value);
        if constexpr (std::is_same_v<Record, PlaylistTitleSlide>) {
            // The configurations of the matching slides go with them.
            Statement configurations(db,
                QStringLiteral("DELETE FROM \"PlaylistTitleSlideConfiguration\" WHERE \"id\" IN "
                               "(SELECT \"configuration\" FROM %1 WHERE %2)")
                    .arg(table, condition));
            if (!configurations.bind(1, bound) || !run(configurations))
                return false;
        }
        Statement statement(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition));
        return statement.bind(1, bound) && run(statement);
    }

    // Runs one change inside the pending transaction, all or nothing.
    template <typename Change> bool change(const char* what, Change&& body)
    {
        const bool openedTransaction = sqlite3_get_autocommit(db) != 0;
        if (openedTransaction && !execute(db, "BEGIN", &failure))
            return report(what);
        if (!execute(db, "SAVEPOINT record_change", &failure)) {
            if (openedTransaction)
                execute(db, "ROLLBACK");
            return report(what);
        }
        if (body()) {
            execute(db, "RELEASE record_change");
            return true;
        }
        // Some failures (a full disk, an I/O error) end the whole transaction on their own.
        if (sqlite3_get_autocommit(db) != 0) {
            failure += QStringLiteral(" (changes not yet saved were lost)");
        } else if (openedTransaction) {
            execute(db, "ROLLBACK");
        } else {
            execute(db, "ROLLBACK TO record_change");
            execute(db, "RELEASE record_change");
        }
        return report(what);
    }

    bool report(const char* what)
    {
        // Straight to the system log: storing the line would need the store that just failed.
        qCWarning(logCategoryInternal, "CoreDataController :: %s failed: %s", what, qUtf8Printable(failure));
        return false;
    }
};

CoreDataController::CoreDataController(
    const QString& documentsFolder, int saveDelayMs, const std::function<void()>& completion)
    : m_saveDelayMs(saveDelayMs)
{
    openStore(documentsFolder);
    if (m_storeLoaded && completion)
        completion();
}

CoreDataController::~CoreDataController()
{
    {
        std::lock_guard lock(m_mutex);
        m_saveWorkItem.cancel();
    }
    // Saves and writes handed to the queue end first: they take the lock. The saves they ask for are cancelled
    // below; the close commits their changes.
    m_queue.reset();
    std::lock_guard lock(m_mutex);
    m_saveWorkItem.cancel();
    // Its connection goes first: the store's close is then the last, which copies the log into the file and syncs.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset();
    if (m_storeLoaded)
        commitPending();
    sqlite3_close_v2(m_db);
}

std::shared_ptr<CoreDataController> CoreDataController::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedController) {
        sharedController = std::make_shared<CoreDataController>(defaultDocumentsFolder());
        sharedOpeningDeferred = false;
        workAheadBeforeShared = 0;
        // Under the lock, so that nothing handed on from now on runs before it.
        for (auto& work : std::exchange(workBeforeShared, {}))
            sharedController->performInBackground(std::move(work));
    }
    return sharedController;
}

void CoreDataController::deferSharedOpening()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedController)
        sharedOpeningDeferred = true;
}

void CoreDataController::performInBackgroundOnShared(std::function<void(CoreDataController& store)> work)
{
    {
        std::lock_guard lock(sharedMutex);
        if (!sharedController && sharedOpeningDeferred) {
            workBeforeShared.push_back(std::move(work));
            return;
        }
    }
    shared()->performInBackground(std::move(work));
}

void CoreDataController::performOnShared(std::function<void(CoreDataController& store)> work)
{
    {
        std::lock_guard lock(sharedMutex);
        if (!sharedController && sharedOpeningDeferred) {
            workBeforeShared.insert(workBeforeShared.begin() + std::ptrdiff_t(workAheadBeforeShared++), std::move(work));
            return;
        }
    }
    work(*shared());
}

void CoreDataController::setShared(std::shared_ptr<CoreDataController> controller)
{
    std::shared_ptr<CoreDataController> previous;
    {
        std::lock_guard lock(sharedMutex);
        previous = std::exchange(sharedController, std::move(controller));
    }
    // `previous` closes here, outside the lock, once no caller holds it any more.
}

void CoreDataController::setAlertPresenter(AlertPresenter presenter)
{
    std::lock_guard lock(alertMutex);
    alertPresenter = std::move(presenter);
}

void CoreDataController::openStore(const QString& documentsFolder)
{
    if (documentsFolder.isEmpty()) {
        failStore(DatabaseError::documentsFolderMissing, QString());
        return;
    }
    const QString folder = QDir(documentsFolder).filePath(storeFolderName());
    // Unlike other desktops, a fresh Linux account may have no Documents folder yet: make it too. The store
    // is the user's alone; SQLite gives its journals the database's permissions.
    if (!QFileInfo::exists(folder) && !PrivateFiles::makeFolder(folder)) {
        failStore(
            DatabaseError::storeFolderNotCreated, QStringLiteral("The folder %1 could not be created.").arg(folder));
        return;
    }
    m_storePath = QDir(folder).filePath(storeFileName());
    PrivateFiles::makeFile(m_storePath);
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(
        QFile::encodeName(m_storePath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db = db;
    QString failure;
    if (result != SQLITE_OK) {
        failure = db ? errorText(db) : QString::fromUtf8(sqlite3_errstr(result));
    } else {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        if (execute(m_db, "PRAGMA foreign_keys = ON", &failure) && migrate(failure))
            useWriteAheadLog();
    }
    if (!failure.isEmpty()) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        failStore(DatabaseError::storeNotAdded, QStringLiteral("%1: %2").arg(m_storePath, failure));
        return;
    }
    m_storeLoaded = true;
}

bool CoreDataController::migrate(QString& failure)
{
    int version = -1;
    {
        // Reading the version is also the first read of the file: a damaged one fails here.
        Statement statement(m_db, QStringLiteral("PRAGMA user_version"));
        if (!statement.isValid() || statement.step() != SQLITE_ROW) {
            failure = errorText(m_db);
            return false;
        }
        version = int(asInteger(statement.row()[0]));
    }
    if (version > schemaVersion) {
        // Written by a newer version: its tables hold ours; newer columns are left alone.
        qCWarning(
            logCategoryInternal, "CoreDataController :: store version %d is newer than %d", version, schemaVersion);
        return true;
    }
    if (version == schemaVersion)
        return true;
    if (!execute(m_db, "BEGIN", &failure))
        return false;
    bool ok = true;
    if (version < 1)
        ok = execute(m_db, schemaVersion1, &failure);
    // The version is a constant of the code, not a value from outside.
    const QByteArray setVersion = QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(schemaVersion);
    ok = ok && execute(m_db, setVersion.constData(), &failure) && execute(m_db, "COMMIT", &failure);
    if (!ok)
        execute(m_db, "ROLLBACK");
    return ok;
}

void CoreDataController::useWriteAheadLog()
{
    QString mode;
    {
        Statement statement(m_db, QStringLiteral("PRAGMA journal_mode = WAL"));
        if (statement.isValid() && statement.step() == SQLITE_ROW)
            mode = asText(statement.row()[0]);
    }
    if (mode != QLatin1String("wal")) {
        // A file system without shared memory, or another process holding the file: the rollback journal works,
        // its commits only sync where they run.
        qCWarning(logCategoryInternal, "CoreDataController :: the store keeps no write-ahead log (%s): %s",
            qUtf8Printable(mode), qUtf8Printable(errorText(m_db)));
        return;
    }
    // The log is synced by checkpoints, which run off this connection and its lock. A commit syncs only when it
    // starts the log over, which it does after a checkpoint has copied all of it: so a checkpoint waits until the
    // log has grown, as SQLite's own would, and nearly every commit only appends.
    execute(m_db, "PRAGMA synchronous = NORMAL");
    m_checkpointer = std::make_unique<DatabaseCheckpointer>(m_storePath);
    sqlite3_wal_hook(
        m_db,
        [](void* checkpointer, sqlite3*, const char*, int pages) {
            if (pages >= checkpointPages)
                static_cast<DatabaseCheckpointer*>(checkpointer)->request();
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

void CoreDataController::openInMemory()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    m_db = db;
    execute(m_db, "PRAGMA foreign_keys = ON");
    execute(m_db, schemaVersion1);
}

void CoreDataController::failStore(DatabaseError code, const QString& detail)
{
    const QString message = localizedDescription(code, detail);
    m_storeError.emplace(code, message);
    m_storeLoaded = false;
    openInMemory();
    logInternal(QStringLiteral("CoreDataController"), message);
    showAlert(message, AlertStyle::critical);
}

void CoreDataController::showAlert(const QString& message, AlertStyle style)
{
    AlertPresenter presenter;
    {
        std::lock_guard lock(alertMutex);
        presenter = alertPresenter;
    }
    if (presenter && QCoreApplication::instance())
        runOnMain([presenter, message, style] { presenter(message, style); });
}

void CoreDataController::save()
{
    std::lock_guard lock(m_mutex);
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!m_saveWorkItem.isActive())
        m_firstUnsavedRequest = now;
    // Without a ceiling, requests that keep coming less than the delay apart would never save.
    const auto ceiling = m_firstUnsavedRequest + milliseconds(2 * m_saveDelayMs);
    const auto delay
        = std::clamp(duration_cast<milliseconds>(ceiling - now), milliseconds(0), milliseconds(m_saveDelayMs));
    // The commit may sync the disk: never on the main thread, where the timer fires.
    m_saveWorkItem.start(int(delay.count()), [this] { m_queue->async([this] { saveIfStoreLoaded(); }); });
}

void CoreDataController::saveIfStoreLoaded()
{
    // Without a store the request is dropped; the changes stay pending in memory.
    if (!m_storeLoaded)
        return;
    saveNow();
}

void CoreDataController::saveNow()
{
    std::lock_guard lock(m_mutex);
    if (sqlite3_get_autocommit(m_db) != 0)
        return;
    QString failure;
    if (execute(m_db, "COMMIT", &failure)) {
        ++m_saveCount;
        return;
    }
    // A busy store keeps the transaction for the next request; other failures may have ended it.
    if (sqlite3_get_autocommit(m_db) != 0)
        failure += QStringLiteral(" (changes not yet saved were lost)");
    qCWarning(logCategoryInternal, "CoreDataController :: save failed: %s", qUtf8Printable(failure));
    if (m_errorShown)
        return;
    m_errorShown = true;
    const QString message = localizedDescription(DatabaseError::saveFailed, failure);
    logInternal(QStringLiteral("CoreDataController"), message);
    showAlert(message, AlertStyle::informational);
}

void CoreDataController::commitPending()
{
    if (sqlite3_get_autocommit(m_db) == 0 && execute(m_db, "COMMIT"))
        ++m_saveCount;
}

int CoreDataController::saveCount() const
{
    std::lock_guard lock(m_mutex);
    return m_saveCount;
}

bool CoreDataController::hasChanges() const
{
    std::lock_guard lock(m_mutex);
    return sqlite3_get_autocommit(m_db) == 0;
}

void CoreDataController::perform(const std::function<void()>& work)
{
    std::lock_guard lock(m_mutex);
    work();
}

void CoreDataController::performInBackground(std::function<void(CoreDataController& store)> work)
{
    m_queue->async([this, work = std::move(work)] { work(*this); });
}

template <typename Record> std::optional<std::vector<Record>> CoreDataController::fetch()
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    auto records = access.fetch<Record>(nullptr, nullptr);
    if (!records)
        access.report("fetch");
    return records;
}

template <typename Record>
std::optional<std::vector<Record>> CoreDataController::fetch(const QString& attribute, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    auto records = access.fetch<Record>(&attribute, &value);
    if (!records)
        access.report("fetch");
    return records;
}

template <typename Record> bool CoreDataController::insert(Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    Record copy = record; // ids are assigned only when the whole insert holds
    if (!access.change("insert", [&] { return access.insert(copy); }))
        return false;
    record = std::move(copy);
    return true;
}

template <typename Record> bool CoreDataController::update(Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    Record copy = record;
    if (!access.change("update", [&] { return access.update(copy); }))
        return false;
    record = std::move(copy);
    return true;
}

template <typename Record> bool CoreDataController::remove(const Record& record)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    return access.change("remove", [&] { return access.remove(record); });
}

template <typename Record>
bool CoreDataController::batchDelete(const QString& attribute, Comparison comparison, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    Access access(*this);
    return access.change("batch delete", [&] { return access.batchDelete<Record>(attribute, comparison, value); });
}

#define QUORLANE_DATABASE_RECORD(Record)                                                                               \
    template std::optional<std::vector<Record>> CoreDataController::fetch<Record>();                                   \
    template std::optional<std::vector<Record>> CoreDataController::fetch<Record>(const QString&, const QVariant&);    \
    template bool CoreDataController::insert<Record>(Record&);                                                         \
    template bool CoreDataController::update<Record>(Record&);                                                         \
    template bool CoreDataController::remove<Record>(const Record&);                                                   \
    template bool CoreDataController::batchDelete<Record>(const QString&, Comparison, const QVariant&);

QUORLANE_DATABASE_RECORD(QorlLogging)
QUORLANE_DATABASE_RECORD(AngleLayoutPreset)
QUORLANE_DATABASE_RECORD(AnglePositionPreset)
QUORLANE_DATABASE_RECORD(CapturePreset)
QUORLANE_DATABASE_RECORD(CaptureDeviceNames)
QUORLANE_DATABASE_RECORD(CaptureDeviceOffsets)
QUORLANE_DATABASE_RECORD(PlaylistTitleSlide)
QUORLANE_DATABASE_RECORD(PlaylistTitleSlideConfiguration)
QUORLANE_DATABASE_RECORD(RemoteServerWhiteBlackListItem)
QUORLANE_DATABASE_RECORD(WebHookWhiteBlackListItem)

#undef QUORLANE_DATABASE_RECORD
