/*
 * Runs each input through the keyed unarchiver and, separately, through the property list reader.
 * FuzzRecord is registered and allowed, so an archive naming it leads the unarchiver into
 * decode(). Results are dropped: any return value is acceptable.
 */
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

namespace {

// An application class that reads every kind of field, so the coder's decoders see hostile values too.
class FuzzRecord : public KeyedCoding {
public:
    QString keyedClassName() const override { return QStringLiteral("Fuzz.Record"); }
    void encodeWithCoder(KeyedArchiver&) const override { }

    static std::shared_ptr<FuzzRecord> decode(KeyedUnarchiver& coder)
    {
        // The values are discarded, since only the act of decoding counts. An archive may hold any
        // type under these keys, so each decoder can meet a value it does not expect. The child
        // and children keys ask for FuzzRecord again, which lets nested records come back into
        // this method.
        coder.containsValue(QStringLiteral("name"));
        coder.decodeString(QStringLiteral("name"));
        coder.decodeBool(QStringLiteral("flag"));
        coder.decodeInt(QStringLiteral("count"));
        coder.decodeDouble(QStringLiteral("start"));
        coder.decodeFloat(QStringLiteral("scale"));
        coder.decodeBytes(QStringLiteral("bytes"));
        coder.decodeDate(QStringLiteral("date"));
        coder.decodeUuid(QStringLiteral("uuid"));
        coder.decodeColor(QStringLiteral("color"));
        coder.decodeRect(QStringLiteral("rect"));
        coder.decodePoint(QStringLiteral("point"));
        coder.decodeObject(QStringLiteral("object"));
        coder.decodeObject<FuzzRecord>(QStringLiteral("child"));
        coder.decodeObjects<FuzzRecord>(QStringLiteral("children"));
        return std::make_shared<FuzzRecord>();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The registry is shared by the whole process, so a static initialiser registers the class
    // once and not for every input.
    static const bool registered = [] {
        KeyedClassRegistry::shared().registerClass<FuzzRecord>(QStringLiteral("Fuzz.Record"));
        // An archive that names Fuzz.Legacy is mapped to Fuzz.Record, which exercises the renaming
        // path too.
        KeyedClassRegistry::shared().setClassForArchivedName(
            QStringLiteral("Fuzz.Legacy"), QStringLiteral("Fuzz.Record"));
        return true;
    }();
    (void)registered;
    static const KeyedUnarchiver::ClassNames allowed = [] {
        auto classes = KeyedUnarchiver::foundationClasses();
        classes.insert(QStringLiteral("NSSet"));
        classes.insert(QStringLiteral("NSIndexSet"));
        classes.insert(QStringLiteral("Fuzz.Record"));
        return classes;
    }();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)KeyedUnarchiver::unarchivedObject(bytes, allowed);
    (void)PropertyList::fromData(bytes);
    return 0;
}
