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

// Date texts. Each call makes its own formatter, so they may run on any thread. Unless said otherwise they use
// the user's locale and time zone.
enum class DateStyle { none, shortStyle, mediumStyle, longStyle, fullStyle };

// "yyyy-MM-dd HH.mm.ss"
QString fileStampString(const QDateTime& date);
// "yyyy-MM-dd HH.mm.ss.SSSS" (four digits of the second's fraction)
QString fileStampMillisString(const QDateTime& date);
// "yyyy-MM-dd HH:mm:ss"
QString timestampString(const QDateTime& date);
// Any pattern in the notation of the stored formats (yyyy, MM, dd, HH, mm, ss, SSS, a, EEE).
QString dateString(const QDateTime& date, const QString& format);
// "EEE, dd MMM yyyy HH:mm:ss z" in GMT with English names, the same in every user language.
QString httpDateString(const QDateTime& date);
QString dateString(const QDateTime& date, DateStyle dateStyle);
QString dateString(const QDateTime& date, DateStyle dateStyle, bool withShortTime);
QString shortDateTimeString(const QDateTime& date);
QString shortTimeString(const QDateTime& date);
// Whole seconds since 1970, the fraction cut off toward zero.
qint64 secondsSince1970(const QDateTime& date);
