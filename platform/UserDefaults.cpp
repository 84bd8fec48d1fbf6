#include "platform/UserDefaults.h"

#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaultsFile.h"
#include "platform/UserDefaultsValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {

// QSettings writes the file atomically; reading goes through the same bounded reader as loading.
bool readStore(QIODevice& device, QSettings::SettingsMap& map)
{
    // Bounded by what is read, not by the size the device reports (0 for a device file).
    const QByteArray bytes = device.read(UserDefaultsFile::maximumFileSize + 1);
    if (bytes.size() > UserDefaultsFile::maximumFileSize)
        return false;
    auto values = UserDefaultsFile::read(bytes);
    if (!values)
        return false;
    map = *values;
    return true;
}

bool writeStore(QIODevice& device, const QSettings::SettingsMap& map)
{
    return UserDefaultsFile::write(device, QVariantMap(map));
}

// The name a damaged file is kept under: beside it, never over an earlier one.
QString damagedFileName(const QString& path)
{
    QString candidate = path + QStringLiteral(".damaged");
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = path + QStringLiteral(".damaged-%1").arg(number);
    return candidate;
}

QSettings::Format storeFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("defaults"), readStore, writeStore, Qt::CaseSensitive);
    return format;
}

struct StandardSlot {
    std::mutex mutex;
    std::shared_ptr<UserDefaults> defaults;
    bool releaseRegistered = false; // with the running application
};

StandardSlot& standardSlot()
{
    static StandardSlot slot;
    return slot;
}

} // namespace

struct UserDefaults::Private : std::enable_shared_from_this<UserDefaults::Private> {
    struct Registration {
        QString key;
        Observer observer;
    };
    struct Change {
        QString key;
        QVariant value;
    };

    // Defaults made at the first read of one of their keys (registerDeferredDefaults).
    struct DeferredDefaults {
        QSet<QString> keys;
        std::function<QVariantMap()> make;
    };

    QString filePath;
    mutable std::recursive_mutex mutex;
    // Both change when a deferred default is first read, which a const read may do.
    mutable QVariantMap registered;
    // A key is in at most one of these, the latest registration of it; an observed key in none.
    mutable std::vector<DeferredDefaults> deferred;
    QVariantMap stored;
    bool dirty = false;
    // Set when the file on disk could not be read and stays as it is.
    bool readOnly = false;
    std::optional<QString> loadProblem;
    bool savePending = false;
    // One writer at a time: the queue's and a synchronize's; the store's mutex is not held while the file is
    // written, so reads never wait for the disk.
    std::mutex saveMutex;
    // Saves after a change run here: writing syncs the disk twice, which the main thread should not wait for.
    SerialQueue saveQueue { "UserDefaults save" };
    // A save waits this long after the change that asked for it: changes close together are written once, and
    // the disk's work does not fall on the moment the change was made in (a preset chosen as its cameras start).
    static constexpr auto saveDelay = std::chrono::milliseconds(100);
    std::mutex delayMutex;
    std::condition_variable delayWake;
    // Set as the store goes: a save waiting writes at once.
    bool closing = false;
    std::uint64_t nextObserverId = 1;
    std::map<std::uint64_t, Registration> observers;

    QVariant effective(const QString& key) const
    {
        auto it = stored.constFind(key);
        if (it != stored.constEnd())
            return it.value();
        return registeredValue(key);
    }

    // Called with the mutex held, as the helpers below.
    QVariant registeredValue(const QString& key) const
    {
        if (!deferred.empty())
            makeDeferred(&key);
        return registered.value(key);
    }

    // Makes the deferred defaults that hold `key`, or all of them when it is null.
    void makeDeferred(const QString* key) const
    {
        for (;;) {
            auto it = std::find_if(deferred.begin(), deferred.end(),
                [key](const DeferredDefaults& entry) { return !key || entry.keys.contains(*key); });
            if (it == deferred.end())
                return;
            // Out of the list first: the maker may read the store.
            const DeferredDefaults made = std::move(*it);
            deferred.erase(it);
            const QVariantMap values = made.make();
            for (const QString& name : made.keys) {
                std::optional<QVariant> value;
                if (auto found = values.constFind(name); found != values.constEnd())
                    value = UserDefaultsValues::normalised(*found);
                if (value)
                    registered.insert(name, *value);
                else
                    qWarning("UserDefaults: the deferred default for %s is no property list", qUtf8Printable(name));
            }
            if (key)
                return;
        }
    }

    // A newer registration of `keys` replaces the deferred one.
    void forgetDeferred(const QSet<QString>& keys)
    {
        for (DeferredDefaults& entry : deferred)
            entry.keys.subtract(keys);
        std::erase_if(deferred, [](const DeferredDefaults& entry) { return entry.keys.isEmpty(); });
    }

    void load()
    {
        const auto bytes = RegularFile::read(filePath, UserDefaultsFile::maximumFileSize);
        if (!bytes && bytes.error().kind == RegularFile::Failure::Kind::missing)
            return;
        std::optional<Error> failure;
        if (!bytes && bytes.error().kind == RegularFile::Failure::Kind::tooLarge) {
            failure = Error(localized("The settings file is damaged: it is larger than %@ MB.",
                "Error when the settings file is too large", UserDefaultsFile::maximumFileSize / (1024 * 1024)));
        } else if (!bytes) {
            // Unreadable (or no regular file) but maybe whole: left where it is, and never written over.
            qWarning("UserDefaults: cannot read %s: %s", qUtf8Printable(filePath),
                qUtf8Printable(RegularFile::describe(bytes.error(), UserDefaultsFile::maximumFileSize)));
            readOnly = true;
            return;
        } else {
            auto values = UserDefaultsFile::read(*bytes);
            if (values) {
                for (auto it = values->constBegin(); it != values->constEnd(); ++it) {
                    if (auto value = UserDefaultsValues::normalised(it.value()))
                        stored.insert(it.key(), *value);
                }
                return;
            }
            failure = values.error();
        }
        keepDamagedFileAside(failure->localizedDescription());
    }

    // The damaged file stays for the user (or support) to look at; the store starts on the defaults and
    // says so once.
    void keepDamagedFileAside(const QString& reason)
    {
        const QString keptAs = damagedFileName(filePath);
        if (!QFile::rename(filePath, keptAs)) {
            qWarning("UserDefaults: %s; it could not be moved aside and is not written over", qUtf8Printable(reason));
            readOnly = true;
            return;
        }
        loadProblem = localized("%@ It was kept as “%@”, and the default settings are used.",
            "Message when the settings file was damaged and set aside", reason, QFileInfo(keptAs).fileName());
        qWarning("UserDefaults: %s", qUtf8Printable(*loadProblem));
        if (QCoreApplication::instance()) {
            runOnMain([message = *loadProblem] {
                if (Alerts* alerts = Alerts::shared())
                    alerts->showMessage(message, AlertStyle::warning, nullptr, {});
            });
        }
    }

    bool save()
    {
        std::lock_guard saving(saveMutex);
        QVariantMap snapshot;
        {
            std::lock_guard lock(mutex);
            savePending = false;
            if (!dirty)
                return true;
            if (readOnly) {
                qWarning("UserDefaults: %s was not read, so it is not written", qUtf8Printable(filePath));
                return false;
            }
            snapshot = stored;
            // A change made while the file is written marks the store dirty again and schedules its own save.
            dirty = false;
        }
        if (writeFile(snapshot))
            return true;
        std::lock_guard lock(mutex);
        dirty = true;
        return false;
    }

    bool writeFile(const QVariantMap& values) const
    {
        // QSettings replaces the file with one of the same permissions.
        if (!PrivateFiles::makeFolder(QFileInfo(filePath).absolutePath()) || !PrivateFiles::makeFile(filePath)) {
            qWarning("UserDefaults: cannot create %s", qUtf8Printable(filePath));
            return false;
        }
        QSettings settings(filePath, storeFormat());
        settings.setFallbacksEnabled(false);
        settings.clear();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qWarning("UserDefaults: cannot write %s", qUtf8Printable(filePath));
            return false;
        }
        return true;
    }

    // Called with the mutex held after a stored value changed.
    void scheduleSave()
    {
        dirty = true;
        if (savePending || !QCoreApplication::instance())
            return;
        savePending = true;
        std::weak_ptr<Private> weak = weak_from_this();
        saveQueue.async([weak] {
            if (auto self = weak.lock()) {
                {
                    std::unique_lock wait(self->delayMutex);
                    self->delayWake.wait_for(wait, saveDelay, [&] { return self->closing; });
                }
                self->save();
            }
        });
    }

    bool isObserved(std::uint64_t id) const
    {
        std::lock_guard lock(mutex);
        return observers.count(id) != 0;
    }

    // Called without the mutex held.
    void notify(const std::vector<Change>& changes)
    {
        if (changes.empty())
            return;
        std::vector<std::pair<std::uint64_t, std::pair<Observer, QVariant>>> calls;
        {
            std::lock_guard lock(mutex);
            for (const Change& change : changes) {
                for (const auto& [id, registration] : observers) {
                    if (registration.key == change.key)
                        calls.push_back({ id, { registration.observer, change.value } });
                }
            }
        }
        if (calls.empty())
            return;
        auto deliver = [weak = weak_from_this(), calls = std::move(calls)] {
            for (const auto& [id, call] : calls) {
                auto self = weak.lock();
                if (!self || !self->isObserved(id))
                    continue;
                call.first(call.second);
            }
        };
        if (isMainThread())
            deliver();
        else
            runOnMain(std::move(deliver));
    }
};

namespace {
// Saves and releases the standard store while the application is still being torn down:
// from a static destructor, Qt's settings machinery may already be gone.
void releaseStandard()
{
    std::shared_ptr<UserDefaults> released;
    {
        StandardSlot& slot = standardSlot();
        std::lock_guard lock(slot.mutex);
        released.swap(slot.defaults);
        slot.releaseRegistered = false;
    }
    if (released)
        released->synchronize();
}

// Once for each application, whichever store it holds (the slot's mutex held).
void releaseWithApplication(StandardSlot& slot)
{
    if (slot.releaseRegistered || !QCoreApplication::instance())
        return;
    qAddPostRoutine(releaseStandard);
    slot.releaseRegistered = true;
}
} // namespace

UserDefaults& UserDefaults::standard()
{
    StandardSlot& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.defaults) {
        slot.defaults = std::make_shared<UserDefaults>();
        releaseWithApplication(slot);
    }
    return *slot.defaults;
}

void UserDefaults::setStandardForTesting(std::shared_ptr<UserDefaults> defaults)
{
    StandardSlot& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    // Saved and released with the application like the standard one: a save still waiting at exit would write
    // from a static destructor, and after the test's folder has gone.
    if (defaults)
        releaseWithApplication(slot);
    slot.defaults = std::move(defaults);
}

UserDefaults::UserDefaults()
    : UserDefaults(QSettings(
        storeFormat(), QSettings::UserScope, QCoreApplication::organizationName(), QCoreApplication::applicationName())
                       .fileName())
{
}

UserDefaults::UserDefaults(const QString& filePath)
    : d(std::make_shared<Private>())
{
    static std::atomic<std::uint64_t> nextInstanceId { 1 };
    m_instanceId = nextInstanceId++;
    d->filePath = filePath;
    d->load();
}

UserDefaults::~UserDefaults()
{
    {
        std::lock_guard lock(d->delayMutex);
        d->closing = true;
    }
    d->delayWake.notify_all();
    d->save();
}

QString UserDefaults::filePath() const
{
    return d->filePath;
}

std::optional<QString> UserDefaults::loadProblem() const
{
    std::lock_guard lock(d->mutex);
    return d->loadProblem;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::vector<Private::Change> changes;
    {
        std::lock_guard lock(d->mutex);
        if (!d->deferred.empty()) {
            const QStringList keys = defaults.keys();
            d->forgetDeferred(QSet<QString>(keys.begin(), keys.end()));
        }
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            auto value = UserDefaultsValues::normalised(it.value());
            if (!value) {
                qWarning("UserDefaults: default for %s is not a property list", qUtf8Printable(it.key()));
                continue;
            }
            // In key order: the end is the place while the domain holds no later key.
            if (d->observers.empty()) {
                d->registered.insert(d->registered.constEnd(), it.key(), *value);
                continue;
            }
            const QVariant before = d->effective(it.key());
            d->registered.insert(it.key(), *value);
            if (!d->stored.contains(it.key()) && !UserDefaultsValues::samePropertyList(before, *value))
                changes.push_back({ it.key(), *value });
        }
    }
    d->notify(changes);
}

void UserDefaults::registerDeferredDefaults(const QStringList& keys, std::function<QVariantMap()> make)
{
    const QSet<QString> names(keys.begin(), keys.end());
    {
        std::lock_guard lock(d->mutex);
        const bool observed = std::any_of(d->observers.begin(), d->observers.end(),
            [&names](const auto& entry) { return names.contains(entry.second.key); });
        if (!observed) {
            d->forgetDeferred(names);
            d->deferred.push_back({ names, std::move(make) });
            return;
        }
    }
    // Made now, so that whoever watches one of them hears of its new value.
    const QVariantMap made = make();
    QVariantMap named;
    for (const QString& name : names) {
        if (auto found = made.constFind(name); found != made.constEnd())
            named.insert(name, *found);
        else
            qWarning("UserDefaults: the deferred default for %s is no property list", qUtf8Printable(name));
    }
    registerDefaults(named);
}

QVariantMap UserDefaults::registeredDefaults() const
{
    std::lock_guard lock(d->mutex);
    d->makeDeferred(nullptr);
    return d->registered;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return d->effective(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        return UserDefaultsValues::boolFromString(value.toString());
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return UserDefaultsValues::clampedInteger(value.toDouble());
    case QMetaType::QString:
        return UserDefaultsValues::integerFromString(value.toString());
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Float:
        return double(value.toFloat());
    case QMetaType::QString:
        return UserDefaultsValues::doubleFromString(value.toString());
    default:
        return 0.0;
    }
}

float UserDefaults::floatForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Float)
        return value.toFloat();
    return float(doubleForKey(key));
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return UserDefaultsValues::shortestText(value.toDouble());
    case QMetaType::Float:
        return UserDefaultsValues::shortestText(value.toFloat());
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QDateTime> UserDefaults::dateForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

bool UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObject(key);
        return true;
    }
    if (key.isEmpty()) {
        qWarning("UserDefaults: a value needs a key");
        return false;
    }
    auto normal = UserDefaultsValues::normalised(value);
    if (!normal) {
        qWarning("UserDefaults: value for %s is not a property list", qUtf8Printable(key));
        return false;
    }
    std::vector<Private::Change> changes;
    {
        std::lock_guard lock(d->mutex);
        const QVariant before = d->effective(key);
        auto it = d->stored.constFind(key);
        if (it != d->stored.constEnd() && UserDefaultsValues::samePropertyList(it.value(), *normal))
            return true;
        d->stored.insert(key, *normal);
        d->scheduleSave();
        if (!UserDefaultsValues::samePropertyList(before, *normal))
            changes.push_back({ key, *normal });
    }
    d->notify(changes);
    return true;
}

void UserDefaults::removeObject(const QString& key)
{
    std::vector<Private::Change> changes;
    {
        std::lock_guard lock(d->mutex);
        if (!d->stored.contains(key))
            return;
        const QVariant before = d->effective(key);
        d->stored.remove(key);
        d->scheduleSave();
        const QVariant after = d->effective(key);
        if (!UserDefaultsValues::samePropertyList(before, after))
            changes.push_back({ key, after });
    }
    d->notify(changes);
}

void UserDefaults::removePersistentDomain()
{
    std::vector<Private::Change> changes;
    {
        std::lock_guard lock(d->mutex);
        if (d->stored.isEmpty())
            return;
        const QVariantMap before = d->stored;
        d->stored.clear();
        d->scheduleSave();
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            const QVariant after = d->registeredValue(it.key());
            if (!UserDefaultsValues::samePropertyList(it.value(), after))
                changes.push_back({ it.key(), after });
        }
    }
    d->notify(changes);
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return d->stored.contains(key);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(d->mutex);
    d->makeDeferred(nullptr);
    QVariantMap merged = d->registered;
    for (auto it = d->stored.constBegin(); it != d->stored.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

bool UserDefaults::synchronize()
{
    return d->save();
}

UserDefaults::ObservationToken UserDefaults::observe(const QString& key, Observer observer)
{
    std::lock_guard lock(d->mutex);
    // Its value is made now, so that a change of it can be told.
    if (!d->deferred.empty())
        d->makeDeferred(&key);
    const std::uint64_t id = d->nextObserverId++;
    d->observers.emplace(id, Private::Registration { key, std::move(observer) });
    return ObservationToken { id };
}

void UserDefaults::removeObserver(ObservationToken token)
{
    std::lock_guard lock(d->mutex);
    d->observers.erase(token.id);
}

bool UserDefaults::isPropertyList(const QVariant& value)
{
    return value.isValid() && UserDefaultsValues::normalised(value).has_value();
}
