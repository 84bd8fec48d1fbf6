#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Parses `text` in a fixed date format, in GMT, with the Gregorian calendar; nothing when it
// does not match. Formats use the usual pattern letters (yyyy, MM, dd, HH, mm, ss, SSS, a, EEE).
std::optional<QDateTime> dateFromString(
    const QString& text, const QString& format = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
// Midnight GMT of a "yyyy-MM-dd" day.
std::optional<QDateTime> dateFromDayString(const QString& text);
