#pragma once

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <QtGlobal>

// What the archiver and the unarchiver agree on about the stored form.
struct KeyedArchiveFormat {
    // Dates are stored as seconds since 2001-01-01 UTC.
    static constexpr qint64 referenceDateOffsetMs = 978307200LL * 1000;

    // Keys of the archive's own ("$class") start with '$'; the coder's keys that do get one more.
    static QByteArray escapedKey(const QString& key)
    {
        return (key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key).toUtf8();
    }
};
