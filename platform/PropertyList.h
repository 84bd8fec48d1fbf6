#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Property lists (XML and binary) to and from QVariant:
//   dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString, boolean <-> bool,
//   integer <-> qint64, real <-> double, data <-> QByteArray,
//   date <-> QDateTime (UTC). float, int and the other integer types are written as their plist kind;
//   a QStringList is written as an array. A keyed-archive reference (UID) reads as {"CF$UID": n}, as
//   the XML form writes it. Other QVariant types, and integers above the signed 64-bit range, cannot
//   be written. Dates hold whole microseconds between 1933 and 2069 (libplist's 32-bit seconds).
// Input from files and peers is bounded in size and depth and checked before it is parsed, so bad
// bytes give an error, never a crash.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    static constexpr qsizetype maximumDataSize = 64 * 1024 * 1024;
    static constexpr int maximumDepth = 256;
    // Nodes of the parsed tree; caps what shared references in a binary list can expand to.
    static constexpr qint64 maximumNodeCount = 2'000'000;

    // Why bytes are no property list: `error` is the sentence fromData fails with, `reason` the reader's reason in
    // its own words without end punctuation ("Premature end of document", "header", "it is empty"), for a message
    // that names the file itself.
    struct ReadFailure {
        QString reason;
        Error error;
    };

    // Parses either format, whichever the bytes hold; `format` receives it.
    static Expected<QVariant> fromData(const QByteArray& data, Format* format = nullptr);
    // The same, failing with the reason apart.
    static Expected<QVariant, ReadFailure> read(const QByteArray& data, Format* format = nullptr);
    static Expected<QByteArray> toData(const QVariant& value, Format format);

    static Expected<QVariant> readFile(const QString& path, Format* format = nullptr);
    // Atomic: a failed write keeps the old file. Returns the error, or nothing when written.
    static std::optional<Error> writeFile(const QString& path, const QVariant& value, Format format = Format::Xml);

    // The libplist tree, for the keyed archive layer (plist_t is void*).
    struct NodeDeleter {
        void operator()(void* node) const;
    };
    using Node = std::unique_ptr<void, NodeDeleter>;
    static Expected<Node> readNode(const QByteArray& data, Format* format = nullptr);
    static Expected<QByteArray> writeNode(const void* node, Format format);
    // A boolean, integer, real, string, data or date node as its value; invalid for any other node.
    static QVariant scalarValue(const void* node);

private:
    static Expected<Node, ReadFailure> parseNode(const QByteArray& data, Format* format);
};
