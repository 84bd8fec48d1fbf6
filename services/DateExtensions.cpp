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
            result += pattern.mid(i, std::min(j + 1, size) - i);
            i = j + 1;
            continue;
        }
        if (!ch.isLetter()) {
            result += ch;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < size && pattern[j] == ch)
            ++j;
        const qsizetype run = j - i;
        const QString letters = pattern.mid(i, run);
        switch (ch.unicode()) {
        case u'y':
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
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<QDateTime> dateFromDayString(const QString& text)
{
    return dateFromString(text, QStringLiteral("yyyy-MM-dd"));
}
