/*
 * Fills 16 bytes from a generator private to the calling thread, so no lock is needed, then
 * overwrites the version and variant bits, which leaves 122 random ones.
 */
#include "platform/RandomUuid.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

QUuid randomUuid()
{
    thread_local QRandomGenerator generator = QRandomGenerator::securelySeeded();
    std::array<quint32, 4> words;
    generator.fillRange(words.data(), qsizetype(words.size()));
    std::array<char, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}
