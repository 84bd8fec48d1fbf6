/*
 * Parses and writes dates, translating stored format patterns into Qt's notation on the way.
 * Parsing reads the text as UTC, whereas writing converts to local time first, except for the HTTP
 * form and the seconds count. Functions that take a pattern from the caller pass it through the
 * translation; the fixed stamps are already in Qt's letters and skip it.
 */
#include "services/DateExtensions.h"

#include <QLocale>

namespace {

// Date-format patterns as stored in settings and imports, turned into Qt's letters.
QString qtDateFormat(const QString& pattern)
{
    QString result;
    qsizetype i = 0;
    const qsizetype size = pattern.size();
    while (i < size) {
        const QChar ch = pattern[i];
        if (ch == u'\'') {
            // Quoted literal; '' is a single quote in both notations.
            qsizetype j = i + 1;
            while (j < size && pattern[j] != u'\'')
                ++j;
            // Copied with its quotes. When the closing quote is absent, j stops at the end and min
            // keeps the length within the pattern.
            result += pattern.mid(i, std::min(j + 1, size) - i);
            i = j + 1;
            continue;
        }
        if (!ch.isLetter()) {
            result += ch;
            ++i;
            continue;
        }
        // A run of one repeated letter is a single field, and its length selects the form: "EEEE,
        // d MMM" becomes "dddd, d MMM".
        qsizetype j = i;
        while (j < size && pattern[j] == ch)
            ++j;
        const qsizetype run = j - i;
        const QString letters = pattern.mid(i, run);
        switch (ch.unicode()) {
        case u'y':
            // Only exactly two letters mean a two-digit year; a single y becomes the four-digit
            // form as well.
            result += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'M':
        case u'd':
        case u'H':
        case u'h':
        case u'm':
        case u's':
            result += letters;
            break;
        case u'S':
            result += run == 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u'a':
            // With AP in the format, Qt reads and writes h and hh on the 12-hour clock.
            result += QStringLiteral("AP");
            break;
        case u'E':
            result += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        default:
            // A letter Qt does not share: match it literally rather than misread it.
            result += u'\'' + letters + u'\'';
            break;
        }
        i = j;
    }
    return result;
}

} // namespace

std::optional<QDateTime> dateFromString(const QString& text, const QString& format)
{
    // Parsed with an explicit zone: as local time, a midnight lost to a daylight-saving change would shift.
    const QDateTime parsed
        = QLocale().toDateTime(text + QStringLiteral(" UTC"), qtDateFormat(format) + QStringLiteral(" t"));
    // Month and weekday names are matched in the default locale's language, so a text in another
    // language ends here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<QDateTime> dateFromDayString(const QString& text)
{
    return dateFromString(text, QStringLiteral("yyyy-MM-dd"));
}

namespace {

QString formatted(const QDateTime& date, const QString& qtFormat)
{
    return QLocale().toString(date.toLocalTime(), qtFormat);
}

QLocale::FormatType formatType(DateStyle style)
{
    // Medium counts as short, because QLocale is asked for just two of its lengths. None is dealt
    // with before this is called.
    return style == DateStyle::longStyle || style == DateStyle::fullStyle ? QLocale::LongFormat : QLocale::ShortFormat;
}

} // namespace

QString fileStampString(const QDateTime& date)
{
    return formatted(date, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString fileStampMillisString(const QDateTime& date)
{
    const int millis = date.toLocalTime().time().msec();
    // Milliseconds times ten fill four digits: 7 gives "0070" and 123 gives "1230". The last digit
    // is therefore always 0.
    return formatted(date, QStringLiteral("yyyy-MM-dd HH.mm.ss."))
        + QStringLiteral("%1").arg(millis * 10, 4, 10, QLatin1Char('0'));
}

QString timestampString(const QDateTime& date)
{
    return formatted(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dateString(const QDateTime& date, const QString& format)
{
    return formatted(date, qtDateFormat(format));
}

QString httpDateString(const QDateTime& date)
{
    // The zone is plain text, which is right because the date was converted to UTC just before.
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
        + QStringLiteral(" GMT");
}

QString dateString(const QDateTime& date, DateStyle dateStyle)
{
    if (dateStyle == DateStyle::none)
        return {};
    return QLocale().toString(date.toLocalTime().date(), formatType(dateStyle));
}

QString dateString(const QDateTime& date, DateStyle dateStyle, bool withShortTime)
{
    const QString day = dateString(date, dateStyle);
    if (!withShortTime)
        return day;
    const QString time = shortTimeString(date);
    // With DateStyle::none the day is empty, and the time stands alone without a leading space.
    return day.isEmpty() ? time : day + QLatin1Char(' ') + time;
}

QString shortDateTimeString(const QDateTime& date)
{
    return dateString(date, DateStyle::shortStyle, true);
}

QString shortTimeString(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

qint64 secondsSince1970(const QDateTime& date)
{
    // Integer division drops the fraction on both sides of 1970: 1999 ms gives 1 and -1500 ms
    // gives -1.
    return date.toMSecsSinceEpoch() / 1000;
}
