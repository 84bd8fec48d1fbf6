#pragma once

#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <vector>

// The diagnostic log. Each line goes to the system log through the category "internal" or
// "system" as "<first> :: <second>", and is stored in the local database as a QorlLogging entry
// of that type. Callable from any thread; the entry is inserted on the main thread later.
// Never pass secrets.

Q_DECLARE_LOGGING_CATEGORY(logCategoryInternal)
Q_DECLARE_LOGGING_CATEGORY(logCategorySystem)

void logInternal(const QString& first, const QString& second);
void logSystem(const QString& first, const QString& second);
// Text from outside (a peer's name, a file's words) as it may stand in a line: control, line-breaking, bidirectional
// and invisible characters escaped as \uXXXX, and cut to `maximum` characters with an ellipsis.
QString escapedForLog(const QString& text, qsizetype maximum = 128);
// The present parts joined with " :: " form the first part.
void logInternalParts(const std::vector<std::optional<QString>>& parts, const QString& second);
