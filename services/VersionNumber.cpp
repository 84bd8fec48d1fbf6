/*
 * Turns a version text into a (major, minor) pair. fromText() cuts out the two pieces and hands
 * each to readInteger(), whose strict reading decides for the whole text: one unreadable piece
 * gives (0, 0), not a half-filled pair.
 */
#include "services/VersionNumber.h"

#include <QStringList>

std::optional<qint64> readInteger(const QString& text)
{
    qsizetype digitsFrom = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        digitsFrom = 1;
    // True for an empty text (0 == 0) and for a lone sign (1 == 1).
    if (text.size() == digitsFrom)
        return std::nullopt;
    // toLongLong skips blanks around a number; this check refuses them, so "3 " is no integer.
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    // Leading "+" is accepted here but not by toLongLong.
    bool ok = false;
    const qint64 value = text.mid(digitsFrom == 1 && text.front() == u'+' ? 1 : 0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

VersionNumber VersionNumber::fromText(const QString& text)
{
    if (text == QLatin1String("unknown") || text == QLatin1String("Unknown"))
        return {};
    const QStringList parts = text.split(u'.', Qt::SkipEmptyParts);
    std::optional<qint64> major;
    std::optional<qint64> minor;
    if (parts.size() == 3) {
        major = readInteger(parts.at(0));
        minor = readInteger(parts.at(1));
    } else if (parts.size() == 2) {
        // "2.3 (145)": the minor is what follows the first dot up to the next blank; without a blank there is none.
        const qsizetype dot = text.indexOf(u'.');
        const qsizetype blank = text.indexOf(u' ', dot + 1);
        major = readInteger(text.left(dot));
        // In "2.3 (145)" the dot is at 1 and the blank at 3, so mid(2, 1) gives "3".
        if (blank >= 0)
            minor = readInteger(text.mid(dot + 1, blank - dot - 1));
    }
    if (!major || !minor)
        return {};
    return { *major, *minor };
}
