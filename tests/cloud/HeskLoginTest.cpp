/*
 * Drives the browser login from end to end against a fake service. Showing the login window opens
 * a page whose address carries a fresh key, and the login then polls the service under that key
 * until it gets an enciphered zone and token, which it validates with a request to /login. The
 * fixture swaps the real browser for a recorder, shortens the poll interval and collects callback
 * results, and the tests vary the service's answers or cancel midway. Opener, interval, windows
 * and cipher key are process-wide settings, so TearDown puts them back.
 */
#include "cloud/HeskObject.h"
#include "cloud/ui/HeskLoginViewController.h"
#include "cloud/ui/HeskLoginWindowController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "services/AESWithIV.h"
#include "services/DataExtensions.h"
#include "services/DocumentCipherKeys.h"
#include "services/WebBrowser.h"
#include "tests/cloud/HeskTestSupport.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// The poll answer of a finished browser login, enciphered as the service does.
QByteArray tokenReply(const QString& zone, const QString& token, int ivLength = 16)
{
    // Just the IV that is sent varies in length; the encryption below uses 16 bytes of the same
    // value. With ivLength 15 the reply has 30 hex digits of IV beside an otherwise good
    // ciphertext, so the length is the one thing wrong with it.
    const QByteArray iv(ivLength, '\x2a');
    const QByteArray plain = heskJson(QJsonObject { { "url", zone }, { "token", token } });
    const auto cipher = AESWithIV::withKey(DocumentCipherKeys::heskLoginReply(), QByteArray(16, '\x2a'))
                            ->crypt(plain, CipherOperation::encrypt);
    return heskJson(QJsonObject { { "iv", hexString(iv) }, { "encryptedData", hexString(*cipher) } });
}

// Holds answers back until released.
class Gate {
public:
    void wait()
    {
        // The predicate makes a wait on an already open gate return at once and sends a spurious
        // wake-up back to sleep.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        // The flag changes under the mutex, so a waiter cannot miss the notification between
        // testing the flag and going to sleep. Nothing closes the gate again.
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

class HeskLoginTest : public HeskTest {
protected:
    void SetUp() override
    {
        HeskTest::SetUp();
        auto windows = std::make_unique<SkinnedHeskWindows>();
        // The pointer is taken before the move gives ownership to HeskWindows, and it is borrowed
        // from then on.
        m_windows = windows.get();
        HeskWindows::install(std::move(windows));
        // Stands in for the browser: it keeps the address and reports at once that the page
        // opened.
        HeskLoginViewController::setBrowserOpener([this](const QUrl& address, auto answer) {
            opened.append(address);
            answer(true);
        });
        HeskLoginViewController::setPollIntervalForTesting(40);
        // The replies are enciphered under a key of the test's, which the login must take from the settings.
        Preferences::set(cipherKey, QStringLiteral("test-key-0123456789abcdefghijklm"));
        // tokenReply enciphers with this same function, so the check shows that the replies really
        // use the test's key.
        EXPECT_EQ(DocumentCipherKeys::heskLoginReply(), "test-key-0123456789abcdefghijklm");
    }
    void TearDown() override
    {
        // The window is closed while the windows are still installed, because view() reaches it
        // through m_windows.
        if (view() && view()->window()->isVisible()) {
            view()->window()->close();
            waitUntil([this] { return !view()->window()->isVisible(); });
        }
        HeskWindows::install(nullptr);
        // The opener set in SetUp captures this, so it must be replaced before the fixture goes
        // away.
        HeskLoginViewController::setBrowserOpener([](const QUrl&, auto answer) { answer(false); });
        HeskLoginViewController::setPollIntervalForTesting(std::nullopt);
        Preferences::remove(cipherKey);
        HeskTest::TearDown();
    }

    // Opens the login window; the results its callback receives land in `results`.
    void showLogin()
    {
        HeskApi::shared().showLoginWindow([this](bool loggedIn) { results.push_back(loggedIn); });
        // Waits for the recorded address as well as the window, so callers can use view() and
        // opened[0] straight away.
        ASSERT_TRUE(waitUntil([this] { return view() && view()->window()->isVisible() && !opened.isEmpty(); }));
    }

    // Null until a login window controller exists.
    HeskLoginViewController* view() const
    {
        return m_windows->loginWindowController() ? m_windows->loginWindowController()->loginViewController() : nullptr;
    }

    // Matches from the start of the target, so "/login" does not count "/qorltoken/" requests.
    static int count(const std::vector<Request>& requests, const QString& prefix)
    {
        return int(std::count_if(requests.begin(), requests.end(),
            [&](const Request& request) { return request.target.startsWith(prefix); }));
    }

    static constexpr const char* cipherKey = "HeskLoginReplyCipherKey";
    QList<QUrl> opened;
    std::vector<bool> results;

private:
    SkinnedHeskWindows* m_windows = nullptr;
};

// The token here differs from the one in the poll answer, so a test can tell which of the two ends
// up stored.
Response loginAnswer()
{
    return Response { 200, "application/json",
        heskJson(QJsonObject { { "token", "issued" }, { "object", heskPerson() } }) };
}

} // namespace

TEST_F(HeskLoginTest, UnfinishedLoginsKeepPollingOneAtATime)
{
    // Atomic because the handler runs on a thread other than the test's.
    std::atomic<int> polls { 0 };
    FakeHeskService service([&](const Request&) {
        // Slower than the poll interval, so ticks come while a poll is out.
        if (++polls % 2 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return Response { 404, "text/html", "not yet" };
    });
    route(service);
    showLogin();
    const QString key = view()->loginKey();
    // The key has the form of a random UUID in upper case without braces; the 4 that opens the
    // third group is its version digit.
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}$").match(key).hasMatch());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://" + HeskApi::shared().initialUrl() + "/qorllogin/" + key));

    // By the fifth poll the second and fourth have each slept 150 ms, long enough for several
    // ticks of the 40 interval to pass. Overlapping polls would raise mostAtOnce above 1.
    ASSERT_TRUE(waitUntil([&] { return polls >= 5; }));
    EXPECT_EQ(service.mostAtOnce(), 1);
    for (const Request& request : service.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/qorltoken/" + key);
        EXPECT_EQ(request.host, HeskApi::shared().initialUrl());
    }
    EXPECT_TRUE(view()->window()->isVisible());
    EXPECT_TRUE(view()->spinner()->isVisible());
    EXPECT_TRUE(results.empty());
}

TEST_F(HeskLoginTest, AnUnusablePollAnswerEndsTheLoginWithFalse)
{
    // The last field is the number of alerts expected. The body that does not parse and the server
    // error show one each; the other cases end the login silently. The first case carries a good
    // enciphered body, so its content type alone rules it out.
    const struct {
        const char* name;
        Response answer;
        int alerts;
    } cases[] = {
        { "not JSON by its type", { 200, "text/plain", tokenReply("team.example.test", "t") }, 0 },
        { "an IV of 15 bytes", { 200, "application/json", tokenReply("team.example.test", "t", 15) }, 0 },
        { "a body that is not JSON", { 200, "application/json", "<html>" }, 1 },
        { "a server error", { 500, "application/json", "{}" }, 1 },
        { "a zone that is not a host name", { 200, "application/json", tokenReply("evil.test/x", "t") }, 0 },
        { "no token", { 200, "application/json", R"({"iv": "00"})" }, 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
        results.clear();
        // showLogin waits for an address in this list, so one left from the previous case would
        // let it return before the new login had opened its page.
        opened.clear();
        FakeHeskService service([&](const Request&) { return entry.answer; });
        route(service);
        showLogin();
        ASSERT_TRUE(waitUntil([&] { return !view()->window()->isVisible(); }));
        // Leaves time for a second callback or a stray /login request to arrive and be caught by
        // the checks below.
        spinEventLoop(100);
        EXPECT_EQ(results, std::vector<bool>({ false }));
        EXPECT_EQ(alerts.shown, entry.alerts);
        EXPECT_EQ(count(service.requests(), "/login"), 0);
        EXPECT_FALSE(HeskApi::shared().user());
    }
}

TEST_F(HeskLoginTest, AFinishedLoginIsValidatedInTheZoneItNames)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    std::atomic<int> polls { 0 };
    FakeHeskService service([&](const Request& request) {
        if (request.target == "/login")
            return loginAnswer();
        // Polls one and two are answered with 404 and the third with the token, which gives the
        // three "/qorltoken/" requests counted at the end.
        if (++polls < 3)
            return Response { 404, {}, {} };
        // The charset parameter must not keep the answer from being taken as JSON.
        return Response { 200, "application/json; charset=utf-8", tokenReply("team.example.test", "browser-token") };
    });
    route(service);
    showLogin();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !view()->window()->isVisible(); }));
    spinEventLoop(100);
    EXPECT_EQ(results, std::vector<bool>({ true }));
    EXPECT_EQ(alerts.shown, 0);

    const std::vector<Request> requests = service.requests();
    ASSERT_EQ(count(requests, "/login"), 1);
    // Taking the last request also shows that no poll follows the validation.
    const Request& validation = requests.back();
    EXPECT_EQ(validation.target, "/login");
    // The host is the zone from the enciphered reply with "api." in front, no longer the initial
    // one.
    EXPECT_EQ(validation.host, "api.team.example.test");
    EXPECT_EQ(heskBody(validation), QJsonObject({ { "token", "browser-token" }, { "validateOnly", false } }));
    HeskApi& api = HeskApi::shared();
    ASSERT_TRUE(api.user());
    EXPECT_EQ(api.url(), "team.example.test");
    EXPECT_EQ(Preferences::getString("HeskZone", {}), "team.example.test");
    // What is stored is the token from the /login answer, not the "browser-token" that was sent
    // there.
    EXPECT_EQ(api.storedToken(), "issued");
    EXPECT_EQ(count(requests, "/qorltoken/"), 3);
}

TEST_F(HeskLoginTest, AfterCancelALateGoodAnswerIsIgnored)
{
    // Declared before the service, so it outlives the handler that refers to it.
    Gate gate;
    FakeHeskService service([&](const Request& request) {
        if (request.target == "/login")
            return loginAnswer();
        gate.wait();
        return Response { 200, "application/json", tokenReply("team.example.test", "late") };
    });
    route(service);
    showLogin();
    // Once the request is recorded its answer is held at the gate, so the cancel below comes while
    // a poll is under way.
    ASSERT_TRUE(waitUntil([&] { return count(service.requests(), "/qorltoken/") == 1; }));
    view()->cancelButton()->click();
    // Checked without waiting: the click itself must deliver the result before it returns.
    EXPECT_EQ(results, std::vector<bool>({ false }));
    ASSERT_TRUE(waitUntil([&] { return !view()->window()->isVisible(); }));

    gate.open();
    spinEventLoop(300);
    // Still a single false, so the late token neither reports a second result nor starts a
    // validation.
    EXPECT_EQ(results, std::vector<bool>({ false }));
    EXPECT_EQ(count(service.requests(), "/login"), 0);
    EXPECT_FALSE(HeskApi::shared().user());
}

TEST_F(HeskLoginTest, ShowingTheWindowLogsOutEvenWhenCancelled)
{
    FakeHeskService service([](const Request&) { return Response { 404, {}, {} }; });
    route(service);
    HeskApi& api = HeskApi::shared();
    // Sets up traces of an earlier session, a zone, an email and a token, so that their removal
    // can be seen.
    ASSERT_TRUE(api.setZone(QStringLiteral("team.example.test")));
    Preferences::set("HeskEmail", QStringLiteral("ada@example.test"));
    api.storeToken("stored");

    showLogin();
    // Checked before the cancel, which shows that opening the window is what logs out. The token
    // is checked again after the cancel, which must not bring it back.
    EXPECT_EQ(api.url(), api.initialUrl());
    EXPECT_FALSE(api.storedToken());
    EXPECT_EQ(Preferences::getString("HeskEmail", {}), "");
    EXPECT_EQ(opened[0].host(), api.initialUrl());

    view()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view()->window()->isVisible(); }));
    EXPECT_EQ(results, std::vector<bool>({ false }));
    EXPECT_FALSE(api.storedToken());
}

TEST_F(HeskLoginTest, OnlyTheLastCallersCallbackHearsTheResult)
{
    FakeHeskService service([](const Request&) { return Response { 404, {}, {} }; });
    route(service);
    int first = 0;
    // This callback is replaced when showLogin asks for the window again, so it hears neither true
    // nor false.
    HeskApi::shared().showLoginWindow([&](bool) { ++first; });
    showLogin();
    view()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view()->window()->isVisible(); }));
    spinEventLoop(50);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(results, std::vector<bool>({ false }));
}

// Where the desktop's opener cannot open the page (xdg-open failing as it does without a browser: "no method
// available", exit status 3; or no xdg-open at all) the login says so with a critical alert and ends.
TEST_F(HeskLoginTest, WhenNoBrowserOpensTheLoginSaysSoAndEnds)
{
    struct Case {
        const char* name;
        bool opener; // an xdg-open on the search path that keeps the address it was given and exits 3, or none
    };
    const Case cases[] = { { "xdg-open exits 3", true }, { "no xdg-open", false } };
    // Kept to be restored in each round, since the environment belongs to the whole process.
    const QByteArray path = qgetenv("PATH");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        results.clear();
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        if (test.opener) {
            QFile script(bin.filePath("xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + bin.filePath("asked").toLocal8Bit() + "'\nexit 3\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Replaces the path instead of extending it, so an xdg-open installed on the machine
        // cannot be found. In the second case the folder is empty.
        qputenv("PATH", bin.path().toLocal8Bit());
        HeskLoginViewController::setBrowserOpener(WebBrowser::open);
        AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
        std::atomic<int> polls { 0 };
        FakeHeskService service([&](const Request&) {
            ++polls;
            return Response { 404, {}, {} };
        });
        route(service);
        // showLogin would not do here: the real opener is in use, so nothing is added to opened
        // and its wait would run out.
        HeskApi::shared().showLoginWindow([this](bool loggedIn) { results.push_back(loggedIn); });
        const bool ended = waitUntil([this] { return !results.empty(); });
        // Restored before the assertion, because a failing ASSERT leaves the test at once and
        // later tests would inherit the changed path.
        qputenv("PATH", path);
        ASSERT_TRUE(ended);
        EXPECT_EQ(results, std::vector<bool>({ false }));
        ASSERT_EQ(alerts.shown, 1);
        EXPECT_EQ(alerts.texts[0], "Unable to open the Hesk web page for authentication. Please try again.");
        EXPECT_EQ(alerts.styles[0], AlertStyle::critical);
        EXPECT_TRUE(waitUntil([this] { return !view()->window()->isVisible(); }));
        EXPECT_FALSE(view()->spinner()->isVisible());
        if (test.opener) {
            QFile asked(bin.filePath("asked"));
            ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
            // The script's file shows that the opener was handed the page address with this
            // login's own key.
            EXPECT_TRUE(asked.readAll().contains("/qorllogin/" + view()->loginKey().toLatin1()));
        }
        // The login is over: no poll follows.
        const int after = polls;
        // 200 ms spans about five poll intervals, so a timer still running would raise the count.
        QTest::qWait(200);
        EXPECT_EQ(polls, after);
    }
}
