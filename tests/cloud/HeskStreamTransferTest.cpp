/*
 * Sends bodies through HeskTransport::stream to a fake service and checks that a transfer ends in
 * exactly one reply, whether it succeeds, is refused, overflows, times out or is cancelled.
 * streamInto starts the transfer and its callbacks fill a Streamed, while turnUntil keeps the main
 * loop running so that they can arrive. The test route is global to the transport: each test sets
 * it before streaming, and the fixture clears it afterwards.
 */
#include "cloud/HeskTransport.h"
#include "tests/cloud/FakeHeskService.h"
#include "tests/cloud/TestCertificates.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// A body that hands out `before` bytes, then waits on its reading thread until released (5 s at most).
class HeldBody : public QIODevice {
public:
    // Opened unbuffered so that QIODevice does not read ahead, and m_given counts just what the
    // transfer asked for.
    explicit HeldBody(qint64 before)
        : m_before(before)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Called from the test's thread while a reader may be blocked in readData. Setting the flag
    // under the mutex keeps the reader from missing it between its check and its sleep; notifying
    // after the unlock lets the reader take the mutex at once.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

protected:
    // The first m_before bytes flow freely, and each later call waits for the release or its time
    // limit. After that a call gives one byte: with m_before and m_given both 1048576 the minimum
    // is 0, which is lifted to 1. The device therefore never reports an end, and the size passed
    // beside it bounds the transfer.
    qint64 readData(char* data, qint64 most) override
    {
        if (m_given >= m_before) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
        }
        const qint64 piece = std::max<qint64>(1, std::min(most, m_before - m_given));
        std::memset(data, 'x', std::size_t(piece));
        m_given += piece;
        return piece;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const qint64 m_before;
    qint64 m_given = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// Replies are collected in a list so that a second one shows up as a wrong size instead of
// overwriting the first.
struct Streamed {
    std::vector<HeskReply> replies;
    qint64 lastProgress = 0;
};

// Runs the main loop until `until` holds or 10 s pass.
template <typename Condition> void turnUntil(Condition until)
{
    QElapsedTimer clock;
    clock.start();
    // A time-out is not reported here, so callers must assert the condition or its result
    // afterwards.
    while (!until() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, and without this pause the loop
        // would spin at full speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Both callbacks hold a reference to the Streamed, which must outlive the transfer. Progress keeps
// just the latest count, while replies add up.
std::shared_ptr<HeskUploadTask> streamInto(
    Streamed& out, const HeskRequest& request, std::unique_ptr<QIODevice> body, qint64 size)
{
    return HeskTransport::stream(
        request, std::move(body), size, [&out](qint64 sent) { out.lastProgress = sent; },
        [&out](const HeskReply& reply) { out.replies.push_back(reply); });
}

// The address stays https with a made-up host even in the plain http tests; the route set
// beforehand supplies the scheme and port.
HeskRequest uploadRequest(const QString& host = QStringLiteral("api.secure.example.test"))
{
    HeskRequest request;
    request.address = QUrl(QStringLiteral("https://%1/upload/data").arg(host));
    request.contentType = "application/octet-stream";
    request.headers = { { "x-startbyte", "12" }, { "Authorization", "Bearer t" } };
    return request;
}

std::unique_ptr<QIODevice> bytes(const QByteArray& data)
{
    auto buffer = std::make_unique<QBuffer>();
    // QBuffer ignores setData while it is open, so the data must go in first.
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

class HeskStreamTransferTest : public ::testing::Test {
protected:
    void TearDown() override { HeskTransport::setTestRoute(std::nullopt); }
};

} // namespace

TEST_F(HeskStreamTransferTest, OverTlsOnlyATrustedCertificateOfTheAddressesNameCarriesTheBody)
{
    const TestCertificates identity = TestCertificates::make({ "api.secure.example.test" });
    FakeHeskService service(
        [](const Request&) { return Response { 200, "application/json; charset=utf-8", R"({"ok":1})" }; }, &identity);
    const QList<QSslCertificate> trusted = QSslCertificate::fromData(identity.authorityPem);
    // 3145735 bytes: large enough to go out in many pieces, with an odd remainder that would
    // expose a lost or repeated tail.
    const QByteArray body(3 * 1024 * 1024 + 7, 'b');
    struct Case {
        const char* what;
        QList<QSslCertificate> trusted;
        QString host;
        bool accepted;
    };
    // The first case has the right name without trust, the second has trust without the right
    // name, and the third has both.
    const Case cases[] = {
        { "an authority nobody trusts", {}, "api.secure.example.test", false },
        { "a certificate of another name", trusted, "api.other.example.test", false },
        { "the trusted name", trusted, "api.secure.example.test", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        HeskTransport::setTestRoute(HeskTestRoute { "https", service.port(), test.trusted });
        // The service collects requests over all the cases, so each case compares against the
        // count at its own start.
        const std::size_t before = service.requests().size();
        Streamed out;
        auto task = streamInto(out, uploadRequest(test.host), bytes(body), body.size());
        turnUntil([&] { return !out.replies.empty(); });
        // One more turn gives a surplus reply the chance to arrive before the replies are counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(out.replies.size(), 1u);
        const HeskReply& reply = out.replies[0];
        // A refused certificate ends the connection before any HTTP is exchanged: there is no
        // status, and the service has no request and so no body.
        if (!test.accepted) {
            EXPECT_TRUE(reply.transportError);
            EXPECT_FALSE(reply.status);
            EXPECT_FALSE(reply.cancelled);
            EXPECT_EQ(service.requests().size(), before);
            continue;
        }
        ASSERT_FALSE(reply.transportError) << reply.transportError->toStdString();
        EXPECT_EQ(reply.status, 200);
        // The charset parameter of the answer's type is cut off.
        EXPECT_EQ(reply.mimeType, "application/json");
        EXPECT_EQ(reply.body, R"({"ok":1})");
        EXPECT_EQ(out.lastProgress, body.size());
        ASSERT_EQ(service.requests().size(), before + 1);
        const Request got = service.requests().back();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.target, "/upload/data");
        EXPECT_EQ(got.host, "api.secure.example.test");
        EXPECT_EQ(got.accept, "application/json");
        EXPECT_EQ(got.contentType, "application/octet-stream");
        EXPECT_EQ(got.header("x-startbyte"), "12");
        EXPECT_EQ(got.header("authorization"), "Bearer t");
        EXPECT_FALSE(got.header("expect"));
        EXPECT_TRUE(got.body == body);
    }
}

TEST_F(HeskStreamTransferTest, AnAnswerOverTheReplyLimitAndAServerThatStopsAnsweringFailOnce)
{
    // Atomic because the handler reads it while the test writes it, and declared before the
    // service so that it outlives the handler capturing it.
    std::atomic<bool> release = false;
    FakeHeskService service([&release](const Request& request) {
        if (request.target == QLatin1String("/silent")) {
            // The wait is bounded, so the handler ends even when the test leaves early without
            // releasing it.
            for (int waited = 0; !release && waited < 5000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Response { 200, "application/json", QByteArray(100, 'a') };
    });
    HeskTransport::setTestRoute(HeskTestRoute { "http", service.port(), {} });

    HeskRequest limited = uploadRequest();
    // The service answers with 100 bytes, ten times what is allowed here.
    limited.replyLimit = 10;
    Streamed large;
    auto first = streamInto(large, limited, bytes("abc"), 3);
    turnUntil([&] { return !large.replies.empty(); });
    ASSERT_EQ(large.replies.size(), 1u);
    EXPECT_TRUE(large.replies[0].tooLarge);
    EXPECT_TRUE(large.replies[0].transportError);

    HeskRequest silent = uploadRequest();
    silent.address.setPath(QStringLiteral("/silent"));
    silent.timeoutMs = 300;
    Streamed waited;
    // The server holds its answer for seconds: a reply without a status is the time-out's, not the server's.
    auto second = streamInto(waited, silent, bytes("abc"), 3);
    turnUntil([&] { return !waited.replies.empty(); });
    // Released ahead of the assertions, since a failing ASSERT returns at once and would leave the
    // handler waiting out its limit.
    release = true;
    ASSERT_EQ(waited.replies.size(), 1u);
    EXPECT_TRUE(waited.replies[0].transportError);
    EXPECT_FALSE(waited.replies[0].status);
    EXPECT_FALSE(waited.replies[0].cancelled);
}

TEST_F(HeskStreamTransferTest, ACancelStopsATransferUnderWayAndItAnswersOnceAsCancelled)
{
    FakeHeskService service([](const Request&) { return Response { 200, "application/json", "{}" }; });
    HeskTransport::setTestRoute(HeskTestRoute { "http", service.port(), {} });
    // The body gives 1 MiB and then holds, while 8 MiB are announced, so the transfer cannot
    // finish before the cancel.
    auto body = std::make_unique<HeldBody>(1024 * 1024);
    HeldBody* held = body.get();
    Streamed out;
    auto task = streamInto(out, uploadRequest(), std::move(body), 8 * 1024 * 1024);
    // Progress above zero shows that bytes are moving, so the cancel meets a running transfer and
    // not one still to start.
    turnUntil([&] { return out.lastProgress > 0; });
    EXPECT_GT(out.lastProgress, 0);
    // The cancel comes before the release; the other way round, the body would start to flow again
    // first.
    task->cancel();
    held->release();
    turnUntil([&] { return !out.replies.empty(); });
    // Nothing further comes.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(out.replies.size(), 1u);
    EXPECT_TRUE(out.replies[0].cancelled);
    EXPECT_TRUE(out.replies[0].transportError);
    EXPECT_FALSE(out.replies[0].status);
    // The announced 8 MiB never arrived in full, so the service has no finished request to show.
    EXPECT_TRUE(service.requests().empty());
}
