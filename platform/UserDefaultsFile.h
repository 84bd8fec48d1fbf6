#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QVariantMap>

class QIODevice;

// The defaults file: a QDataStream (Qt 6.0 layout) of a magic number, a version and the map of values. It
// keeps every value's exact type, which the INI format loses (numbers come back as strings there).
//
// The file comes from disk and may be damaged: reading checks every count, length and nesting against the
// bytes there are and against the limits below before anything is allocated, and takes only the types the
// store keeps (bool, qint64, double, float, QString, QByteArray, QDateTime, and lists and maps of these).
namespace UserDefaultsFile {
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;
constexpr int maximumDepth = 32;
constexpr quint32 maximumCount = 1'000'000;

// An empty file holds no values.
Expected<QVariantMap> read(const QByteArray& bytes);
bool write(QIODevice& device, const QVariantMap& values);
QByteArray toBytes(const QVariantMap& values);
}
