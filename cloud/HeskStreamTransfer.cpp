/*
 * Sends one POST whose body is read from a device piece by piece, with libcurl on a thread of its
 * own, and hands the answer to the main thread. start() makes a HeskStream, which must be prepared
 * before it runs; the transfer loop then drives curl, whose callbacks supply the body, collect the
 * reply and note movement. The thread keeps the stream alive until its answer is queued, while the
 * returned task holds a weak reference. Atomics carry the cancel flag and the progress count
 * between the threads.
 */
#include "cloud/HeskStreamTransfer.h"

#include "services/LocalizedString.h"

#include "platform/CurlLibrary.h"
#include "platform/Dispatch.h"

#include <QSslConfiguration>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

using HeskStreamClock = std::chrono::steady_clock;

// One upload: its libcurl handles, the body's device and what the main thread is told.
class HeskStream : public std::enable_shared_from_this<HeskStream> {
public:
    // Either handle may come back null, which prepare() checks. A timeout of zero or less is
    // raised to one millisecond.
    HeskStream(const CurlLibrary& curl, std::unique_ptr<QIODevice> body, qint64 size, int timeoutMs, qint64 limit,
        std::function<void(qint64)> progress, std::function<void(const HeskReply&)> done)
        : m_curl(curl)
        , m_multi(curl.multiInit())
        , m_easy(curl.easyInit())
        , m_body(std::move(body))
        , m_size(size)
        , m_timeout(std::chrono::milliseconds(std::max(timeoutMs, 1)))
        , m_limit(limit)
        , m_progress(std::move(progress))
        , m_done(std::move(done))
    {
    }
    ~HeskStream()
    {
        // The last owner may be the transfer's own thread, after it handed its answer over.
        if (m_thread.joinable()) {
            // A thread cannot join itself, and destroying a std::thread that is still joinable
            // ends the program, so one of the two must happen.
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
        m_curl.release(m_multi, m_easy);
        // Freed after the handles are given up, because curl keeps a pointer to the caller's
        // header list and no copy.
        if (m_headers)
            m_curl.slistFreeAll(m_headers);
    }
    // Curl holds this object's address as the context of its callbacks, so a copy would not be the
    // one called.
    HeskStream(const HeskStream&) = delete;
    HeskStream& operator=(const HeskStream&) = delete;

    // Sets up the whole request; on false the stream is never run and start() answers with a
    // refusal.
    bool prepare(const HeskRequest& call, const std::optional<HeskTestRoute>& route)
    {
        if (!m_multi || !m_easy)
            return false;
        QUrl target = call.address;
        QByteArray authorities;
        for (const QSslCertificate& certificate : QSslConfiguration::defaultConfiguration().caCertificates())
            authorities += certificate.toPem();
        if (route) {
            // The name stays the address's (TLS checks it, "Host" carries it); the connection goes to the route.
            target.setScheme(route->scheme);
            target.setPort(-1);
            m_connectTo = QByteArray("::127.0.0.1:") + QByteArray::number(route->port);
            for (const QSslCertificate& certificate : route->trustedCertificates)
                authorities += certificate.toPem();
        }
        m_url = target.toEncoded();
        // A failed append returns null and leaves the old list intact, so the member changes on
        // success alone and stays fit to be freed.
        const auto header = [this](const QByteArray& line) {
            curl_slist* grown = m_curl.slistAppend(m_headers, line.constData());
            if (grown)
                m_headers = grown;
            return grown != nullptr;
        };
        // A header name with nothing after its colon tells curl to leave that header out.
        bool ok = header("Accept: application/json")
            // The body follows the headers at once, as every other call's does.
            && header("Expect:")
            && (call.contentType.isEmpty() || header("Content-Type: " + call.contentType))
            && (!route || header("Host: " + call.address.host().toUtf8()));
        for (const auto& [name, value] : call.headers)
            ok = ok && header(name + ": " + value);
        if (!ok)
            return false;
        // Curl reads each value in the type its option expects, hence the long and curl_off_t
        // forms below.
        const auto set = [this](CURLoption option, auto value) { return m_curl.easySetopt(m_easy, option, value); };
        // Emptied beforehand because answer() takes a first character other than zero as a sign
        // that curl left a text.
        m_errorText[0] = '\0';
        // Redirects are not followed, so a 3xx reaches the caller as the answer. NOSIGNAL is
        // needed because the transfer runs beside other threads, and NOPROGRESS must be off for
        // moved() to be called. MAXFILESIZE stops an answer that announces too great a length;
        // write() catches one that does not announce it.
        ok = set(CURLOPT_URL, m_url.constData()) == CURLE_OK && set(CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
            && set(CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK && set(CURLOPT_PROXY, "") == CURLE_OK
            && set(CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK && set(CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
            && set(CURLOPT_NOSIGNAL, 1L) == CURLE_OK && set(CURLOPT_ERRORBUFFER, m_errorText) == CURLE_OK
            && set(CURLOPT_HTTPHEADER, m_headers) == CURLE_OK && set(CURLOPT_POST, 1L) == CURLE_OK
            && set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_size)) == CURLE_OK
            && set(CURLOPT_READFUNCTION, &HeskStream::read) == CURLE_OK
            && set(CURLOPT_READDATA, static_cast<void*>(this)) == CURLE_OK
            && set(CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024) == CURLE_OK
            && set(CURLOPT_WRITEFUNCTION, &HeskStream::write) == CURLE_OK
            && set(CURLOPT_WRITEDATA, static_cast<void*>(this)) == CURLE_OK
            && set(CURLOPT_NOPROGRESS, 0L) == CURLE_OK
            && set(CURLOPT_XFERINFOFUNCTION, &HeskStream::moved) == CURLE_OK
            && set(CURLOPT_XFERINFODATA, static_cast<void*>(this)) == CURLE_OK
            && set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limit)) == CURLE_OK
            && (m_connectTo.isEmpty() || connectTo());
        if (ok && !authorities.isEmpty()) {
            // An authorities blob replaces the system's bundle: it holds both.
            m_authorities = m_curl.systemAuthorities(m_easy) + authorities;
            // NOCOPY makes curl read the bytes in place, so they live in a member that lasts as
            // long as the stream.
            curl_blob blob { m_authorities.data(), std::size_t(m_authorities.size()), CURL_BLOB_NOCOPY };
            ok = set(CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
        }
        return ok && m_curl.multiAddHandle(m_multi, m_easy) == CURLM_OK;
    }
    void run()
    {
        // The captured reference keeps the stream alive while the thread works. shared_from_this()
        // needs an existing shared owner, so this cannot move into the constructor.
        m_thread = std::thread([self = shared_from_this()] { self->transfer(); });
    }
    void cancel()
    {
        // The flag is set before the wake-up, so a loop sleeping in multiPoll finds it at once and
        // does not sit out its wait.
        m_cancelled = true;
        m_curl.multiWakeup(m_multi);
    }

private:
    bool connectTo()
    {
        m_connectList = m_curl.slistAppend(nullptr, m_connectTo.constData());
        return m_connectList && m_curl.easySetopt(m_easy, CURLOPT_CONNECT_TO, m_connectList) == CURLE_OK;
    }

    void transfer()
    {
        m_lastMove = HeskStreamClock::now();
        bool timedOut = false;
        bool failed = false;
        int running = 1;
        while (running && !m_cancelled) {
            if (m_curl.multiPerform(m_multi, &running) != CURLM_OK) {
                failed = true;
                break;
            }
            if (!running)
                break;
            // Idle time counts from the last movement, not from the start: with a timeout of 30
            // seconds an hour-long upload goes on as long as bytes keep moving.
            const auto idle = HeskStreamClock::now() - m_lastMove;
            if (idle >= m_timeout) {
                timedOut = true;
                break;
            }
            // The wait is the time left, held between 1 and 1000 ms: 400 ms left waits at most
            // 400, 30 seconds left at most 1000. The lower bound keeps a remainder under a
            // millisecond from becoming a busy loop.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_timeout - idle).count();
            if (m_curl.multiPoll(m_multi, nullptr, 0, int(std::clamp<long long>(left, 1, 1000)), nullptr) != CURLM_OK) {
                failed = true;
                break;
            }
        }
        // Stands unless curl has queued a result for the finished request, which then replaces it.
        CURLcode code = failed ? CURLE_RECV_ERROR : CURLE_OK;
        int queued = 0;
        while (const CURLMsg* message = m_curl.multiInfoRead(m_multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        }
        HeskReply reply = answer(code, timedOut);
        if (m_connectList) {
            // The option is cleared before its list is freed, so the handle keeps no pointer to
            // released memory.
            m_curl.easySetopt(m_easy, CURLOPT_CONNECT_TO, static_cast<curl_slist*>(nullptr));
            m_curl.slistFreeAll(std::exchange(m_connectList, nullptr));
        }
        // The reference held here keeps the stream, and with it m_done, alive until the main
        // thread has run the call.
        runOnMain([self = shared_from_this(), reply = std::move(reply)] { self->m_done(reply); });
    }

    // The stream's own flags are asked before curl's result, because a stop from a callback
    // reaches curl as a mere abort or write error and the true cause would be lost. Cancelling
    // comes first and wins over whatever else went wrong.
    HeskReply answer(CURLcode code, bool timedOut)
    {
        HeskReply reply;
        long status = 0;
        m_curl.easyGetinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (m_cancelled) {
            reply.cancelled = true;
            reply.transportError = localizedString("The upload was stopped.", "Cloud transfer cancelled");
        } else if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            reply.tooLarge = true;
            reply.transportError = localizedString("The server's answer was too large.", "Cloud reply over its limit");
        } else if (timedOut) {
            reply.transportError = localizedString("The server stopped answering.", "Cloud transfer timed out");
        } else if (m_unreadable) {
            reply.transportError = localizedString("The file could not be read.", "Cloud upload file unreadable");
        } else if (status > 0) {
            // An HTTP answer is judged by its status and body, also when the server closed before the body was sent.
            reply.status = int(status);
            const char* type = nullptr;
            // The text belongs to the handle and is copied here; "application/json; charset=utf-8"
            // becomes "application/json".
            if (m_curl.easyGetinfo(m_easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
                reply.mimeType = QString::fromUtf8(type).section(QLatin1Char(';'), 0, 0).trimmed();
            reply.body = m_reply;
        } else {
            // The buffer holds the more exact wording but may stay empty, in which case the
            // general text for the code is used.
            reply.transportError = QString::fromUtf8(m_errorText[0] ? m_errorText : m_curl.easyStrerror(code));
        }
        return reply;
    }

    static std::size_t read(char* into, std::size_t size, std::size_t count, void* context)
    {
        auto* stream = static_cast<HeskStream*>(context);
        if (stream->m_cancelled)
            return CURL_READFUNC_ABORT;
        // Never asks for more than the announced size: with 1000 bytes announced and 900 read, 100
        // are wanted, and the next call returns 0, which ends the body.
        const qint64 wanted = std::min(qint64(size * count), stream->m_size - stream->m_read);
        if (wanted <= 0)
            return 0;
        const qint64 got = stream->m_body->read(into, wanted);
        // A file that ends early or fails would send a body shorter than its announced length.
        if (got <= 0) {
            stream->m_unreadable = true;
            return CURL_READFUNC_ABORT;
        }
        stream->m_read += got;
        return std::size_t(got);
    }
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* context)
    {
        auto* stream = static_cast<HeskStream*>(context);
        const std::size_t bytes = size * count;
        // Tested before appending, so the stored reply never passes the limit: with a limit of 100
        // and 90 held, 10 more bytes fit and 11 do not. Taking fewer bytes than offered makes curl
        // end the transfer.
        if (stream->m_reply.size() + qint64(bytes) > stream->m_limit) {
            stream->m_tooLarge = true;
            return 0;
        }
        stream->m_reply.append(data, qsizetype(bytes));
        return bytes;
    }
    static int moved(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
    {
        auto* stream = static_cast<HeskStream*>(context);
        // Any result but zero makes curl abort the transfer.
        if (stream->m_cancelled)
            return 1;
        // Curl also calls when nothing has moved, so only a changed count, in either direction,
        // restarts the idle time.
        if (sent != stream->m_sent || received != stream->m_received) {
            stream->m_lastMove = HeskStreamClock::now();
            stream->m_received = received;
        }
        if (sent > stream->m_sent) {
            stream->m_sent = sent;
            stream->report(qint64(sent));
        }
        return 0;
    }
    // One report waiting on the main thread at a time, with the latest count when it runs.
    void report(qint64 sent)
    {
        // Stored before the flag is tested, so a report already queued picks up this newer count
        // when it runs.
        m_reported.store(sent);
        if (m_progressQueued.exchange(true))
            return;
        // Held weakly, so a waiting report does not prolong a finished stream and is dropped once
        // the stream is gone.
        runOnMain([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                // Cleared before the count is loaded: a count stored after that load then queues a
                // report of its own and is not lost.
                self->m_progressQueued.store(false);
                self->m_progress(self->m_reported.load());
            }
        });
    }

    const CurlLibrary& m_curl;
    CURLM* m_multi;
    CURL* m_easy;
    curl_slist* m_headers = nullptr;
    curl_slist* m_connectList = nullptr;
    QByteArray m_url;
    QByteArray m_connectTo;
    QByteArray m_authorities;
    char m_errorText[CURL_ERROR_SIZE];
    std::unique_ptr<QIODevice> m_body;
    const qint64 m_size;
    const HeskStreamClock::duration m_timeout;
    const qint64 m_limit;
    std::function<void(qint64)> m_progress;
    std::function<void(const HeskReply&)> m_done;
    // The transfer thread's own.
    qint64 m_read = 0;
    // The highest sent count so far, which a new one must exceed to be reported.
    curl_off_t m_sent = 0;
    curl_off_t m_received = 0;
    HeskStreamClock::time_point m_lastMove;
    QByteArray m_reply;
    bool m_tooLarge = false;
    bool m_unreadable = false;
    // Shared with the main thread.
    std::atomic<bool> m_cancelled = false;
    std::atomic<qint64> m_reported = 0;
    std::atomic<bool> m_progressQueued = false;
    std::thread m_thread;
};

} // namespace

// Takes over `body`, which must yield `size` bytes from where it stands; fewer end the upload as
// unreadable. Call it on the thread the device belongs to, since Qt lets an object be moved away
// only from there. Progress and the answer arrive on the main thread, and a refusal comes through
// `done` as well.
std::shared_ptr<HeskUploadTask> HeskStreamTransfer::start(const HeskRequest& request,
    const std::optional<HeskTestRoute>& route, std::unique_ptr<QIODevice> body, qint64 size,
    std::function<void(qint64 sent)> progress, std::function<void(const HeskReply&)> done)
{
    QString unavailable;
    const CurlLibrary* curl = CurlLibrary::shared(&unavailable);
    const auto refuse = [](std::function<void(const HeskReply&)> answer, const QString& why) {
        HeskReply reply;
        reply.transportError = why;
        // Never inside the call that started it.
        runOnMain([answer = std::move(answer), reply] { answer(reply); });
        // Nothing is running, so the task gets an empty stop function.
        return std::make_shared<HeskUploadTask>(std::function<void()>());
    };
    if (!curl)
        return refuse(std::move(done), unavailable);
    // Copied before `done` is moved into the stream, because a failed prepare() still has to
    // answer.
    std::function<void(const HeskReply&)> unprepared = done;
    // Read on the transfer's thread from now on, and never given events.
    body->moveToThread(nullptr);
    auto stream = std::make_shared<HeskStream>(
        *curl, std::move(body), size, request.timeoutMs, request.replyLimit, std::move(progress), std::move(done));
    if (!stream->prepare(request, route))
        return refuse(std::move(unprepared), localizedString("The upload could not be prepared.", "Cloud upload not prepared"));
    stream->run();
    // The weak reference lets the caller keep the task after the end without holding the stream's
    // handles and reply; a late stop then finds nothing to do.
    return std::make_shared<HeskUploadTask>([weak = std::weak_ptr<HeskStream>(stream)] {
        if (auto stream = weak.lock())
            stream->cancel();
    });
}
