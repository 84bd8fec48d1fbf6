/*
 * Sends issue and crash reports, and the blocking request beneath them, to test servers that
 * answer, fail, hang up or stay silent. Endpoints are written to the settings; the sender tries
 * the first, then the second, and its failure text is read back through lastError(). Sending runs
 * through runOffMainThread() because the request blocks its caller, which the main thread may not
 * do. The last error outlives a call, so it is read right after the send it belongs to.
 */
#include "services/vSlack.h"

#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SynchronousRequest.h"
#include "services/SystemInformation.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/OffMainThread.h"
#include "tests/common/ReportServer.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct IssueSender : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
    }
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }

    // An empty text leaves that endpoint unset, so tests with a single server pass an empty second
    // one.
    void setEndpoints(const QString& first, const QString& second)
    {
        Preferences::set(QString::fromLatin1(vSlack::endpointKey), first);
        Preferences::set(QString::fromLatin1(vSlack::fallbackEndpointKey), second);
    }
};

} // namespace

TEST_F(IssueSender, FallsBackToTheSecondEndpointAndConfirmsOnce)
{
    ReportServer failing({ 500 });
    ReportServer accepting({ 200 });
    setEndpoints(failing.url(), accepting.url());
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    EXPECT_TRUE(runOffMainThread(
        [] { return vSlack::sendIssueReport("a@example.com", std::nullopt, "It froze", std::nullopt, true); }));
    // Two requests went out but one message is shown: the first endpoint's failure stays silent
    // once the second accepts.
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.styles.value(0), AlertStyle::informational);
    EXPECT_TRUE(answerer.texts.value(0).startsWith("We received the issue report"));
    ASSERT_EQ(failing.requests.size(), 1);
    ASSERT_EQ(accepting.requests.size(), 1);
    EXPECT_TRUE(accepting.requests[0].head.toLower().contains("content-type: application/json"));

    // Four attachments in order; no name and no steps are empty texts.
    const QJsonArray attachments = accepting.requests[0].json()["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 4);
    EXPECT_EQ(attachments[0]["fallback"], "It froze");
    const QJsonArray reporter = attachments[0]["fields"].toArray();
    ASSERT_EQ(reporter.size(), 4);
    EXPECT_EQ(reporter[0].toObject(), (QJsonObject { { "title", "Name" }, { "value", "" }, { "short", true } }));
    EXPECT_EQ(reporter[1]["value"], "a@example.com");
    EXPECT_EQ(reporter[2]["value"], appVersionString());
    // Only the titles are compared, since the values depend on the machine.
    QStringList systemTitles;
    for (const QJsonValue& field : attachments[1]["fields"].toArray())
        systemTitles.append(field["title"].toString());
    EXPECT_EQ(systemTitles, QStringList({ "Memory available", "CPU's active", "Free diskspace", "Mac hardware" }));
    // Comparing whole objects also catches a key too many.
    EXPECT_EQ(attachments[2].toObject(),
        (QJsonObject { { "title", "Description" }, { "text", "It froze" }, { "color", "danger" } }));
    EXPECT_EQ(
        attachments[3].toObject(), (QJsonObject { { "title", "Steps" }, { "text", "" }, { "color", "warning" } }));
}

TEST_F(IssueSender, BothEndpointsUnreachableShowTheSecondError)
{
    // This server takes the connection and closes it without a reply, while the first endpoint
    // refuses outright. The two failures read differently, so the final text shows which one was
    // kept.
    ReportServer hangingUp;
    hangingUp.closeWithoutAnswer = true;
    setEndpoints(ReportServer::unreachableUrl(), hangingUp.url());
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    EXPECT_FALSE(runOffMainThread(
        [] { return vSlack::sendIssueReport("a@example.com", QString("Ann"), "x", QString("y"), true); }));
    const auto error = vSlack::lastError();
    ASSERT_TRUE(error);
    // ASSERT, as the checks below read the first alert.
    ASSERT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.styles.value(0), AlertStyle::critical);
    EXPECT_EQ(answerer.texts.value(0), *error);
    // The refused connection's text was replaced by the hang-up's.
    EXPECT_FALSE(error->contains("refused", Qt::CaseInsensitive)) << error->toStdString();
}

TEST_F(IssueSender, AStatusFailureOfACrashReportKeepsTheLastError)
{
    ReportServer missing({ 404 });
    const QJsonArray resources { QJsonObject { { "filename", "a.crash" }, { "content", QJsonValue::Null } } };

    // With one endpoint, the 404 is the only failure that could leave a text.
    setEndpoints(missing.url(), QString());
    EXPECT_FALSE(runOffMainThread([&] { return vSlack::sendCrashReport("c", resources); }));
    EXPECT_FALSE(vSlack::lastError()) << "cleared at the start, and a 404 adds nothing";

    // The refused connection leaves a text, and the 404 that follows from the second endpoint must
    // not replace it.
    setEndpoints(ReportServer::unreachableUrl(), missing.url());
    EXPECT_FALSE(runOffMainThread([&] { return vSlack::sendCrashReport("c", resources); }));
    const auto refused = vSlack::lastError();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("refused", Qt::CaseInsensitive)) << refused->toStdString();

    // An issue report's status failure is told.
    EXPECT_FALSE(runOffMainThread([] { return vSlack::sendIssueReport("a@b.c", {}, "x", {}, false); }));
    EXPECT_TRUE(vSlack::lastError()->contains("Server replied with statuscode: 404"));
}

TEST_F(IssueSender, TheCrashBodyCarriesItsVersionTheSettingsAndTheResourcesUnchanged)
{
    // A crash report takes the name and address from the settings, whereas an issue report gets
    // them as arguments.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userName), "Ann");
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userEmail), "ann@example.com");
    ReportServer accepting;
    setEndpoints(accepting.url(), QString());
    const QJsonArray resources { QJsonObject { { "filename", "a.crash" }, { "content", "Signal: 11" } } };
    EXPECT_TRUE(runOffMainThread([&] { return vSlack::sendCrashReport("It crashed", resources); }));
    ASSERT_EQ(accepting.requests.size(), 1);
    const QJsonObject body = accepting.requests[0].json().object();
    EXPECT_EQ(body["crashVersion"], 2);
    EXPECT_EQ(body["name"], "Ann");
    EXPECT_EQ(body["email"], "ann@example.com");
    EXPECT_EQ(body["comment"], "It crashed");
    EXPECT_EQ(body["resources"], resources);
    // QJsonObject sorts its keys, so the list is alphabetical, and a field added to or dropped
    // from the body fails here.
    EXPECT_EQ(QStringList(body.keys()),
        QStringList({ "architecture", "comment", "crashVersion", "email", "macOS", "name", "resources", "version" }));
}

TEST_F(IssueSender, RefusesAddressesThatAreNotSecure)
{
    // One address is plain HTTP to an outside host and the other is no URL at all. Neither is
    // accepted, so the report ends with the text about the address.
    setEndpoints("http://192.0.2.1/report", "not a url");
    EXPECT_FALSE(runOffMainThread([] { return vSlack::sendCrashReport("c", {}); }));
    EXPECT_TRUE(vSlack::lastError()->startsWith("Error sending the issue report. The URL to the issue server could "
                                                "not be generated."));
    // Two empty settings count as no endpoint.
    setEndpoints(QString(), QString());
    EXPECT_FALSE(vSlack::hasEndpoint());
}

TEST(SynchronousRequest, ASilentServerTimesOutWith408AndTheMainThreadMayNotWait)
{
    ReportServer silent;
    silent.silent = true;
    const QNetworkRequest request { QUrl(silent.url()) };
    // The short limit grows with testTimeScale(), so a slow run still has time to deliver the
    // request before the wait ends.
    const SynchronousResponse late
        = runOffMainThread([&] { return synchronousData(request, "POST", "{}", 0.3 * testTimeScale()); });
    EXPECT_EQ(late.errorCode, SynchronousResponse::timeoutCode);
    EXPECT_FALSE(late.body);
    EXPECT_FALSE(late.status);
    // The request did arrive, so the wait ran out on a missing answer and not on a failed
    // connection.
    EXPECT_EQ(silent.requests.size(), 1);

    ReportServer answering({ 503 });
    const SynchronousResponse answered
        = runOffMainThread([&] { return synchronousData(QNetworkRequest(QUrl(answering.url())), "GET", {}, 30); });
    // An error status is still an answer at this level: 503 comes back with its body and no error
    // code, and judging it is left to the caller.
    EXPECT_FALSE(answered.errorCode) << answered.errorDescription.toStdString();
    EXPECT_EQ(answered.status, 503);
    EXPECT_EQ(answered.body, "{}");

    // Called directly, not through runOffMainThread(), and reported with the same code as a
    // timeout.
    EXPECT_EQ(synchronousData(request, "GET", {}, 30).errorCode, SynchronousResponse::timeoutCode);
}
