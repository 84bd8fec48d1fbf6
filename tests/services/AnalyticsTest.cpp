/*
 * Drives the shared analytics manager through clicks, launches and terminations, then checks the
 * records it counts, the session files it leaves and the requests it sends. The manager lives as
 * long as the process, so each fixture test starts from its own defaults store, with consent
 * given, no upload running, and both the folder and the dictionary empty. A local report server
 * plays the endpoint: a test sets the status it answers with, triggers an upload and inspects the
 * requests that arrived. The record tests need none of this and work on encoding, decoding and the
 * joining of file texts alone.
 */
#include "services/AnalyticsManager.h"
#include "services/AnalyticsRecords.h"

#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/OffMainThread.h"
#include "tests/common/ReportServer.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The analytics folder and everything in it, as a fresh start of each test.
void removeAnalyticsFolder()
{
    // The empty path has to be ruled out as well as the missing one: a QDir built from an empty
    // path is the working directory, which would then be deleted with all its contents.
    if (const auto folder = AnalyticsManager::analyticsFolderURL(); folder && !folder->isEmpty())
        QDir(*folder).removeRecursively();
}

// Sorted, so that a whole list of expected names can be compared at once; a missing key fails just
// as an extra one does.
QStringList analyticsKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

TEST(AnalyticsRecords, EncodeTheirMembersAndLeaveAbsentOnesOut)
{
    const QJsonObject app = jsonObjectDictionary(AnalyticsAppInfo::current());
    EXPECT_EQ(analyticsKeys(app),
        QStringList({ "appName", "appVersion", "deviceId", "id", "languageCode", "regionCode", "skin", "startDate",
            "systemVersion", "type" }));
    EXPECT_EQ(app["type"], "appInfo");
    // Upper-case hexadecimal in groups of 8-4-4-4-12. The anchors also refuse the braces that
    // QUuid::toString adds by default.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(app["id"].toString())
                    .hasMatch());
    EXPECT_TRUE(AnalyticsAppInfo::decode(app));

    // The end date is absent here, so its key is left out instead of being written as null; once
    // it is set below, the key appears.
    AnalyticsSessionInfo session { "S", AnalyticsLogType::sessionInfo, 10.5, std::nullopt, 11.25 };
    EXPECT_EQ(analyticsKeys(session.encode()), QStringList({ "id", "lastChanged", "startDate", "type" }));
    session.endDate = 12.75;
    EXPECT_EQ(session.encode()["endDate"], 12.75);
    EXPECT_EQ(AnalyticsSessionInfo::decode(session.encode())->endDate, 12.75);

    // The record holds a date, but encode does not write it: four keys come out, and decoding them
    // gives a record without a date.
    const AnalyticsLoggingInfoWithDuration timed { "menu_help", AnalyticsLogType::button, 3, 7.5, 100.0 };
    EXPECT_EQ(analyticsKeys(timed.encode()), QStringList({ "count", "duration", "name", "type" }));
    EXPECT_FALSE(AnalyticsLoggingInfoWithDuration::decode(timed.encode())->date);

    // Reading needs every member, a known type and a whole count.
    const AnalyticsLoggingInfo counted { "createProject", AnalyticsLogType::button, 2 };
    EXPECT_EQ(counted.encode(), (QJsonObject { { "name", "createProject" }, { "type", "button" }, { "count", 2 } }));
    // Each object breaks one requirement only: an unknown type, a fractional count, and a missing
    // name.
    for (const QJsonObject& refused : { QJsonObject { { "name", "a" }, { "type", "click" }, { "count", 1 } },
             QJsonObject { { "name", "a" }, { "type", "button" }, { "count", 1.5 } },
             QJsonObject { { "type", "button" }, { "count", 1 } } })
        EXPECT_FALSE(AnalyticsLoggingInfo::decode(refused)) << QJsonDocument(refused).toJson().toStdString();
}

TEST(AnalyticsRecords, TheBodyJoinsTheFilesUnchanged)
{
    // The texts are joined as they are, not parsed and written again, so the line breaks and
    // spaces of the first file survive.
    EXPECT_EQ(
        analyticsSessionsBody({ "{\n  \"a\": 1\n}", "{\"b\":2}" }), "{\"sessions\":[{\n  \"a\": 1\n},{\"b\":2}]}");
    // Nothing checks that a text is JSON. One damaged file therefore makes the whole body invalid,
    // which matters to whoever fills the list.
    EXPECT_EQ(analyticsSessionsBody({ "not json", "{}" }), "{\"sessions\":[not json,{}]}");
    // Without files the array is still there, only empty.
    EXPECT_EQ(analyticsSessionsBody({}), "{\"sessions\":[]}");
}

namespace {

struct Analytics : ::testing::Test {
    // Declared before the defaults, whose initializer asks it for a path; members are built in
    // this order and destroyed in reverse, so the folder goes last.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    AnalyticsManager& manager = AnalyticsManager::shared();

    void SetUp() override
    {
        // Comes first, so that the registered defaults and the consent go into this test's own
        // store.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        setConsent(true);
        // An upload still running could read or delete files while the folder is being emptied, so
        // it has to end first.
        AnalyticsManager::waitForBackgroundUpload();
        removeAnalyticsFolder();
        manager.analyticsDictionary().clear();
    }
    void TearDown() override
    {
        AnalyticsManager::waitForBackgroundUpload();
        removeAnalyticsFolder();
        manager.analyticsDictionary().clear();
        // Takes the test store out of use before the fixture's members, and with them its
        // temporary folder, are destroyed.
        UserDefaults::setStandardForTesting(nullptr);
    }

    static void setConsent(bool on)
    {
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::sendUsageStatistics), on);
    }
    static void setEndpoint(const ReportServer& server)
    {
        Preferences::set(QString::fromLatin1(AnalyticsManager::endpointKey), server.url("/sessions"));
    }
    // Puts a file in the folder as if an earlier session had left it. The returned path lets a
    // test ask later whether an upload removed it.
    static QString waiting(const QString& name, const QByteArray& text)
    {
        // SetUp removed the folder, so it has to exist again before a file can be written into it.
        AnalyticsManager::createAnalyticsFolder();
        const QString path = QDir(*AnalyticsManager::analyticsFolderURL()).filePath(name + ".Qorlanalytics");
        EXPECT_TRUE(writeTestFile(path, text));
        return path;
    }
    void click(AnalyticsManager::Action action, AnalyticsManager::ButtonLocation location)
    {
        manager.track(AnalyticsManager::Event::buttonClicked(action, location));
    }
    // Gives null both for a missing key and for a record of another kind, so asserting the result
    // checks presence and kind together. The pointer leads into the dictionary and must not be
    // kept once that entry may have been replaced.
    const AnalyticsLoggingInfo* counted(const QString& key) const
    {
        const auto found = manager.analyticsDictionary().find(key);
        return found == manager.analyticsDictionary().end() ? nullptr
                                                            : std::get_if<AnalyticsLoggingInfo>(&found->second);
    }
};

} // namespace

TEST_F(Analytics, CountsEachCommandPerKindOfControl)
{
    using Action = AnalyticsManager::Action;
    using Location = AnalyticsManager::ButtonLocation;
    QAction menuItem;
    QObject plainButton;
    // The location is derived from the sender: a QAction counts as a menu, while another object or
    // none is unspecified. A location passed in directly comes back unchanged.
    EXPECT_EQ(AnalyticsManager::buttonLocation(&menuItem), Location::menu);
    EXPECT_EQ(AnalyticsManager::buttonLocation(&plainButton), Location::unspecified);
    EXPECT_EQ(AnalyticsManager::buttonLocation(nullptr), Location::unspecified);
    EXPECT_EQ(AnalyticsManager::buttonLocation(Location::touchBar), Location::touchBar);
    EXPECT_EQ(AnalyticsManager::buttonLocationFromRawValue("splash"), Location::splash);
    // Raw values are matched with their case, so "Menu" is not "menu".
    EXPECT_FALSE(AnalyticsManager::buttonLocationFromRawValue("Menu"));
    EXPECT_FALSE(AnalyticsManager::buttonLocationFromRawValue(""));

    // Before the launch: counted, with no session to refresh.
    click(Action::createProject, AnalyticsManager::buttonLocation(&menuItem));
    EXPECT_FALSE(manager.analyticsDictionary().count("sessionInfo"));
    // An unspecified location adds no part to the key. These two clicks count under
    // "buttonClicked_createProject" and reach 2, while the menu click before them stays at 1 under
    // "buttonClicked_menu_createProject".
    click(Action::createProject, AnalyticsManager::buttonLocation(&plainButton));
    click(Action::createProject, AnalyticsManager::buttonLocation(&plainButton));
    click(Action::openRecent, Location::splash);
    ASSERT_TRUE(counted("buttonClicked_menu_createProject"));
    // The record's name is its key without the leading "buttonClicked_".
    EXPECT_EQ(counted("buttonClicked_menu_createProject")->name, "menu_createProject");
    EXPECT_EQ(counted("buttonClicked_menu_createProject")->count, 1);
    ASSERT_TRUE(counted("buttonClicked_createProject"));
    EXPECT_EQ(counted("buttonClicked_createProject")->name, "createProject");
    EXPECT_EQ(counted("buttonClicked_createProject")->count, 2);
    EXPECT_EQ(counted("buttonClicked_splash_openRecent")->name, "splash_openRecent");

    // A record of another kind under a click's key is replaced by a count of 1.
    manager.analyticsDictionary()["buttonClicked_help"] = AnalyticsLoggingInfoWithDuration { "help" };
    click(Action::help, Location::unspecified);
    ASSERT_TRUE(counted("buttonClicked_help"));
    EXPECT_EQ(counted("buttonClicked_help")->count, 1);

    // A second launch opens a new session and keeps the counts.
    manager.track(AnalyticsManager::Event::applicationLaunched());
    // Copied, because the second launch puts a new record under the same key and a reference would
    // then show the new id.
    const QString first = std::get<AnalyticsSessionInfo>(manager.analyticsDictionary().at("sessionInfo")).id;
    manager.track(AnalyticsManager::Event::applicationLaunched());
    const auto& second = std::get<AnalyticsSessionInfo>(manager.analyticsDictionary().at("sessionInfo"));
    EXPECT_NE(second.id, first);
    EXPECT_FALSE(second.endDate);
    EXPECT_EQ(counted("buttonClicked_createProject")->count, 2);
}

TEST_F(Analytics, TerminationWritesTheSessionAndSendsItWithTheWaitingOnes)
{
    ReportServer server;
    setEndpoint(server);
    // Without a launch nothing is written or sent.
    manager.track(AnalyticsManager::Event::applicationTerminated());
    EXPECT_TRUE(AnalyticsManager::sessionFileURLs().isEmpty());

    const QString companion = waiting("companion", "{\"fromCompanion\":true}");
    // The two escaped bytes are one non-ASCII character in UTF-8. They keep this file out of both
    // uploads, so it is the one left at the end.
    const QString foreign = waiting("foreign", "{\"name\":\"Zo\xc3\xab\"}");
    // Set before the launch, which starts an upload by itself and receives this answer.
    server.statuses = { 204 };
    manager.track(AnalyticsManager::Event::applicationLaunched());
    // The launch's upload of the earlier files: a 204 is no success.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    // The server has the request before the manager has dealt with the answer, so the file may
    // only be checked once the upload has ended.
    AnalyticsManager::waitForBackgroundUpload();
    EXPECT_TRUE(QFile::exists(companion));
    EXPECT_EQ(server.requests[0].body, "{\"sessions\":[{\"fromCompanion\":true}]}") << "the non-ASCII file is left out";
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /sessions "));

    click(AnalyticsManager::Action::createReport, AnalyticsManager::ButtonLocation::menu);
    // The answer for the upload at termination; this time the files sent are deleted.
    server.statuses = { 200 };
    runOffMainThread([&] {
        manager.track(AnalyticsManager::Event::applicationTerminated());
        return true;
    });
    // Checked without waiting: termination has finished its upload when the call returns.
    ASSERT_EQ(server.requests.size(), 2);
    const QJsonArray sessions = server.requests[1].json()["sessions"].toArray();
    // The companion's file, kept after the 204, and the session just ended.
    ASSERT_EQ(sessions.size(), 2);
    QJsonObject own;
    // The order of the files is not relied on. The own session is known by its "appInfo", which
    // the companion's text does not have.
    for (const QJsonValue& session : sessions) {
        if (session.toObject().contains("appInfo"))
            own = session.toObject();
    }
    EXPECT_EQ(analyticsKeys(own), QStringList({ "appInfo", "buttonClicked_menu_createReport", "sessionInfo" }));
    EXPECT_TRUE(own["sessionInfo"].toObject().contains("endDate"));
    EXPECT_EQ(own["buttonClicked_menu_createReport"].toObject()["count"], 1);
    // What was sent is gone; the file that could not go stays.
    EXPECT_EQ(AnalyticsManager::sessionFileURLs(), QStringList({ foreign }));
}

TEST_F(Analytics, AnAnswerOtherThan200KeepsTheFiles)
{
    // 201 and 204 are successes in HTTP, yet only a 200 allows the files to be deleted.
    for (int status : { 201, 204, 500 }) {
        SCOPED_TRACE(status);
        // A new server for each status, so the request count below belongs to this round alone.
        ReportServer server({ status });
        setEndpoint(server);
        const QString file = waiting("a", "{}");
        runOffMainThread([] {
            AnalyticsManager::uploadSessions();
            return true;
        });
        EXPECT_EQ(server.requests.size(), 1);
        EXPECT_TRUE(QFile::exists(file));
        // The mark of a running upload must be cleared after a failure too, or the next round
        // would send nothing.
        EXPECT_FALSE(AnalyticsManager::isAttemptingSendingSessionsToServer());
    }
}

TEST_F(Analytics, ASecondUploadWhileOneRunsSendsNothing)
{
    ReportServer server;
    // The server takes the request but never answers, which holds the first upload open while a
    // second one is tried.
    server.silent = true;
    setEndpoint(server);
    waiting("a", "{}");
    AnalyticsManager::uploadSessionsInBackground();
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    EXPECT_TRUE(AnalyticsManager::isAttemptingSendingSessionsToServer());
    runOffMainThread([] {
        AnalyticsManager::uploadSessions();
        return true;
    });
    // Gives a second request, if one had been sent by mistake, time to arrive before the count is
    // checked.
    spinEventLoop(100);
    EXPECT_EQ(server.requests.size(), 1);
    // The silent endpoint is given up after the time-out.
    ASSERT_TRUE(waitUntil([] { return !AnalyticsManager::isAttemptingSendingSessionsToServer(); }));
    // A time-out is a failure like any other: the file stays for a later upload.
    EXPECT_EQ(AnalyticsManager::sessionFileURLs().size(), 1);
}

TEST_F(Analytics, WithoutConsentNothingIsWrittenOrSent)
{
    ReportServer server;
    setEndpoint(server);
    // Written while consent still holds. Withdrawing it neither sends nor deletes what is already
    // waiting.
    const QString stored = waiting("stored", "{}");
    setConsent(false);
    manager.track(AnalyticsManager::Event::applicationLaunched());
    click(AnalyticsManager::Action::help, AnalyticsManager::ButtonLocation::menu);
    runOffMainThread([&] {
        manager.track(AnalyticsManager::Event::applicationTerminated());
        AnalyticsManager::uploadSessions();
        return true;
    });
    spinEventLoop(100);
    EXPECT_TRUE(server.requests.isEmpty());
    // The stored file alone is left, so the termination wrote no session of its own.
    EXPECT_EQ(AnalyticsManager::sessionFileURLs(), QStringList({ stored }));

    // An address that is not HTTPS is not used either.
    setConsent(true);
    // Consent is back on at this point, so the address is the only reason left for a refusal.
    Preferences::set(QString::fromLatin1(AnalyticsManager::endpointKey), "http://192.0.2.1/sessions");
    EXPECT_FALSE(AnalyticsManager::endpoint());
}

TEST_F(Analytics, AtMostTwoHundredSessionsWait)
{
    for (int index = 0; index < AnalyticsManager::maximumWaitingSessions + 5; ++index) {
        const QString path = waiting(QString::number(index), "{}");
        QFile file(path);
        // setFileTime works only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // File 0 is dated 1000 seconds back and each later one a second less, so file 4 is 996
        // seconds old. Left to themselves, files made this quickly could share a time and have no
        // clear order.
        file.setFileTime(QDateTime::currentDateTime().addSecs(index - 1000), QFileDevice::FileModificationTime);
    }
    AnalyticsManager::limitWaitingSessions();
    const QStringList left = AnalyticsManager::sessionFileURLs();
    EXPECT_EQ(left.size(), AnalyticsManager::maximumWaitingSessions);
    // The count alone would not show which files went; the five with the earliest modification
    // times must be the ones missing.
    for (int oldest = 0; oldest < 5; ++oldest)
        EXPECT_FALSE(left.contains(
            QDir(*AnalyticsManager::analyticsFolderURL()).filePath(QString::number(oldest) + ".Qorlanalytics")));
}
