#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Reads the version feed (its address is the setting "VersionInformationURL") into `AvailableVersion::shared()`.
// Only HTTPS is read, or plain HTTP from a loopback address; an answer other than 200, one larger than
// `AvailableVersion::maximumFeedSize` or one that does not read as a feed leaves the record's version as it was,
// with `didOnlineCheck` false. Nothing read is ever run or saved. Called on the main thread; the request itself runs
// on the network thread (services/NetworkThread).
class VersionCheck {
public:
    enum class Outcome {
        // The feed was read; the record holds it.
        reached,
        // Offline, no answer in time, a closed connection or an answer other than 200.
        unreachable,
        // The address or the answer was refused (not HTTPS, too large, not a feed).
        refused,
    };
    struct Result {
        Outcome outcome = Outcome::unreachable;
        // Why, for the log and for a check the user asked for; empty when reached.
        QString message;
    };
    using Completion = std::function<void(const Result&)>;

    static constexpr const char* feedUrlKey = "VersionInformationURL";
    static constexpr const char* downloadPageKey = "ProductDownloadPage";
    static constexpr int timeoutMs = 30000;

    // The feed of the setting.
    static QUrl feedUrl();
    // The page the update window opens: the feed's link, else the setting.
    static QUrl downloadPage();

    // The completion runs on the main thread once the check has ended, never before `run` returns.
    static void run(Completion completion);
    static void run(const QUrl& feed, Completion completion);

    // Why `url` may not be read, or nothing when it may.
    static std::optional<QString> refusal(const QUrl& url);
};
