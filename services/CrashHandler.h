#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Crash detection. At start the application installs a fatal-signal handler that writes
// "Quorlane-<pid>-<time>.crash" (the signal, the version and the stack) into the crash folder and then lets the
// signal end the process as it would have. At every launch `registerLaunch` looks for crash files made since the
// previous launch (the setting "lastStartDateV2"): found ones go to the crash report form, which the windows'
// layer installs; with none, the log lines of earlier runs are purged. With "sendCrashReports" off nothing is
// scanned, purged or renewed. Main thread, except the handler.
class CrashHandler {
public:
    static constexpr const char* productWord = "Quorlane";
    static inline const QStringList crashReportExtensions { QStringLiteral("ips"), QStringLiteral("crash") };

    // What the form is handed: the files in the order found, the previous launch and this one's start.
    struct Reports {
        QStringList resources;
        QDateTime lastLaunchDate;
        QDateTime startDate;
    };
    // Shows the crash report form; false when it could not be made.
    using Form = std::function<bool(const Reports& reports)>;
    static void installForm(Form form);

    // "Quorlane/Crashes" in the XDG state folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString crashFolder();
    // Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. Everything it needs is prepared here:
    // the handler itself only formats numbers and calls async-signal-safe functions.
    static void installFatalSignalHandler(const QString& version);

    // The launch's check ("register" is a keyword here).
    static void registerLaunch();
    // Appends to `list` the regular files below `folder` (hidden ones skipped) whose name contains the product
    // word, whose extension is one of `extensions` exactly and which were made at or after `since`.
    static void collectReports(
        const QString& folder, const QStringList& extensions, const QDateTime& since, QStringList& list);
};
