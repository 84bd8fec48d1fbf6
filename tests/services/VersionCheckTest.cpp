/*
 * Feeds raw JSON to the version parser and runs the whole check against a small HTTP server on
 * loopback. Client and server share one thread, so both advance only while waitUntil() lets events
 * through. A check reports in two places: the outcome handed to its completion, and the shared
 * AvailableVersion that the rest of the program reads. Since that object and the settings store
 * are process-wide, the fixture resets both around each test.
 */
#include "services/VersionCheck.h"
#include "platform/UserDefaults.h"
#include "services/AvailableVersion.h"
#include "services/Preferences.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A stand-in for the maker's version feed on 127.0.0.1: each connection gets `response` once the request's
// headers are in (then the connection closes), or is closed unanswered when `response` is empty.
class FeedServer {
public:
    explicit FeedServer(QByteArray response = {})
        : m_response(std::move(response))
    {
        // No port is given, so the system picks a free one and url() reads it back. A constructor
        // cannot use ASSERT, hence EXPECT.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Counted on connecting, before any data, so this can exceed the number of
                // complete requests.
                ++connections;
                // Headers may arrive in several pieces. Each connection has its own buffer, kept
                // alive by the lambda until the socket is deleted.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    // The blank line ends the headers, and a GET has no body, so the request is
                    // complete at that point.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    requests.append(*request);
                    if (!m_response.isEmpty())
                        socket->write(m_response);
                    // disconnectFromHost() sends what is still waiting to be written before it
                    // closes, so the answer is not cut short.
                    socket->disconnectFromHost();
                });
                // The socket is the sender of this signal, so it is deleted later from the event
                // loop, not inside its own signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Builds a complete answer whose Content-Length matches the body, so a client can learn the
    // size before reading it. The reason phrase is the same for each status; only the number
    // matters.
    static QByteArray answer(const QByteArray& body, int status = 200)
    {
        return "HTTP/1.1 " + QByteArray::number(status)
            + " Status\r\nContent-Type: application/json\r\n"
              "Content-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/version.json").arg(m_server.serverPort())); }

    int connections = 0;
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_response;
};

struct VersionCheckRun : ::testing::Test {
    // Must stay ahead of defaults: members are initialised in order, and the store's path comes
    // from this folder.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));

    void SetUp() override
    {
        // The temporary store goes in before the defaults are registered, so that they apply to it
        // and not to the user's own settings.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        AvailableVersion::shared() = AvailableVersion();
    }
    void TearDown() override
    {
        AvailableVersion::shared() = AvailableVersion();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Runs one check and waits for its completion. The result lives in a shared_ptr because, if
    // the wait gives up, the completion may still run after this function has returned. It is
    // empty in that case, so callers test it before reading.
    std::optional<VersionCheck::Result> check(const QUrl& url)
    {
        auto result = std::make_shared<std::optional<VersionCheck::Result>>();
        VersionCheck::run(url, [result](const VersionCheck::Result& done) { *result = done; });
        // The completion must come later from the event loop, even for an address that is refused
        // without any connection.
        EXPECT_FALSE(result->has_value()) << "the completion ran before the check returned";
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); }));
        return *result;
    }
};

} // namespace

TEST(AvailableVersionFeed, ReadsItsFieldsAndRefusesWhatIsNotAFeed)
{
    // The version text is trimmed, and the \n in this raw literal is a JSON escape that becomes a
    // real line break.
    const auto full = AvailableVersion::fromFeed(
        R"({"build": 4100, "version": " 2.6.0 ", "notes": "Line one\nLine two", "link": "https://example.com/get",
            "beta": true})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->versionBuild, 4100);
    EXPECT_EQ(full->versionNumber, "2.6.0");
    EXPECT_EQ(full->versionNotes, "Line one\nLine two");
    EXPECT_EQ(full->versionLink, "https://example.com/get");
    EXPECT_TRUE(full->versionBeta);
    EXPECT_TRUE(full->didOnlineCheck);

    // No build: nothing is ever offered. A page that is not HTTPS is not taken.
    const auto plain = AvailableVersion::fromFeed(R"({"version": "3.0", "link": "http://example.com/get"})");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->versionBuild);
    EXPECT_FALSE(plain->offersUpdate(0));
    // An unacceptable link is dropped on its own; the rest of the feed is still read.
    EXPECT_TRUE(plain->versionLink.isEmpty());

    // A field of the wrong type refuses the whole feed instead of being skipped, and so does a
    // fractional or negative build. The version is required and may not be empty.
    for (const char* refused : { "", "[]", "{", R"({"build": 4100})", R"({"build": "4100", "version": "1"})",
             R"({"build": 1.5, "version": "1"})", R"({"build": -1, "version": "1"})", R"({"version": "1", "notes": 3})",
             R"({"version": "1", "beta": "yes"})", R"({"version": ""})" }) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(AvailableVersion::fromFeed(refused));
    }
    // The notes alone fill the maximum, so the whole text is over it. It is valid JSON otherwise,
    // which leaves the size as the reason for refusal.
    QByteArray large = R"({"version": "1", "notes": ")" + QByteArray(AvailableVersion::maximumFeedSize, 'x') + "\"}";
    EXPECT_FALSE(AvailableVersion::fromFeed(large));
}

TEST(AvailableVersionFeed, OffersOnlyAHigherBuild)
{
    // Only the build is set, so the comparison alone decides, and it is strict: 4100 is offered
    // over 4099 but not over 4100.
    AvailableVersion offered;
    offered.versionBuild = 4100;
    EXPECT_TRUE(offered.offersUpdate(4099));
    EXPECT_TRUE(offered.offersUpdate(0));
    EXPECT_FALSE(offered.offersUpdate(4100));
    EXPECT_FALSE(offered.offersUpdate(4101));
}

TEST(AvailableVersionFeed, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("version-feed", [](const QByteArray& bytes) { return bool(AvailableVersion::fromFeed(bytes)); });
}

TEST_F(VersionCheckRun, ReadsNewerSameAndOlderVersionsFromTheFeed)
{
    struct Case {
        qint64 build;
        bool offered;
    };
    // A build of 0 is readable, unlike a negative one, but is not offered since 0 is not above 1.
    // The build equal to the running one is not offered either.
    for (const Case& item : { Case { 4100, true }, Case { 1, false }, Case { 0, false } }) {
        SCOPED_TRACE(item.build);
        FeedServer server(FeedServer::answer(
            R"({"build": )" + QByteArray::number(item.build) + R"(, "version": "9.9", "notes": "Notes"})"));
        const auto result = check(server.url());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, VersionCheck::Outcome::reached) << result->message.toStdString();
        EXPECT_TRUE(AvailableVersion::shared().didOnlineCheck);
        // The shared version takes the feed's build even when it is no update.
        EXPECT_EQ(AvailableVersion::shared().versionBuild, item.build);
        // Against a running build of 1.
        EXPECT_EQ(AvailableVersion::shared().offersUpdate(1), item.offered);
        // ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_TRUE(server.requests.front().startsWith("GET /version.json HTTP/1.1"));
    }
}

TEST_F(VersionCheckRun, RefusedOrFailedAnswersKeepTheLastVersion)
{
    {
        // Gives the shared version known values that each failure below must leave in place. The
        // block ends this server before the next ones start.
        FeedServer good(FeedServer::answer(R"({"build": 4100, "version": "2.6"})"));
        ASSERT_EQ(check(good.url())->outcome, VersionCheck::Outcome::reached);
    }
    // Without a Content-Length the size shows only as the data comes in.
    QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // Six pieces of 16,384 bytes make 98,304; each chunk states its size in hexadecimal, here
    // 4000.
    const QByteArray piece(16 * 1024, ' ');
    for (int index = 0; index < 6; ++index)
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    // A chunk of size zero ends the body.
    chunked += "0\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray response;
        VersionCheck::Outcome outcome;
    };
    // An answer that arrives but is no usable feed counts as refused; an error status or a closed
    // connection counts as unreachable, even if the error's body is a valid feed. Build 5000 would
    // show up against 4100 if it were taken.
    const Case cases[] = {
        { "malformed", FeedServer::answer("{\"build\": 5000, \"version\": "), VersionCheck::Outcome::refused },
        { "not a feed", FeedServer::answer("<html>down</html>"), VersionCheck::Outcome::refused },
        { "oversized by its length", FeedServer::answer(QByteArray(AvailableVersion::maximumFeedSize + 1, ' ')),
            VersionCheck::Outcome::refused },
        { "oversized without a length", chunked, VersionCheck::Outcome::refused },
        { "server error", FeedServer::answer(R"({"build": 5000, "version": "3"})", 500),
            VersionCheck::Outcome::unreachable },
        { "connection closed", QByteArray(), VersionCheck::Outcome::unreachable },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        FeedServer server(item.response);
        const auto result = check(server.url());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, item.outcome) << result->message.toStdString();
        EXPECT_FALSE(result->message.isEmpty());
        // The network layer tries an unanswered request once more.
        EXPECT_GE(server.connections, 1);
        EXPECT_LE(server.connections, 2);
        // A failed check clears this flag, which the good check had set, while the build and
        // number it read are kept.
        EXPECT_FALSE(AvailableVersion::shared().didOnlineCheck);
        EXPECT_EQ(AvailableVersion::shared().versionBuild, 4100);
        EXPECT_EQ(AvailableVersion::shared().versionNumber, "2.6");
    }
}

TEST_F(VersionCheckRun, PlainHttpIsReadOnlyFromLoopback)
{
    // refusal() gives a value when the address is turned down, so EXPECT_FALSE means allowed:
    // HTTPS for an outside host, plain HTTP for loopback by either address family or by name.
    EXPECT_FALSE(VersionCheck::refusal(QUrl("https://updates.example.com/version.json")));
    EXPECT_FALSE(VersionCheck::refusal(QUrl("http://127.0.0.1:8080/version.json")));
    EXPECT_FALSE(VersionCheck::refusal(QUrl("http://localhost/version.json")));
    EXPECT_FALSE(VersionCheck::refusal(QUrl("http://[::1]/version.json")));
    // A loopback host does not make another scheme acceptable.
    EXPECT_TRUE(VersionCheck::refusal(QUrl("ftp://127.0.0.1/version.json")));
    EXPECT_TRUE(VersionCheck::refusal(QUrl("file:///etc/passwd")));
    EXPECT_TRUE(VersionCheck::refusal(QUrl("not a url")));

    // A stand-in listening on every address is reached only through loopback: the plain address is refused
    // before any connection.
    QTcpServer anyAddress;
    ASSERT_TRUE(anyAddress.listen(QHostAddress::Any));
    int connections = 0;
    QObject::connect(&anyAddress, &QTcpServer::newConnection, [&] { ++connections; });
    const auto result = check(QUrl(QStringLiteral("http://192.0.2.1:%1/version.json").arg(anyAddress.serverPort())));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, VersionCheck::Outcome::refused);
    EXPECT_TRUE(result->message.contains("HTTPS"));
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(AvailableVersion::shared().didOnlineCheck);
}

TEST_F(VersionCheckRun, TheFeedAndDownloadPageAreSettings)
{
    // Read before anything is set, so this is the registered default.
    EXPECT_EQ(VersionCheck::feedUrl().scheme(), "https");
    FeedServer server(FeedServer::answer(R"({"build": 7, "version": "7.0"})"));
    Preferences::set(QString::fromLatin1(VersionCheck::feedUrlKey), server.url().toString());
    auto done = std::make_shared<bool>(false);
    // This overload takes no address and reads it from the settings, which the one connection to
    // the server confirms.
    VersionCheck::run([done](const VersionCheck::Result&) { *done = true; });
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(AvailableVersion::shared().versionBuild, 7);
    // Without a page in the feed, the configured one.
    EXPECT_EQ(VersionCheck::downloadPage().toString(),
        Preferences::getString(QString::fromLatin1(VersionCheck::downloadPageKey), QString()));
    // Set by hand because the feed above has no link; the feed's own page goes before the
    // configured one.
    AvailableVersion::shared().versionLink = "https://example.com/feed-page";
    EXPECT_EQ(VersionCheck::downloadPage().toString(), "https://example.com/feed-page");
}
