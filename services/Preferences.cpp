/*
 * Reads and writes user settings by name; a table of defaults decides which names exist and how
 * each is read. A read finds the name's default, makes sure the current store has the defaults
 * registered, and lets readByKind pick the store call by that default's type; typed getters then
 * check the type of the result. A write goes by the type of the value instead: plain values pass
 * as they are, objects and list elements are archived first. The token key goes to the secret
 * store on both paths. The tables are built once and shared.
 */
#include "services/Preferences.h"

#include "media/FrameMemoryBudget.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "services/BuildEndpoints.h"
#include "services/HotKey.h"
#include "services/HotKeyCoding.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/PreferencesDefaults.h"
#include "services/SecretStore.h"
#include "services/VisualTesting.h"

#include <QStandardPaths>

#include <atomic>

namespace {

struct Tables {
    // The one moment handed to PreferencesDefaults::table, so the date default in the table and
    // tableBuildTime agree exactly.
    QDateTime builtAt;
    // Archived defaults as PreferencesDefaults::Archived: packed only when first needed (packedDefaults).
    QHash<QString, QVariant> defaults;
    QHash<QString, QVariant> builtIn;
};

// The classes of the other folders (cameras, variables) register themselves at start-up.
void registerArchivedClasses()
{
    HotKeyCoding::registerKeyedClass();
}

const Tables& tables()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // hot key class is registered first, so code that reaches a default can also archive or open
    // one.
    static const Tables instance = [] {
        registerArchivedClasses();
        Tables built;
        built.builtAt = QDateTime::currentDateTime();
        built.defaults = PreferencesDefaults::table(built.builtAt);
        built.builtIn = PreferencesDefaults::builtIn();
        return built;
    }();
    return instance;
}

// The table with every archived default packed: made on first use, so the start does not load the archiver's
// library.
const QHash<QString, QVariant>& packedDefaults()
{
    static const QHash<QString, QVariant> packed = [] {
        // A copy, because tables() has to keep the unpacked entries: their Archived type is how
        // readByKind recognises an archived setting.
        QHash<QString, QVariant> all = tables().defaults;
        for (QVariant& value : all)
            value = PreferencesDefaults::packed(value);
        return all;
    }();
    return packed;
}

// The entry of the table (an archived default unpacked, as PreferencesDefaults::Archived).
std::optional<QVariant> registeredDefault(const QString& name)
{
    const Tables& all = tables();
    auto found = all.defaults.constFind(name);
    if (found != all.defaults.constEnd())
        return *found;
    found = all.builtIn.constFind(name);
    if (found != all.builtIn.constEnd())
        return *found;
    return std::nullopt;
}

// The store whose registration domain holds the table.
std::atomic<std::uint64_t> registeredStore { 0 };

// Start-up registers the table before the first read; a store that has not seen it yet (a tool's, a test's) gets
// it on first use, so a key of the table never reads as the caller's default.
void ensureRegistered()
{
    // The store is compared by id, so a new standard store gets its own registration. Two threads
    // may both find the id missing and both register, which hands over the same tables twice.
    if (registeredStore.load(std::memory_order_acquire) != UserDefaults::standard().instanceId())
        Preferences::registerDefaults();
}

bool isTokenKey(const QString& name)
{
    return name == QLatin1String(PreferenceIdentifier::Hesk::HeskToken);
}

// The integer types that have no case of their own in readByKind and set. They are stored
// unchanged, and a setting whose default has such a type is read as qlonglong.
bool isOtherNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// Application objects come back as the values callers work with (a hot key as HotKey).
QVariant unwrapped(const QVariant& object)
{
    if (auto hotKey = KeyedCoding::fromVariantAs<HotKeyCoding>(object))
        return QVariant::fromValue(hotKey->hotKey());
    // Lists are rebuilt element by element at any depth, so a hot key in a nested list comes out
    // as HotKey too.
    if (object.typeId() == QMetaType::QVariantList) {
        QVariantList elements = object.toList();
        for (QVariant& element : elements)
            element = unwrapped(element);
        return elements;
    }
    return object;
}

// Plain values go to the store as they are; application objects as their archive form.
QVariant archivable(const QVariant& object)
{
    // The archiver gets the coding class and not HotKey itself; unwrapped takes the hot key out
    // again on reading.
    if (object.metaType() == QMetaType::fromType<HotKey>())
        return KeyedCoding::toVariant(std::make_shared<HotKeyCoding>(object.value<HotKey>()));
    return object;
}

// nullopt when the data cannot be opened as an archive of the allowed classes; an invalid QVariant when its root
// is nothing.
std::optional<QVariant> unarchive(const QByteArray& data)
{
    auto object = KeyedUnarchiver::unarchivedObject(data, Preferences::archivedClasses());
    if (!object)
        return std::nullopt;
    const QVariant root = *object;
    // An archive with a null root did open, so it is kept apart from nullopt: in a list it is
    // merely left out, while nullopt empties the whole list.
    if (!root.isValid() || root.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QVariant();
    return unwrapped(root);
}

// A list whose elements are archives: the decoded elements, those that decode to nothing left out; empty when any
// element cannot be opened. Elements that are not data are left out.
QVariantList unarchiveElements(const QVariantList& elements)
{
    QVariantList decoded;
    for (const QVariant& element : elements) {
        if (element.typeId() != QMetaType::QByteArray)
            continue;
        auto object = unarchive(element.toByteArray());
        if (!object)
            return {};
        if (object->isValid())
            decoded.append(*object);
    }
    return decoded;
}

// An archived setting: one archive, or a list of them as a list is stored.
QVariant readArchived(const QVariant& stored, const QVariant& defaultValue)
{
    // Bytes that do not open give an empty QByteArray, not defaultValue. A typed getter such as
    // getColor then sees the wrong type and returns the caller's default itself; a caller of get
    // receives the empty bytes.
    if (stored.typeId() == QMetaType::QByteArray) {
        auto object = unarchive(stored.toByteArray());
        if (!object || !object->isValid())
            return QByteArray();
        return *object;
    }
    // The form set writes for a list. An empty list passes the check and reads as an empty list;
    // one element that is not bytes, as in [bytes, 5], gives defaultValue for the whole setting.
    if (stored.typeId() == QMetaType::QVariantList) {
        const QVariantList elements = stored.toList();
        for (const QVariant& element : elements) {
            if (element.typeId() != QMetaType::QByteArray)
                return defaultValue;
        }
        return unarchiveElements(elements);
    }
    return defaultValue;
}

// The token lives in the secret store; a token left in the plain file by an earlier version moves there.
QVariant readToken(UserDefaults& store, const QVariant& registered)
{
    SecretStore& secrets = SecretStore::shared();
    const QString key = QString::fromLatin1(PreferenceIdentifier::Hesk::HeskToken);
    // The move comes before the secret is read, so a token still in the plain file replaces the
    // one in the secret store. The plain copy goes only after writeSecret has succeeded.
    if (store.hasStoredValue(key)) {
        const std::optional<QString> plain = store.stringForKey(key);
        if (!plain || plain->isEmpty()) {
            store.removeObject(key);
        } else if (secrets.writeSecret(key, *plain)) {
            store.removeObject(key);
        } else {
            // Kept where it is until the secret store takes it, so the login is not lost.
            return *plain;
        }
    }
    if (auto token = secrets.readSecret(key))
        return *token;
    return registered;
}

// An empty token deletes the secret. A failed write is only logged, with the key's name and
// without the token; nothing goes to the plain file instead.
void writeToken(const QVariant& value)
{
    SecretStore& secrets = SecretStore::shared();
    const QString key = QString::fromLatin1(PreferenceIdentifier::Hesk::HeskToken);
    const QString token = value.toString();
    if (token.isEmpty())
        secrets.removeSecret(key);
    else if (!secrets.writeSecret(key, token))
        logInternal(QStringLiteral("Preferences :: Error storing the token of preference ") + key,
            QStringLiteral("set(name:value:)"));
}

// Reads `name` by the kind of its registered default; `preset` is the visual-test value, which is converted the
// same way a stored value is.
QVariant readByKind(const QString& name, const QVariant& registered, const QVariant& defaultValue,
    const std::optional<QVariant>& preset)
{
    UserDefaults& store = UserDefaults::standard();
    const int kind = PreferencesDefaults::isArchived(registered) ? QMetaType::QByteArray : registered.typeId();
    // A preset is answered before the store is touched, so a preset token does not reach the
    // secret store. Plain presets keep whatever type they have, and the typed getters check it.
    if (preset) {
        if (kind == QMetaType::QByteArray)
            return readArchived(*preset, defaultValue);
        if (isList(registered))
            return isList(*preset) ? unarchiveElements(preset->toList()) : QVariantList();
        return *preset;
    }
    // The registered type chooses the call, whatever type is stored. Bool and numbers ignore
    // defaultValue, since the registration domain supplies a value: crashCounter, registered as 0,
    // reads as 0 and not as a caller's 7 while nothing is stored.
    switch (kind) {
    case QMetaType::QString:
        if (isTokenKey(name))
            return readToken(store, registered);
        if (auto text = store.stringForKey(name))
            return *text;
        return defaultValue;
    case QMetaType::Bool:
        return store.boolForKey(name);
    case QMetaType::LongLong:
        return qlonglong(store.integerForKey(name));
    case QMetaType::Double:
        return store.doubleForKey(name);
    case QMetaType::Float:
        return store.floatForKey(name);
    case QMetaType::QDateTime: {
        // Only a real date is taken from the store, then one from the caller, and last the current
        // time, so this case always returns a QDateTime.
        const QVariant stored = store.objectForKey(name);
        if (stored.typeId() == QMetaType::QDateTime)
            return stored;
        if (defaultValue.typeId() == QMetaType::QDateTime)
            return defaultValue;
        return QDateTime::currentDateTime();
    }
    case QMetaType::QByteArray:
        return readArchived(store.objectForKey(name), defaultValue);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const std::optional<QVariantList> stored = store.arrayForKey(name);
        if (!stored)
            return QVariantList();
        return unarchiveElements(*stored);
    }
    default:
        if (isOtherNumber(kind))
            return qlonglong(store.integerForKey(name));
        return defaultValue;
    }
}

// set and resetToDefaults both write through here, which keeps the token out of the plain file.
void store(const QString& name, const QVariant& value)
{
    if (isTokenKey(name)) {
        writeToken(value);
        return;
    }
    UserDefaults::standard().set(name, value);
}

} // namespace

const QHash<QString, QVariant>& Preferences::defaults()
{
    return packedDefaults();
}

const QHash<QString, QVariant>& Preferences::builtInDefaults()
{
    return tables().builtIn;
}

const QStringList& Preferences::keysKeptOnReset()
{
    static const QStringList keys { PreferenceIdentifier::General::UUID,
        PreferenceIdentifier::General::acceptedGeneralConditionsDate,
        PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
        PreferenceIdentifier::Highlight::HighlightVariables, PreferenceIdentifier::Highlight::HighlightVariablesColor };
    return keys;
}

QDateTime Preferences::tableBuildTime()
{
    return tables().builtAt;
}

QSet<QString> Preferences::archivedClasses()
{
    // The allow-list for the unarchiver. A setting that archives a further class needs its
    // archived name here, or unarchive gives nullopt for it.
    static const QSet<QString> classes = [] {
        QSet<QString> names = KeyedUnarchiver::foundationClasses();
        names << QString::fromLatin1(HotKeyCoding::archivedClassName)
              << QStringLiteral("Quorlane.NetworkCameraConnection") << QStringLiteral("Quorlane.HighlightVariable")
              << QStringLiteral("Quorlane.HighlightVariableColor") << QStringLiteral("Quorlane.iDeviceInformation");
        return names;
    }();
    return classes;
}

void Preferences::registerDefaults()
{
    QVariantMap all;
    QStringList archived;
    for (auto entry = tables().defaults.constBegin(); entry != tables().defaults.constEnd(); ++entry) {
        // The token never has a value in the plain file, not even a registered one.
        if (isTokenKey(entry.key()))
            continue;
        if (PreferencesDefaults::isArchived(entry.value()))
            archived.append(entry.key());
        else
            all.insert(entry.key(), entry.value());
    }
    for (auto entry = builtInDefaults().constBegin(); entry != builtInDefaults().constEnd(); ++entry)
        all.insert(entry.key(), entry.value());
    UserDefaults& store = UserDefaults::standard();
    store.registerDefaults(all);
    // Packed when one of them is first read.
    store.registerDeferredDefaults(archived, [archived] {
        // The lambda holds its own copy of the key list, because it can run after this function
        // has returned.
        QVariantMap values;
        for (const QString& key : archived)
            values.insert(key, packedDefaults().value(key));
        return values;
    });
    // Published last: the release pairs with the acquire in ensureRegistered, so a thread that
    // sees this id also sees the registration done.
    registeredStore.store(store.instanceId(), std::memory_order_release);
}

QVariant Preferences::get(const QString& name, const QVariant& defaultValue)
{
    const std::optional<QVariant> registered = registeredDefault(name);
    if (!registered)
        return defaultValue;
    ensureRegistered();
    std::optional<QVariant> preset;
    if (VisualTesting::isEnabled())
        preset = VisualTesting::shared().presetValue(name, PreferencesDefaults::packed(*registered));
    return readByKind(name, *registered, defaultValue, preset);
}

qint64 Preferences::getInt(const QString& name, qint64 defaultValue)
{
    const QVariant value = get(name, qlonglong(defaultValue));
    // The type has to match, with no conversion between kinds: getInt on a setting registered as
    // the double 5.0 returns the caller's default, not 5. Int is accepted as well because a preset
    // comes back unchanged.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    return defaultValue;
}

bool Preferences::getBool(const QString& name, bool defaultValue)
{
    const QVariant value = get(name, defaultValue);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return defaultValue;
}

double Preferences::getDouble(const QString& name, double defaultValue)
{
    const QVariant value = get(name, defaultValue);
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    return defaultValue;
}

float Preferences::getFloat(const QString& name, float defaultValue)
{
    const QVariant value = get(name, defaultValue);
    if (value.typeId() == QMetaType::Float)
        return value.toFloat();
    return defaultValue;
}

QString Preferences::getString(const QString& name, const QString& defaultValue)
{
    const QVariant value = get(name, defaultValue);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return defaultValue;
}

QColor Preferences::getColor(const QString& name, const QColor& defaultValue)
{
    const QVariant value = get(name, defaultValue);
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    return defaultValue;
}

std::optional<HotKey> Preferences::getHotKey(const QString& name)
{
    const QVariant value = get(name, QVariant());
    // An unknown name, an archive that does not open and a value of another type all fail this
    // check.
    if (value.metaType() == QMetaType::fromType<HotKey>())
        return value.value<HotKey>();
    return std::nullopt;
}

void Preferences::set(const QString& name, const QVariant& value)
{
    if (!registeredDefault(name))
        return;
    ensureRegistered();
    const int kind = value.typeId();
    switch (kind) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDateTime:
        store(name, value);
        return;
    default:
        break;
    }
    if (isOtherNumber(kind)) {
        store(name, value);
        return;
    }
    if (isList(value)) {
        // All or nothing: one element that cannot be archived leaves the stored value as it was.
        // The result is an array of archives even where the default is a single archive of a list;
        // readArchived takes both forms.
        QVariantList archives;
        for (const QVariant& element : value.toList()) {
            auto data = KeyedArchiver::archivedData(archivable(element));
            if (!data) {
                logInternal(QStringLiteral("Preferences :: Error archiving Array for preference ") + name,
                    QStringLiteral("set(name:value:)"));
                return;
            }
            archives.append(*data);
        }
        store(name, archives);
        return;
    }
    // An invalid QVariant writes nothing; remove is the way to clear a setting.
    if (value.isValid()) {
        auto data = KeyedArchiver::archivedData(archivable(value));
        if (!data) {
            logInternal(QStringLiteral("Preferences :: Error archiving NSCoding for preference ") + name,
                QStringLiteral("set(name:value:)"));
            return;
        }
        store(name, *data);
        return;
    }
}

void Preferences::set(const QString& name, const HotKey& hotKey)
{
    set(name, QVariant::fromValue(hotKey));
}

void Preferences::remove(const QString& name)
{
    if (!registeredDefault(name))
        return;
    if (isTokenKey(name)) {
        // Both copies go, since a token left in the plain file would be moved back into the secret
        // store by the next read.
        SecretStore::shared().removeSecret(name);
        UserDefaults::standard().removeObject(name);
        return;
    }
    UserDefaults::standard().removeObject(name);
}

void Preferences::resetToDefaults()
{
    const QStringList& kept = keysKeptOnReset();
    // These defaults are already packed, so they go straight to store; set would archive the bytes
    // a second time. They are written as stored values, not removed, so from then on the keys no
    // longer follow the registered defaults.
    for (auto entry = defaults().constBegin(); entry != defaults().constEnd(); ++entry) {
        if (!kept.contains(entry.key()))
            store(entry.key(), entry.value());
    }
}
