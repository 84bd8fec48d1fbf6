#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KeyedCoding;
class KeyedUnarchiver;

// The application classes keyed archives may hold, by archived name, and the name mappings of both
// directions. Process-wide and thread-safe; classes register once at start-up.
class KeyedClassRegistry {
public:
    // Reads one object from the unarchiver's current object; nullptr (best after
    // `coder.failWithError`) refuses the data.
    using Factory = std::function<std::shared_ptr<KeyedCoding>(KeyedUnarchiver& coder)>;

    static KeyedClassRegistry& shared();

    void registerClass(const QString& className, Factory factory);
    // T has `static std::shared_ptr<T> decode(KeyedUnarchiver&)`.
    template <typename T>
    void registerClass(const QString& className)
    {
        registerClass(className, [](KeyedUnarchiver& coder) -> std::shared_ptr<KeyedCoding> { return T::decode(coder); });
    }
    bool isRegistered(const QString& className) const;
    std::optional<Factory> factory(const QString& className) const;
    QStringList registeredClasses() const;

    // Writing: objects whose class is `className` are archived under `archivedName`
    // (in "$classname" and in "$classes").
    void setArchivedName(const QString& className, const QString& archivedName);
    QString archivedName(const QString& className) const;

    // Reading: an archive naming `archivedName` (a legacy name) is read with `className`'s factory.
    void setClassForArchivedName(const QString& archivedName, const QString& className);
    QString classForArchivedName(const QString& archivedName) const;

private:
    KeyedClassRegistry();
    ~KeyedClassRegistry();
    struct Data;
    std::unique_ptr<Data> d;
};
