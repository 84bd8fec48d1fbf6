#include "cloud/HeskObject.h"
#include "cloud/HeskWindows.h"
#include "platform/UserDefaults.h"
#include "services/SecretStore.h"
#include "tests/cloud/HeskTestSupport.h"
#include "tests/cloud/TestCertificates.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>

#include <atomic>
#include <mutex>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// Counts the login windows asked for; the window's own behaviour is the login test's.
class CountingWindows : public HeskWindows {
public:
    explicit CountingWindows(int& opened, QStringList* uploadNames = nullptr)
        : m_opened(opened)
        , m_uploadNames(uploadNames)
    {
    }
    void showLoginWindow(std::function<void(bool)> completion) override
    {
        ++m_opened;
        completion(false);
    }
    void showUploadVideoWindow(HeskUploadVideo, const QString& name, QPointer<QObject>) override
    {
        if (m_uploadNames)
            m_uploadNames->append(name);
    }
    void showUploadProjectWindow(HeskUploadProject, const QString& name) override
    {
        if (m_uploadNames)
            m_uploadNames->append(QStringLiteral("project ") + name);
    }
    void showDownloadProjectWindow() override
    {
        if (m_uploadNames)
            m_uploadNames->append(QStringLiteral("download"));
    }

private:
    int& m_opened;
    QStringList* m_uploadNames;
};

// A service answering the login call with the replies given, one per call, the last one again after that.
class ScriptedService {
public:
    explicit ScriptedService(std::vector<QByteArray> replies, const TestCertificates* identity = nullptr)
        : m_replies(std::move(replies))
        , service(
              [this](const Request&) {
                  std::lock_guard lock(m_mutex);
                  const QByteArray body = m_replies.at(std::min(m_next++, m_replies.size() - 1));
                  return Response { 200, "application/json", body };
              },
              identity)
    {
    }

private:
    std::mutex m_mutex;
    std::vector<QByteArray> m_replies;
    std::size_t m_next = 0;

public:
    FakeHeskService service;
};

struct Outcome {
    int calls = 0;
    bool success = false;
    std::optional<QString> message;
};

class HeskApiTest : public HeskTest {
protected:
    void SetUp() override
    {
        HeskTest::SetUp();
        HeskWindows::install(std::make_unique<CountingWindows>(loginWindows, &uploadForms));
    }
    void TearDown() override
    {
        HeskWindows::install(nullptr);
        HeskTest::TearDown();
    }

    Outcome postLogin(const QString& token, bool validateOnly)
    {
        auto outcome = std::make_shared<Outcome>();
        HeskApi::shared().postLogin(QJsonObject { { "token", token }, { "validateOnly", validateOnly } },
            [outcome](bool success, std::optional<QString> message) {
                ++outcome->calls;
                outcome->success = success;
                outcome->message = std::move(message);
            });
        EXPECT_TRUE(waitUntil([&] { return outcome->calls > 0; }));
        spinEventLoop(50);
        EXPECT_EQ(outcome->calls, 1);
        return *outcome;
    }

    bool ensureLoggedIn()
    {
        std::optional<bool> result;
        HeskApi::shared().ensureLoggedIn([&](bool loggedIn) { result = loggedIn; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    int loginWindows = 0;
    QStringList uploadForms;
};

QByteArray fullReply(const QString& token)
{
    return heskJson(QJsonObject { { "token", token }, { "object", heskPerson() } });
}

} // namespace

TEST_F(HeskApiTest, WithoutAStoredTokenTheLoginWindowOpensAndNothingIsSent)
{
    ScriptedService service({ fullReply("t") });
    route(service.service);
    EXPECT_FALSE(ensureLoggedIn());
    EXPECT_EQ(loginWindows, 1);
    spinEventLoop(50);
    EXPECT_TRUE(service.service.requests().empty());
}

TEST_F(HeskApiTest, AFullReplyLogsInAndTheNextCheckOnlyValidatesAndRenewsTheToken)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    ScriptedService service(
        { fullReply("second"), heskJson(QJsonObject { { "validateOnly", true }, { "token", "third" } }) });
    route(service.service);
    HeskApi& api = HeskApi::shared();
    api.storeToken("first");

    ASSERT_TRUE(ensureLoggedIn());
    const std::shared_ptr<HeskObject> user = api.user();
    ASSERT_TRUE(user);
    EXPECT_EQ(api.token(), "second");
    EXPECT_EQ(api.storedToken(), "second");
    EXPECT_EQ(Preferences::getString("HeskEmail", {}), "ada@example.test");

    ASSERT_TRUE(ensureLoggedIn());
    EXPECT_EQ(api.user(), user) << "a validation keeps the person";
    EXPECT_EQ(api.token(), "third");
    EXPECT_EQ(api.storedToken(), "third");
    EXPECT_EQ(loginWindows, 0);
    EXPECT_EQ(alerts.shown, 0);

    const std::vector<Request> requests = service.service.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const Request& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/login");
        EXPECT_EQ(request.host, "api." + api.initialUrl());
        EXPECT_EQ(request.accept, "application/json");
        EXPECT_EQ(request.contentType, "application/json");
    }
    EXPECT_EQ(heskBody(requests[0]), QJsonObject({ { "token", "first" }, { "validateOnly", false } }));
    EXPECT_EQ(heskBody(requests[1]), QJsonObject({ { "token", "second" }, { "validateOnly", true } }));
    // The token never reaches the plain settings file.
    EXPECT_FALSE(UserDefaults::standard().hasStoredValue("HeskToken"));
}

TEST_F(HeskApiTest, FailedRepliesCompleteOnceWithFalseAndTheirMessage)
{
    const std::pair<QByteArray, QString> cases[] = {
        { R"({"error": "Token expired"})", "Token expired" },
        { "[1, 2]", "" },
        { "", "No data received" },
        { "<html>", "" },
    };
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(body.toStdString());
        ScriptedService service({ body });
        route(service.service);
        const Outcome outcome = postLogin("t", false);
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.message);
        if (!message.isEmpty()) {
            EXPECT_EQ(*outcome.message, message);
        }
        EXPECT_FALSE(outcome.message->isEmpty());
    }
    // No service at all: a transport error.
    quint16 closedPort = 0;
    {
        FakeHeskService gone([](const Request&) { return Response {}; });
        closedPort = gone.port();
    }
    HeskTransport::setTestRoute(HeskTestRoute { "http", closedPort, {} });
    const Outcome unreachable = postLogin("t", false);
    EXPECT_FALSE(unreachable.success);
    EXPECT_TRUE(unreachable.message && !unreachable.message->isEmpty());
}

TEST_F(HeskApiTest, ARejectedTokenSendsTheUserToTheLoginWindowWithoutAMessage)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    ScriptedService service({ R"({"error": "Token expired"})" });
    route(service.service);
    HeskApi::shared().storeToken("old");
    EXPECT_FALSE(ensureLoggedIn());
    EXPECT_EQ(loginWindows, 1);
    EXPECT_EQ(service.service.requests().size(), 1u);
    EXPECT_EQ(alerts.shown, 0);
}

TEST_F(HeskApiTest, AFullReplyWithoutAReadablePersonWarnsAndStillReportsSuccess)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    ScriptedService service(
        { heskJson(QJsonObject { { "token", "t" }, { "object", QJsonObject { { "_id", "1" } } } }) });
    route(service.service);
    const Outcome outcome = postLogin("t", false);
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(HeskApi::shared().user());
    EXPECT_EQ(alerts.texts, QStringList({ "Unable to login to Hestavel, please try again." }));
}

TEST_F(HeskApiTest, AnAnswerOverTheSizeLimitFails)
{
    ScriptedService service({ QByteArray(HeskTransport::replyLimit + 1024, ' ') + "{}" });
    route(service.service);
    const Outcome outcome = postLogin("t", false);
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(HeskApi::shared().user());
}

TEST_F(HeskApiTest, ALegacyTokenMovesIntoTheSecretStoreOnce)
{
    UserDefaults::standard().set("HeskToken", QStringLiteral("legacy"));
    HeskApi& api = HeskApi::shared();
    EXPECT_EQ(api.storedToken(), "legacy");
    EXPECT_FALSE(UserDefaults::standard().hasStoredValue("HeskToken"));
    EXPECT_EQ(SecretStore::shared().readSecret("HeskToken"), "legacy");
    EXPECT_EQ(api.storedToken(), "legacy");
}

TEST_F(HeskApiTest, LogoutForgetsThePersonZoneEmailAndStoredToken)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    ScriptedService service({ fullReply("kept") });
    route(service.service);
    HeskApi& api = HeskApi::shared();
    ASSERT_TRUE(api.setZone(QStringLiteral("team.example.test")));
    ASSERT_TRUE(postLogin("t", false).success);
    ASSERT_TRUE(api.user());

    api.logout();
    EXPECT_FALSE(api.user());
    EXPECT_EQ(api.url(), api.initialUrl());
    EXPECT_FALSE(UserDefaults::standard().hasStoredValue("HeskZone"));
    EXPECT_FALSE(UserDefaults::standard().hasStoredValue("HeskEmail"));
    EXPECT_FALSE(api.storedToken());
    EXPECT_FALSE(SecretStore::shared().readSecret("HeskToken"));
    // Transfers already queued go on with the token in memory.
    EXPECT_EQ(api.token(), "kept");
}

TEST_F(HeskApiTest, OnlyBareHostNamesBecomeTheZone)
{
    ScriptedService service({ R"({"error": "x"})" });
    route(service.service);
    HeskApi& api = HeskApi::shared();
    ASSERT_TRUE(api.setZone(QStringLiteral("team-1.example.test")));
    for (const char* zone : { "evil.example/x", "a@b", "https://x.test", "x.test:8080", "a b", "x.test?q", "x.test#f",
             ".x", "x..y", "-x.test", "x\\y" }) {
        EXPECT_FALSE(api.setZone(QString::fromLatin1(zone))) << zone;
        EXPECT_EQ(api.url(), "team-1.example.test") << zone;
    }
    EXPECT_EQ(Preferences::getString("HeskZone", {}), "team-1.example.test");

    // A zone that reached the settings file some other way is not taken either.
    UserDefaults::standard().set("HeskZone", QStringLiteral("a@b"));
    api.loadZone();
    EXPECT_EQ(api.url(), "team-1.example.test");

    postLogin("t", false);
    ASSERT_EQ(service.service.requests().size(), 1u);
    EXPECT_EQ(service.service.requests()[0].host, "api.team-1.example.test");

    EXPECT_TRUE(api.setZone(QString()));
    EXPECT_EQ(api.url(), api.initialUrl());
    EXPECT_TRUE(UserDefaults::standard().hasStoredValue("HeskZone"));
    EXPECT_EQ(Preferences::getString("HeskZone", QStringLiteral("unset")), "");
}

TEST_F(HeskApiTest, OverTlsTheServiceMustProveTheZonesName)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    const TestCertificates identity = TestCertificates::make({ "api.secure.example.test" });
    ScriptedService service({ fullReply("t") }, &identity);
    HeskApi& api = HeskApi::shared();
    ASSERT_TRUE(api.setZone(QStringLiteral("secure.example.test")));

    // Not trusted: the handshake is refused and nothing is read.
    route(service.service, "https");
    const Outcome refused = postLogin("t", false);
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(service.service.requests().empty());

    // Trusted, but the zone is not the certificate's name.
    const QList<QSslCertificate> trusted = QSslCertificate::fromData(identity.authorityPem);
    route(service.service, "https", trusted);
    ASSERT_TRUE(api.setZone(QStringLiteral("other.example.test")));
    EXPECT_FALSE(postLogin("t", false).success);
    EXPECT_TRUE(service.service.requests().empty());

    ASSERT_TRUE(api.setZone(QStringLiteral("secure.example.test")));
    route(service.service, "https", trusted);
    const Outcome accepted = postLogin("t", false);
    EXPECT_TRUE(accepted.success) << accepted.message.value_or(QString()).toStdString();
    EXPECT_TRUE(api.user());
    EXPECT_EQ(service.service.requests().size(), 1u);
}

TEST_F(HeskApiTest, TheUploadFormOpensOnlyAfterTheLoginCheckSucceeds)
{
    ScriptedService service({ fullReply("second") });
    route(service.service);
    HeskApi::shared().showUploadVideoWindow(HeskUploadVideo {}, QStringLiteral("Match"));
    ASSERT_TRUE(waitUntil([&] { return loginWindows == 1; }));
    spinEventLoop(50);
    EXPECT_TRUE(uploadForms.isEmpty()) << "no stored token: the login window, and no form after its failure";

    HeskApi::shared().storeToken("old");
    HeskApi::shared().showUploadVideoWindow(HeskUploadVideo {}, QStringLiteral("Match"));
    ASSERT_TRUE(waitUntil([&] { return !uploadForms.isEmpty(); }));
    EXPECT_EQ(uploadForms, QStringList({ "Match" }));
    EXPECT_EQ(service.service.requests().size(), 1u);

    // The project form after the same check.
    HeskApi::shared().showUploadProjectWindow(HeskUploadProject {}, QStringLiteral("Final"));
    ASSERT_TRUE(waitUntil([&] { return uploadForms.size() == 2; }));
    EXPECT_EQ(uploadForms.last(), "project Final");

    // And the project browser.
    HeskApi::shared().showDownloadProjectWindow();
    ASSERT_TRUE(waitUntil([&] { return uploadForms.size() == 3; }));
    EXPECT_EQ(uploadForms.last(), "download");
}
