#pragma once

#include "services/AnalyticsRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

class QObject;

// Usage analytics: counts how often nine commands are used and from which kind of control, keeps each run of the
// application as one session, writes it at termination as a ".Qorlanalytics" file in the folder "Analytics" of
// the application's data folder, and posts the waiting files (the companion apps' too) to the address of the
// setting "AnalyticsSessionsURL". Nothing is written or sent unless the user switched on "sendUsageStatistics";
// counting in memory goes on either way and leaves the machine only in a session file.
//
// track, buttonLocation and the records are the main thread's; the folder operations and the uploads may run on
// any thread. At most one upload runs at a time: a call while one runs returns at once.
class AnalyticsManager {
public:
    static constexpr const char* sessionExtension = "Qorlanalytics";
    static constexpr const char* endpointKey = "AnalyticsSessionsURL";
    static constexpr const char* sessionInfoKey = "sessionInfo";
    // Files waiting beyond this many are removed, oldest first; each is read up to maximumSessionBytes (a larger
    // one stays out of the body).
    static constexpr int maximumWaitingSessions = 200;
    static constexpr qint64 maximumSessionBytes = 1 << 20;
    static constexpr double uploadTimeoutSeconds = 5.0;

    enum class Action {
        createProject,
        openDocument,
        openRecent,
        startCapture,
        globalSearch,
        createHighlightscheme,
        createReport,
        createStandalonePlaylist,
        help,
    };
    enum class ButtonLocation { unspecified, splash, touchBar, menu };
    static QString rawValue(Action action);
    static QString rawValue(ButtonLocation location);
    // Only the four raw values exactly.
    static std::optional<ButtonLocation> buttonLocationFromRawValue(const QString& text);

    struct Event {
        enum class Kind { buttonClicked, applicationLaunched, applicationTerminated };
        Kind kind = Kind::buttonClicked;
        Action action = Action::createProject;
        ButtonLocation location = ButtonLocation::unspecified;

        static Event buttonClicked(Action action, ButtonLocation location)
        {
            return { Kind::buttonClicked, action, location };
        }
        static Event applicationLaunched() { return { Kind::applicationLaunched, {}, {} }; }
        static Event applicationTerminated() { return { Kind::applicationTerminated, {}, {} }; }
        // "buttonClicked_[<location>_]<action>", "applicationLaunched", "applicationTerminated".
        QString name() const;
        // A click's record name: "[<location>_]<action>".
        QString recordName() const;
    };

    static AnalyticsManager& shared();

    // A menu item (QAction) gives "menu"; any other sender, and none, "unspecified".
    static ButtonLocation buttonLocation(const QObject* sender);
    static ButtonLocation buttonLocation(ButtonLocation location) { return location; }

    // Launch: sends the earlier runs' files in the background and opens a new session. Termination: closes the
    // session, writes it and sends the waiting files, waiting at most the upload's time-out. A click is counted.
    void track(const Event& event);
    void countEvent(const QString& key, const QString& name, AnalyticsLogType type);
    void closeOpenDurations();
    // Writes the current session's file (only with consent and an open or closed session).
    void saveSession();
    // Posts every waiting file and waits for the answer (only with consent and an address); a 200 removes the
    // files that were sent. Must not run on the main thread except at termination.
    // Needs no shared instance: the web server's threads call it.
    static void uploadSessions();
    // The same on a thread of its own; returns at once.
    static void uploadSessionsInBackground();
    // Waits for a background upload to end.
    static void waitForBackgroundUpload();
    static bool isAttemptingSendingSessionsToServer();

    // One POST of `body` as JSON; `completion` receives true for a 200, on another thread.
    static void post(const QUrl& endpoint, const QByteArray& body, std::function<void(bool success)> completion);

    const AnalyticsAppInfo& appInfo() const { return m_appInfo; }
    const std::map<QString, AnalyticsRecord>& analyticsDictionary() const { return m_analyticsDictionary; }
    std::map<QString, AnalyticsRecord>& analyticsDictionary() { return m_analyticsDictionary; }
    // The session file's JSON: "appInfo", "sessionInfo" and one member per counted event.
    QByteArray sessionFileText() const;

    // Whether the user allows sessions to be written and sent.
    static bool isSendingAllowed();
    // The setting's address when it may be used (HTTPS, or HTTP to this machine); nothing otherwise.
    static std::optional<QUrl> endpoint();

    // None when the system names no data folder for the user.
    static std::optional<QString> analyticsFolderURL();
    // Makes the folder (0700) and its missing parents; an existing folder or a failure is ignored.
    static void createAnalyticsFolder();
    // The session files directly inside the folder.
    static QStringList sessionFileURLs();
    // Removes the oldest files beyond maximumWaitingSessions.
    static void limitWaitingSessions();

private:
    AnalyticsManager();
    void refreshLastChanged();

    AnalyticsAppInfo m_appInfo;
    std::map<QString, AnalyticsRecord> m_analyticsDictionary;
};
