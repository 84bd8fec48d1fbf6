#pragma once

#include "platform/KeyedCoding.h"
#include "services/HotKey.h"

#include <memory>

class KeyedUnarchiver;

// The keyed-archive form of a hot key, as settings store it: class "Quorlane.HotKey" with "stringValue",
// "keyCode" and "modifierFlags". Archives written so stay readable by earlier installations.
class HotKeyCoding final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.HotKey";

    explicit HotKeyCoding(HotKey hotKey)
        : m_hotKey(std::move(hotKey))
    {
    }

    const HotKey& hotKey() const { return m_hotKey; }

    // Makes the class readable from keyed archives. Safe to call repeatedly.
    static void registerKeyedClass();
    static std::shared_ptr<HotKeyCoding> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    HotKey m_hotKey;
};
