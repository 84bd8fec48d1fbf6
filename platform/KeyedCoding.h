#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class KeyedArchiver;

// An application class that keyed archives can hold. It names itself with its archived class name
// (module-qualified, "Quorlane.RemoteHighlight") and writes its fields with the archiver's `encode`;
// reading goes through the factory registered with KeyedClassRegistry under that name.
class KeyedCoding {
public:
    virtual ~KeyedCoding();

    virtual QString keyedClassName() const = 0;
    // The "$classes" chain, most derived first; by default the class itself and "NSObject".
    virtual QStringList keyedClassHierarchy() const;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;

    // Objects travel through QVariant (arrays, dictionaries, decodeObject) as shared_ptr<KeyedCoding>.
    static QVariant toVariant(std::shared_ptr<KeyedCoding> object);
    // nullptr when the value holds no object (or one of another class).
    static std::shared_ptr<KeyedCoding> fromVariant(const QVariant& value);
    template <typename T>
    static std::shared_ptr<T> fromVariantAs(const QVariant& value)
    {
        return std::dynamic_pointer_cast<T>(fromVariant(value));
    }
};

Q_DECLARE_METATYPE(std::shared_ptr<KeyedCoding>)
