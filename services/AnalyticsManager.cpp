/*
 * Collects usage records in memory, writes them as one JSON file when the application terminates,
 * and posts waiting files to the configured address. track drives this: launch starts a background
 * upload and opens a session, clicks raise counts, and termination closes the session, saves it
 * and uploads. The records belong to the manager instance, while the upload state is one
 * process-wide object, which lets the static upload functions work without that instance. Consent
 * is checked before a file is written or an upload begins.
 */
#include "services/AnalyticsManager.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFiles.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SecureEndpoint.h"
#include "services/SynchronousRequest.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Indexed by the enumerators' values, as is the next table: a new action or location needs its
// name at the same position, or events are recorded under wrong names.
constexpr std::array<const char*, 9> analyticsActionNames { "createProject", "openDocument", "openRecent",
    "startCapture", "globalSearch", "createHighlightscheme", "createReport", "createStandalonePlaylist", "help" };
constexpr std::array<const char*, 4> analyticsLocationNames { "unspecified", "splash", "touchBar", "menu" };

bool analyticsIsAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// The one upload at a time, shared by the application and the web server's threads.
struct AnalyticsUploadState {
    // Set while uploadSessions works. That function claims it itself, so it can still be false
    // just after a background thread was started.
    std::atomic<bool> attempting { false };
    std::mutex uploadMutex;
    // Guards the thread handle below, which is joined and replaced from several places.
    std::mutex backgroundMutex;
    std::thread background;

    // Destroying a joinable std::thread ends the process through std::terminate, so a running
    // upload is waited for at exit.
    ~AnalyticsUploadState()
    {
        if (background.joinable())
            background.join();
    }
};

AnalyticsUploadState& analyticsUploads()
{
    static AnalyticsUploadState state;
    return state;
}

} // namespace

QString AnalyticsManager::rawValue(Action action)
{
    return QString::fromLatin1(analyticsActionNames[std::size_t(action)]);
}

QString AnalyticsManager::rawValue(ButtonLocation location)
{
    return QString::fromLatin1(analyticsLocationNames[std::size_t(location)]);
}

std::optional<AnalyticsManager::ButtonLocation> AnalyticsManager::buttonLocationFromRawValue(const QString& text)
{
    // The position found is the enumerator's value, which makes this the inverse of rawValue; the
    // comparison is case-sensitive.
    for (std::size_t index = 0; index < analyticsLocationNames.size(); ++index) {
        if (text == QLatin1String(analyticsLocationNames[index]))
            return ButtonLocation(index);
    }
    return std::nullopt;
}

QString AnalyticsManager::Event::name() const
{
    switch (kind) {
    case Kind::applicationLaunched:
        return QStringLiteral("applicationLaunched");
    case Kind::applicationTerminated:
        return QStringLiteral("applicationTerminated");
    case Kind::buttonClicked:
        break;
    }
    // Help chosen from a menu gives "buttonClicked_menu_help"; with an unspecified location it is
    // "buttonClicked_help".
    return QStringLiteral("buttonClicked_") + recordName();
}

QString AnalyticsManager::Event::recordName() const
{
    if (location == ButtonLocation::unspecified)
        return rawValue(action);
    return rawValue(location) + QLatin1Char('_') + rawValue(action);
}

AnalyticsManager& AnalyticsManager::shared()
{
    static AnalyticsManager manager;
    return manager;
}

AnalyticsManager::AnalyticsManager()
    : m_appInfo(AnalyticsAppInfo::current())
{
}

AnalyticsManager::ButtonLocation AnalyticsManager::buttonLocation(const QObject* sender)
{
    // qobject_cast gives null for a null sender, so that case needs no test of its own.
    if (qobject_cast<const QAction*>(sender))
        return ButtonLocation::menu;
    return ButtonLocation::unspecified;
}

void AnalyticsManager::track(const Event& event)
{
    switch (event.kind) {
    case Event::Kind::applicationLaunched: {
        // The earlier runs' files go while this one starts: the user never waits for the network.
        uploadSessionsInBackground();
        const double now = analyticsNow();
        // A repeated launch event replaces the session under a new id, while the counts already
        // gathered stay.
        m_analyticsDictionary[QString::fromLatin1(sessionInfoKey)]
            = AnalyticsSessionInfo { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                  AnalyticsLogType::sessionInfo, now, std::nullopt, now };
        break;
    }
    case Event::Kind::applicationTerminated: {
        auto found = m_analyticsDictionary.find(QString::fromLatin1(sessionInfoKey));
        // Without an opened session nothing is saved, and nothing is uploaded either.
        if (found == m_analyticsDictionary.end() || !std::holds_alternative<AnalyticsSessionInfo>(found->second))
            break;
        auto& session = std::get<AnalyticsSessionInfo>(found->second);
        const double now = analyticsNow();
        session.endDate = now;
        session.lastChanged = now;
        // Running durations must be added up before the file is written, or their last stretch
        // would be missing from it.
        closeOpenDurations();
        saveSession();
        // Quitting waits for one upload at most: one still under way is waited for, and this run's file then goes
        // with the next launch's.
        const bool uploading = isAttemptingSendingSessionsToServer();
        // The flag had to be read before this wait: afterwards the background upload has cleared
        // it, and quitting could take a second upload's time as well.
        waitForBackgroundUpload();
        if (!uploading)
            uploadSessions();
        break;
    }
    case Event::Kind::buttonClicked:
        countEvent(event.name(), event.recordName(), AnalyticsLogType::button);
        break;
    }
    refreshLastChanged();
}

void AnalyticsManager::refreshLastChanged()
{
    // find, not operator[], so that a click before launch does not create an empty session record.
    auto found = m_analyticsDictionary.find(QString::fromLatin1(sessionInfoKey));
    if (found != m_analyticsDictionary.end() && std::holds_alternative<AnalyticsSessionInfo>(found->second))
        std::get<AnalyticsSessionInfo>(found->second).lastChanged = analyticsNow();
}

void AnalyticsManager::countEvent(const QString& key, const QString& name, AnalyticsLogType type)
{
    // A known counter only goes up; the name and type of its first call stay. A record of another
    // kind under the same key is replaced by a new count of 1.
    auto found = m_analyticsDictionary.find(key);
    if (found != m_analyticsDictionary.end() && std::holds_alternative<AnalyticsLoggingInfo>(found->second)) {
        ++std::get<AnalyticsLoggingInfo>(found->second).count;
        return;
    }
    m_analyticsDictionary[key] = AnalyticsLoggingInfo { name, type, 1 };
}

void AnalyticsManager::closeOpenDurations()
{
    const double now = analyticsNow();
    // A set date marks a running stretch. With a duration of 5, a date of 100 and a time of 130
    // the record ends at 35, and since the date is cleared, a second call adds nothing. The
    // absolute value keeps the addition positive when the date lies after now.
    for (auto& [key, record] : m_analyticsDictionary) {
        auto* timed = std::get_if<AnalyticsLoggingInfoWithDuration>(&record);
        if (!timed || !timed->date)
            continue;
        timed->duration += std::abs(now - *timed->date);
        timed->date.reset();
    }
}

QByteArray AnalyticsManager::sessionFileText() const
{
    QJsonObject file;
    file.insert(QStringLiteral("appInfo"), jsonObjectDictionary(m_appInfo));
    // The records share one JSON object with "appInfo", so a record stored under that key would
    // overwrite it.
    for (const auto& [key, record] : m_analyticsDictionary)
        file.insert(key, jsonObjectDictionary(record));
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

void AnalyticsManager::saveSession()
{
    if (!isSendingAllowed())
        return;
    createAnalyticsFolder();
    const auto folder = analyticsFolderURL();
    if (!folder)
        return;
    auto found = m_analyticsDictionary.find(QString::fromLatin1(sessionInfoKey));
    if (found == m_analyticsDictionary.end() || !std::holds_alternative<AnalyticsSessionInfo>(found->second))
        return;
    // The session id is the file name: saving the same session again writes to the same file
    // instead of adding one.
    const QString& id = std::get<AnalyticsSessionInfo>(found->second).id;
    // QJsonDocument escapes nothing above ASCII: a name typed in another script makes the file non-ASCII.
    const QByteArray text = sessionFileText();
    if (!analyticsIsAscii(text))
        return;
    if (AtomicFile::write(QDir(*folder).filePath(id + QLatin1Char('.') + QLatin1String(sessionExtension)), text))
        return;
    // Runs after the write so that the new file counts towards the limit.
    limitWaitingSessions();
}

bool AnalyticsManager::isSendingAllowed()
{
    // A setting that was never stored counts as no consent.
    return Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::sendUsageStatistics), false);
}

std::optional<QUrl> AnalyticsManager::endpoint()
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(Preferences::getString(QString::fromLatin1(endpointKey), QString()), QUrl::StrictMode);
    if (!isSecureEndpoint(url))
        return std::nullopt;
    return url;
}

void AnalyticsManager::uploadSessions()
{
    if (!isSendingAllowed())
        return;
    AnalyticsUploadState& state = analyticsUploads();
    bool idle = false;
    // Test and claim are one atomic step, so of two simultaneous callers only one goes on. Every
    // return after this point must set the flag back to false, or no further upload could start in
    // this process.
    if (!state.attempting.compare_exchange_strong(idle, true))
        return;
    const QStringList files = sessionFileURLs();
    const auto address = endpoint();
    if (files.isEmpty() || !address) {
        state.attempting = false;
        return;
    }
    std::lock_guard lock(state.uploadMutex);
    QList<QByteArray> texts;
    QStringList sent;
    for (const QString& path : files) {
        QFile file(path);
        // A file of exactly 1,048,576 bytes still goes; one byte more and it is skipped but stays
        // in the folder.
        if (file.size() > maximumSessionBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.read(maximumSessionBytes);
        // Left out and kept: the endpoint reads ASCII only.
        if (!analyticsIsAscii(text))
            continue;
        // Both lists grow together, so the paths in sent are exactly the files whose text is in
        // the body.
        texts.append(text);
        sent.append(path);
    }
    if (texts.isEmpty()) {
        state.attempting = false;
        return;
    }
    // The completion refers to this local promise from another thread, so the function must not
    // return before answer.get(). It has to be called exactly once: without a call get() waits
    // forever, and a second set_value throws.
    std::promise<bool> answered;
    std::future<bool> answer = answered.get_future();
    post(*address, analyticsSessionsBody(texts), [&answered](bool success) { answered.set_value(success); });
    // Only the files that went are removed: a companion's file stored meanwhile waits for the next upload.
    if (answer.get()) {
        // After any other answer the files stay where they are, and a later upload picks them up
        // again.
        for (const QString& path : sent)
            QFile::remove(path);
    }
    // Cleared only after the removal, so the next upload does not list and send the same files
    // again.
    state.attempting = false;
}

bool AnalyticsManager::isAttemptingSendingSessionsToServer()
{
    return analyticsUploads().attempting;
}

void AnalyticsManager::uploadSessionsInBackground()
{
    AnalyticsUploadState& state = analyticsUploads();
    // Only spares a needless thread; the binding check is the exchange in uploadSessions, where a
    // thread that lost the race simply returns.
    if (!isSendingAllowed() || state.attempting)
        return;
    std::lock_guard lock(state.backgroundMutex);
    // Even a finished thread stays joinable until it is joined, and assigning over a joinable one
    // would terminate the process.
    if (state.background.joinable())
        state.background.join();
    state.background = std::thread([] { uploadSessions(); });
}

void AnalyticsManager::waitForBackgroundUpload()
{
    AnalyticsUploadState& state = analyticsUploads();
    // Held during the join, so no other thread can replace the handle meanwhile. An upload running
    // directly on a caller's own thread is not waited for.
    std::lock_guard lock(state.backgroundMutex);
    if (state.background.joinable())
        state.background.join();
}

void AnalyticsManager::post(const QUrl& endpoint, const QByteArray& body, std::function<void(bool)> completion)
{
    // The thread is detached and can outlive this call, so address, body and completion are
    // captured by value.
    std::thread([endpoint, body, completion = std::move(completion)] {
        bool success = false;
        {
            // The inner block destroys request and response before the completion runs, since the
            // completion can release a caller that is about to quit.
            QNetworkRequest request(endpoint);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            request.setRawHeader("Accept", "application/json");
            const SynchronousResponse response
                = synchronousData(request, "POST", body, uploadTimeoutSeconds, 64 * 1024);
            // Another success status, such as 204, counts as a failure too, and uploadSessions
            // then keeps its files.
            success = !response.errorCode && response.status == 200;
        }
        completion(success);
    }).detach();
}

std::optional<QString> AnalyticsManager::analyticsFolderURL()
{
    // The generic location does not include the application's name, so the path below adds a
    // folder of its own.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return QDir(data).filePath(QStringLiteral("com.Quorlane/Analytics"));
}

void AnalyticsManager::createAnalyticsFolder()
{
    if (const auto folder = analyticsFolderURL())
        PrivateFiles::makeFolder(*folder);
}

QStringList AnalyticsManager::sessionFileURLs()
{
    const auto folder = analyticsFolderURL();
    if (!folder)
        return {};
    const QDir dir(*folder);
    QStringList files;
    // entryList returns bare names, hence the joining with the folder; a folder that does not
    // exist gives an empty list.
    for (const QString& name :
        dir.entryList({ QStringLiteral("*.") + QLatin1String(sessionExtension) }, QDir::Files | QDir::Hidden))
        files << dir.filePath(name);
    return files;
}

void AnalyticsManager::limitWaitingSessions()
{
    const auto folder = analyticsFolderURL();
    if (!folder)
        return;
    // Sorting by time puts the newest first. With 203 files the loop removes indices 200 to 202,
    // the three oldest; with 200 or fewer it does not run.
    QFileInfoList files = QDir(*folder).entryInfoList(
        { QStringLiteral("*.") + QLatin1String(sessionExtension) }, QDir::Files | QDir::Hidden, QDir::Time);
    // Newest first: everything past the limit is older.
    for (qsizetype index = maximumWaitingSessions; index < files.size(); ++index)
        QFile::remove(files[index].filePath());
}
