#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Whole files of outside input, read only when they are regular files (links followed) and never beyond their
// limit: a device reads for ever, a FIFO would block the open, and a size found by stat is 0 for both.
namespace RegularFile {

struct Failure {
    enum class Kind { missing, notRegular, tooLarge, unreadable };
    Kind kind;
    // The system's reason for `unreadable`; empty otherwise.
    QString reason;
};

// At most `maximumBytes + 1` bytes are read, so that a file growing while it is read is still refused as too large.
Expected<QByteArray, Failure> read(const QString& path, std::int64_t maximumBytes);

// A short English reason for logs ("it is not a regular file", "it is larger than N bytes", …).
QString describe(const Failure& failure, std::int64_t maximumBytes);

} // namespace RegularFile
