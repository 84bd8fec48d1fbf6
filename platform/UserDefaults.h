#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The per-user defaults store: property-list values by key, kept in one file in the user's
// config folder (Organisation/Application from QCoreApplication), read through a registration
// domain of defaults that is consulted when nothing is stored and is never written.
//
// Values are property-list types held as QVariant: bool, qint64, double (float is kept as float),
// QString, QByteArray, QDateTime, QVariantList and QVariantMap of these. Other integer types are
// stored as qint64 and QStringList as a QVariantList. Values keep their exact type on disk.
//
// Writes are saved atomically off the main thread a tenth of a second after the change (the
// changes made meanwhile with it), at synchronize() and when the store is destroyed. All
// members may be called from any thread; observers are called on the main thread.
class UserDefaults {
public:
    struct ObservationToken {
        std::uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
    };
    // Called with the key's new effective value (invalid when the key now has no value).
    using Observer = std::function<void(const QVariant& value)>;

    // The application's store. Tests may replace it; a null pointer goes back to the user's store.
    static UserDefaults& standard();
    static void setStandardForTesting(std::shared_ptr<UserDefaults> defaults);

    // The user's store of the application named by QCoreApplication.
    UserDefaults();
    // A store kept in `filePath` (tests and tools).
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;
    // Why the file was not read, when it was damaged and kept aside; the store then starts empty.
    std::optional<QString> loadProblem() const;

    // Adds to (and for equal keys replaces in) the registration domain.
    void registerDefaults(const QVariantMap& defaults);
    // The same for defaults that are costly to make (archives): `make` gives the values of `keys` when one of them
    // is first read, observed or listed, under the store's lock (it must not wait for another thread's use of the
    // store). A later registration of a key replaces it here too.
    void registerDeferredDefaults(const QStringList& keys, std::function<QVariantMap()> make);
    QVariantMap registeredDefaults() const;

    // The stored value, else the registered one; invalid when neither exists.
    QVariant objectForKey(const QString& key) const;
    // Conversions as the platform's defaults make them: numbers and number-like strings
    // become bools and numbers, numbers become text; anything else gives false, 0 or nothing.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<QVariantList> arrayForKey(const QString& key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
    std::optional<QDateTime> dateForKey(const QString& key) const;

    // Stores a property-list value; an invalid QVariant removes the key. Returns false, storing
    // nothing, for a value that is not a property list.
    bool set(const QString& key, const QVariant& value);
    void removeObject(const QString& key);
    // Forgets every stored value (the application's whole domain); reads fall back to the registered ones.
    void removePersistentDomain();
    bool hasStoredValue(const QString& key) const;

    // Registered values overlaid by the stored ones.
    QVariantMap dictionaryRepresentation() const;

    // Unique for every store made in this process, unlike its address, which may be reused.
    std::uint64_t instanceId() const { return m_instanceId; }

    // Saves pending writes now; false when the file could not be written.
    bool synchronize();

    ObservationToken observe(const QString& key, Observer observer);
    void removeObserver(ObservationToken token);

    // Whether `value` is a property list this store can keep.
    static bool isPropertyList(const QVariant& value);

private:
    struct Private;
    std::shared_ptr<Private> d;
    std::uint64_t m_instanceId;
};
