#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Delivers issue and crash reports as JSON to the maker's issue endpoints (the settings "IssueReportURL" and
// "IssueReportFallbackURL", tried in that order until one answers 200). Only HTTPS addresses are used, or HTTP to
// this machine. Every send waits for each endpoint at most requestTimeoutSeconds and so must not run on the main
// thread; its alerts, when asked for, are put up on the main thread while the sender waits.
class vSlack {
public:
    static constexpr const char* endpointKey = "IssueReportURL";
    static constexpr const char* fallbackEndpointKey = "IssueReportFallbackURL";
    static constexpr double requestTimeoutSeconds = 30.0;

    // The configured addresses in order, empty ones left out (an unusable one stays, so that its failure is told).
    static QStringList endpoints();
    // False when this build has nowhere to send reports to.
    static bool hasEndpoint() { return !endpoints().isEmpty(); }
    // The support address of the failure texts; empty when none is configured.
    static QString supportAddress();

    // True at the first endpoint that accepted the report. With `showAlert`, a confirmation or the last failure is
    // shown.
    static bool sendIssueReport(const QString& email, const std::optional<QString>& name, const QString& description,
        const std::optional<QString>& steps, bool showAlert);
    // The two halves of it: the delivery (no alert), and the alert that tells its outcome.
    static bool deliverIssueReport(const QString& email, const std::optional<QString>& name, const QString& description,
        const std::optional<QString>& steps);
    static void showIssueReportOutcome(bool delivered);
    // `resources` go unchanged (the crash form gives {"filename", "content"} objects).
    static bool sendCrashReport(const QString& comment, const QJsonArray& resources);

    static QJsonObject issueReportBody(const QString& email, const std::optional<QString>& name,
        const QString& description, const std::optional<QString>& steps);
    static QJsonObject crashReportBody(const QString& comment, const QJsonArray& resources);
    // An issue report's body as plain text, for a build that cannot send it: each field as "Title: value", then
    // each section's title and text.
    static QString issueReportText(const QJsonObject& body);
    // A crash report's body as plain text, likewise: the sender and the system, the description, then each attached
    // file's name and text.
    static QString crashReportText(const QJsonObject& body);
    // One delivery; `reportStatus` makes a status other than 200 the last error.
    static bool post(const QJsonObject& body, const QString& endpoint, bool reportStatus);

    // The description of the latest failure; cleared by every send. Any thread.
    static std::optional<QString> lastError();

private:
    static void setLastError(const std::optional<QString>& error);
};
