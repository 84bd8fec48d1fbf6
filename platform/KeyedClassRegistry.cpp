/*
 * Keeps factories and name mappings in three hash tables behind one mutex. The two mapping
 * directions are separate tables, so setting one leaves the other unchanged. Lookups return copies
 * made under the lock, so a caller runs a factory after the lock is released and that factory may
 * use the registry itself.
 */
#include "platform/KeyedClassRegistry.h"

#include <QHash>

#include <mutex>

struct KeyedClassRegistry::Data {
    mutable std::mutex mutex;
    QHash<QString, Factory> factories;
    QHash<QString, QString> archivedNames;
    QHash<QString, QString> classesForArchivedNames;
};

KeyedClassRegistry::KeyedClassRegistry()
    : d(std::make_unique<Data>())
{
}

KeyedClassRegistry::~KeyedClassRegistry() = default;

KeyedClassRegistry& KeyedClassRegistry::shared()
{
    // Built on the first call; C++ guarantees that concurrent first calls construct it once.
    static KeyedClassRegistry registry;
    return registry;
}

void KeyedClassRegistry::registerClass(const QString& className, Factory factory)
{
    std::lock_guard lock(d->mutex);
    // A second registration under the same name replaces the first.
    d->factories.insert(className, std::move(factory));
}

bool KeyedClassRegistry::isRegistered(const QString& className) const
{
    std::lock_guard lock(d->mutex);
    return d->factories.contains(className);
}

std::optional<KeyedClassRegistry::Factory> KeyedClassRegistry::factory(const QString& className) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->factories.constFind(className);
    // An unknown class is an empty optional, not an empty function.
    if (it == d->factories.constEnd())
        return std::nullopt;
    return *it;
}

QStringList KeyedClassRegistry::registeredClasses() const
{
    std::lock_guard lock(d->mutex);
    return d->factories.keys();
}

void KeyedClassRegistry::setArchivedName(const QString& className, const QString& archivedName)
{
    std::lock_guard lock(d->mutex);
    d->archivedNames.insert(className, archivedName);
}

QString KeyedClassRegistry::archivedName(const QString& className) const
{
    std::lock_guard lock(d->mutex);
    // Without a mapping the class name is its own archived name.
    return d->archivedNames.value(className, className);
}

void KeyedClassRegistry::setClassForArchivedName(const QString& archivedName, const QString& className)
{
    std::lock_guard lock(d->mutex);
    d->classesForArchivedNames.insert(archivedName, className);
}

QString KeyedClassRegistry::classForArchivedName(const QString& archivedName) const
{
    std::lock_guard lock(d->mutex);
    // An unmapped name comes back unchanged, so current names need no entry.
    return d->classesForArchivedNames.value(archivedName, archivedName);
}
