#include "services/Logging.h"

#include "platform/Dispatch.h"
#include "services/QorlLogging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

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

void logInternalParts(const std::vector<std::optional<QString>>& parts, const QString& second)
{
    QStringList present;
    for (const auto& part : parts) {
        if (part)
            present.append(*part);
    }
    logInternal(present.join(separator), second);
}
