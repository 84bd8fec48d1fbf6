#include "services/Logging.h"

#include "platform/Dispatch.h"
#include "services/QorlLogging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <algorithm>

Q_LOGGING_CATEGORY(logCategoryInternal, "internal", QtInfoMsg)
Q_LOGGING_CATEGORY(logCategorySystem, "system", QtInfoMsg)

namespace {
const QString separator = QStringLiteral(" :: ");

void logLine(const QLoggingCategory& category, const QString& type, const QString& first, const QString& second)
{
    qCInfo(category, "%s :: %s", qUtf8Printable(first), qUtf8Printable(second));
    // Without an event loop the program is ending; the system log has the line.
    if (!QCoreApplication::instance())
        return;
    // The main thread only hands the line on, to the store that is shared then: the database logs its own
    // failures while it is being made, under the lock that hands it out. The store writes it on its own thread.
    runOnMain([type, message = first + separator + second, date = QDateTime::currentDateTime()] {
        QorlLogging::insertInBackground(date, type, message);
    });
}
} // namespace

void logInternal(const QString& first, const QString& second)
{
    logLine(logCategoryInternal(), QStringLiteral("internal"), first, second);
}

void logSystem(const QString& first, const QString& second)
{
    logLine(logCategorySystem(), QStringLiteral("system"), first, second);
}

QString escapedForLog(const QString& text, qsizetype maximum)
{
    QString escaped;
    const qsizetype kept = std::min(text.size(), maximum);
    escaped.reserve(kept);
    for (qsizetype index = 0; index < kept; ++index) {
        const QChar c = text.at(index);
        const char16_t code = c.unicode();
        // Besides controls and line breaks: the bidirectional marks, embeddings and isolates, which turn what follows
        // around, and the invisible characters (zero-width, word joiner, invisible operators, byte order mark), with
        // which one name looks exactly like another.
        const bool breaks = code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x061c
            || (code >= 0x200b && code <= 0x200f) || code == 0x2028 || code == 0x2029
            || (code >= 0x202a && code <= 0x202e) || (code >= 0x2060 && code <= 0x2064)
            || (code >= 0x2066 && code <= 0x2069) || code == 0xfeff;
        // A backslash is doubled, so that an escape in the line always stands for a character of the text.
        if (code == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (breaks)
            escaped += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    if (text.size() > maximum)
        escaped += QChar(0x2026);
    return escaped;
}

void logInternalParts(const std::vector<std::optional<QString>>& parts, const QString& second)
{
    QStringList present;
    for (const auto& part : parts) {
        if (part)
            present.append(*part);
    }
    logInternal(present.join(separator), second);
}
