#include "services/UpdateDownload.h"

#include "platform/CurlLibrary.h"
#include "platform/Localized.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <unistd.h>
#include <vector>

namespace {

// OpenSSL's SHA-256, several times faster than Qt's own on a package of hundreds of megabytes.
struct UpdateDownloadDigest {
    UpdateDownloadDigest()
        : context(EVP_MD_CTX_new())
    {
        EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    }
    ~UpdateDownloadDigest() { EVP_MD_CTX_free(context); }
    UpdateDownloadDigest(const UpdateDownloadDigest&) = delete;
    UpdateDownloadDigest& operator=(const UpdateDownloadDigest&) = delete;

    void add(const char* data, std::size_t size) { EVP_DigestUpdate(context, data, size); }
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

    EVP_MD_CTX* context;
};

// Hashes and writes what arrives on a thread of its own, in blocks that go round between the transfer and this
// thread, so that the transfer never waits for the disk or the hash until every block is queued.
class UpdateDownloadSink {
public:
    // Each block is one write. Writes of several megabytes took the download a third longer than writes of a
    // quarter megabyte: the page cache then takes large folios, which the kernel clears first.
    static constexpr std::size_t blockBytes = 256 * 1024;
    // What may wait for the disk (64 MiB): beyond it the transfer waits instead.
    static constexpr int maximumBlocks = 256;

    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    struct Done {
        // The first write error, if any.
        std::optional<int> error;
        QString hex;
    };

    explicit UpdateDownloadSink(std::FILE* file)
        : m_file(file)
        , m_thread([this] { run(); })
    {
        // Blocks are written whole: no second copy through stdio's buffer.
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    }
    ~UpdateDownloadSink() { finish(); }
    UpdateDownloadSink(const UpdateDownloadSink&) = delete;
    UpdateDownloadSink& operator=(const UpdateDownloadSink&) = delete;

    // An empty block, waiting while every block is queued.
    Block take()
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait(lock, [this] { return !m_spare.empty() || m_allocated < maximumBlocks; });
        if (m_spare.empty()) {
            ++m_allocated;
            return Block { std::unique_ptr<char[]>(new char[blockBytes]), 0 };
        }
        Block block = std::move(m_spare.back());
        m_spare.pop_back();
        return block;
    }
    void push(Block block)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queued.push_back(std::move(block));
        }
        m_changed.notify_one();
    }
    // Whether a write failed: what arrives after it is not worth fetching.
    bool failed() const { return m_failed; }
    // Waits for what was pushed, closes the file and gives the hash or the first write error.
    Done finish()
    {
        if (m_done)
            return *m_done;
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        if (std::fclose(m_file) != 0 && !m_error)
            m_error = errno;
        m_done = Done { m_error, m_error ? QString() : m_digest.hex() };
        return *m_done;
    }

private:
    void run()
    {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closing || !m_queued.empty(); });
                if (m_queued.empty())
                    return;
                block = std::move(m_queued.front());
                m_queued.pop_front();
            }
            if (!m_error) {
                m_digest.add(block.data.get(), block.size);
                if (std::fwrite(block.data.get(), 1, block.size, m_file) != block.size) {
                    m_error = errno;
                    m_failed = true;
                }
            }
            block.size = 0;
            {
                std::lock_guard lock(m_mutex);
                m_spare.push_back(std::move(block));
            }
            m_drained.notify_one();
        }
    }

    std::FILE* m_file;
    UpdateDownloadDigest m_digest;
    std::optional<int> m_error;
    std::atomic<bool> m_failed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_drained;
    std::deque<Block> m_queued;
    std::vector<Block> m_spare;
    int m_allocated = 0;
    std::optional<Done> m_done;
    bool m_closing = false;
    std::thread m_thread;
};

// The PEM of the authorities Qt's default TLS configuration adds, which the download trusts beside the system's.
QByteArray updateDownloadAddedAuthorities()
{
    QByteArray pem;
    for (const QSslCertificate& certificate : QSslConfiguration::defaultConfiguration().caCertificates())
        pem += certificate.toPem();
    return pem;
}

} // namespace

// How a transfer ended, read on the main thread once its thread is gone.
struct UpdateDownload::Ended {
    enum class Failure { none, status, tooLarge, transfer, disk };
    Failure failure = Failure::none;
    long status = 0;
    // The library's words, for transfer; the system's error number, for disk.
    QString detail;
    int diskError = 0;
    qint64 received = 0;
    QString hex;
};

// One download on a thread of its own: libcurl's transfer, with what arrives handed to the sink in blocks.
class UpdateDownload::Transfer {
public:
    Transfer(UpdateDownload* owner, quint64 run, const CurlLibrary& curl, std::FILE* file, qint64 limit)
        : m_owner(owner)
        , m_run(run)
        , m_curl(curl)
        , m_multi(curl.multiInit())
        , m_easy(curl.easyInit())
        , m_sink(file)
        , m_limit(limit)
    {
    }
    ~Transfer()
    {
        stop();
        m_curl.release(m_multi, m_easy);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // False, with the reason, when the library would not take the request.
    bool begin(const QByteArray& url, const QByteArray& addedAuthorities, const QByteArray& userAgent,
        QString* error)
    {
        if (!m_multi || !m_easy) {
            *error = localized("The download could not be prepared.", "auto update error");
            return false;
        }
        m_url = url;
        m_userAgent = userAgent;
        m_errorText[0] = '\0';
        const auto set = [this](CURLoption option, auto value) { return m_curl.easySetopt(m_easy, option, value); };
        bool ok = set(CURLOPT_URL, m_url.constData()) == CURLE_OK
            && set(CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
            && set(CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
            && set(CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK && set(CURLOPT_MAXREDIRS, 10L) == CURLE_OK
            && set(CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK && set(CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
            && set(CURLOPT_NOSIGNAL, 1L) == CURLE_OK && set(CURLOPT_ERRORBUFFER, m_errorText) == CURLE_OK
            && set(CURLOPT_USERAGENT, m_userAgent.constData()) == CURLE_OK
            && set(CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMilliseconds)) == CURLE_OK
            // As long without a byte as the connection may take to open: the server is gone.
            && set(CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK
            && set(CURLOPT_LOW_SPEED_TIME, long(timeoutMilliseconds / 1000)) == CURLE_OK
            && set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limit)) == CURLE_OK
            && set(CURLOPT_BUFFERSIZE, 512L * 1024) == CURLE_OK
            && set(CURLOPT_WRITEFUNCTION, &Transfer::arrived) == CURLE_OK
            && set(CURLOPT_WRITEDATA, static_cast<void*>(this)) == CURLE_OK;
        if (ok && !addedAuthorities.isEmpty()) {
            // An authorities blob replaces the system's bundle: it holds both.
            m_authorities = m_curl.systemAuthorities(m_easy) + addedAuthorities;
            curl_blob blob { m_authorities.data(), std::size_t(m_authorities.size()), CURL_BLOB_NOCOPY };
            ok = set(CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
        }
        if (!ok || m_curl.multiAddHandle(m_multi, m_easy) != CURLM_OK) {
            *error = localized("The download could not be prepared.", "auto update error");
            return false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }
    // Ends the transfer soon, even while it waits for the network, and waits for its threads.
    void stop()
    {
        m_stopping = true;
        if (m_multi)
            m_curl.multiWakeup(m_multi);
        if (m_thread.joinable())
            m_thread.join();
    }
    const Ended& ended() const { return m_ended; }

private:
    void run()
    {
        CURLcode code = CURLE_OK;
        int running = 1;
        while (running && !m_stopping) {
            if (m_curl.multiPerform(m_multi, &running) != CURLM_OK) {
                code = CURLE_RECV_ERROR;
                break;
            }
            if (running && m_curl.multiPoll(m_multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                code = CURLE_RECV_ERROR;
                break;
            }
        }
        int left = 0;
        while (const CURLMsg* message = m_curl.multiInfoRead(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        }
        if (m_stopping) {
            m_sink.finish();
            return;
        }
        if (m_block.data)
            m_sink.push(std::exchange(m_block, {}));
        const UpdateDownloadSink::Done written = m_sink.finish();
        m_curl.easyGetinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_ended.status);
        m_ended.received = m_received;
        using Failure = Ended::Failure;
        if (m_ended.failure == Failure::none && code == CURLE_FILESIZE_EXCEEDED)
            m_ended.failure = Failure::tooLarge;
        if (m_ended.failure == Failure::none && code != CURLE_OK) {
            m_ended.failure = Failure::transfer;
            m_ended.detail = QString::fromUtf8(m_errorText[0] ? m_errorText : m_curl.easyStrerror(code));
        }
        if (m_ended.failure == Failure::none && m_ended.status != 200)
            m_ended.failure = Failure::status;
        if ((m_ended.failure == Failure::none || m_ended.failure == Failure::disk) && written.error) {
            m_ended.failure = Failure::disk;
            m_ended.diskError = *written.error;
        }
        m_ended.hex = written.hex;
        if (m_ended.failure == Failure::none)
            report(true);
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, run = m_run] { owner->transferEnded(run); },
            Qt::QueuedConnection);
    }

    static std::size_t arrived(char* data, std::size_t size, std::size_t count, void* context)
    {
        return static_cast<Transfer*>(context)->take(data, size * count);
    }
    // What the library hands over, copied into blocks; 0 stops the transfer.
    std::size_t take(const char* data, std::size_t bytes)
    {
        if (m_stopping)
            return 0;
        if (!m_answered) {
            m_curl.easyGetinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_ended.status);
            // An error page is not the package.
            if (m_ended.status != 200) {
                m_ended.failure = Ended::Failure::status;
                return 0;
            }
            curl_off_t told = -1;
            m_curl.easyGetinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &told);
            m_total = told > 0 ? qint64(told) : -1;
            m_answered = true;
        }
        if (m_sink.failed()) {
            m_ended.failure = Ended::Failure::disk;
            return 0;
        }
        if (m_received + qint64(bytes) > m_limit) {
            m_ended.failure = Ended::Failure::tooLarge;
            return 0;
        }
        m_received += qint64(bytes);
        for (std::size_t copied = 0; copied < bytes;) {
            if (!m_block.data)
                m_block = m_sink.take();
            const std::size_t piece = std::min(bytes - copied, UpdateDownloadSink::blockBytes - m_block.size);
            std::memcpy(m_block.data.get() + m_block.size, data + copied, piece);
            m_block.size += piece;
            copied += piece;
            if (m_block.size == UpdateDownloadSink::blockBytes)
                m_sink.push(std::exchange(m_block, {}));
        }
        report(false);
        return bytes;
    }
    // Progress for the main thread, a few times a second and once at the end.
    void report(bool last)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!last && now - m_reported < std::chrono::milliseconds(50))
            return;
        m_reported = now;
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, run = m_run, received = m_received, total = m_total] {
                if (owner->m_transfer && owner->m_run == run)
                    emit owner->progress(received, total);
            },
            Qt::QueuedConnection);
    }

    UpdateDownload* m_owner;
    const quint64 m_run;
    const CurlLibrary& m_curl;
    CURLM* m_multi;
    CURL* m_easy;
    UpdateDownloadSink m_sink;
    UpdateDownloadSink::Block m_block;
    const qint64 m_limit;
    QByteArray m_url;
    QByteArray m_userAgent;
    QByteArray m_authorities;
    char m_errorText[CURL_ERROR_SIZE];
    std::atomic<bool> m_stopping = false;
    bool m_answered = false;
    qint64 m_received = 0;
    qint64 m_total = -1;
    std::chrono::steady_clock::time_point m_reported {};
    Ended m_ended;
    std::thread m_thread;
};

UpdateDownload::UpdateDownload(QObject* parent)
    : QObject(parent)
{
}

UpdateDownload::~UpdateDownload()
{
    abandon();
}

bool UpdateDownload::isUsablePackageAddress(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool UpdateDownload::isSha256Hex(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

QString UpdateDownload::fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QStringLiteral("empty");
    UpdateDownloadDigest digest;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 read = file.read(block.data(), block.size()); read != 0; read = file.read(block.data(), block.size())) {
        if (read < 0)
            return QStringLiteral("empty");
        digest.add(block.constData(), std::size_t(read));
    }
    return digest.hex();
}

bool UpdateDownload::start(const QUrl& package, const QString& expectedSha256, std::optional<qint64> announcedBytes,
    const QString& destination, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_transfer)
        return refuse(QStringLiteral("A download is already running."));
    if (!isUsablePackageAddress(package))
        return refuse(localized("Incorrect download url received from server", "auto update error"));
    if (!isSha256Hex(expectedSha256))
        return refuse(localized("The update information holds no valid checksum.", "auto update error"));
    QString unavailable;
    const CurlLibrary* curl = CurlLibrary::shared(&unavailable);
    if (!curl)
        return refuse(unavailable);
    // A new file only, never through a link: whatever is planted at the name is refused, not overwritten.
    const int descriptor = destination.isEmpty() ? -1 : PrivateFiles::createExclusively(destination);
    std::FILE* file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (!file) {
        if (descriptor >= 0)
            ::close(descriptor);
        return refuse(localized("Error creating download location", "auto update error"));
    }
    m_destination = destination;
    m_expected = expectedSha256;
    const qint64 limit
        = announcedBytes && *announcedBytes > 0 ? std::min(*announcedBytes, maximumBytes) : maximumBytes;
    m_transfer = std::make_unique<Transfer>(this, ++m_run, *curl, file, limit);
    const QByteArray userAgent
        = (QCoreApplication::applicationName() + QLatin1Char('/') + QCoreApplication::applicationVersion()).toUtf8();
    QString refused;
    if (!m_transfer->begin(package.toEncoded(), updateDownloadAddedAuthorities(), userAgent, &refused)) {
        abandon();
        return refuse(refused);
    }
    return true;
}

void UpdateDownload::transferEnded(quint64 run)
{
    if (!m_transfer || run != m_run)
        return;
    m_transfer->stop();
    const Ended ended = m_transfer->ended();
    m_transfer.reset();
    using Failure = Ended::Failure;
    std::optional<QString> failure;
    switch (ended.failure) {
    case Failure::none:
        break;
    case Failure::status:
        failure = localized("The server answered %@.", "auto update error", QString::number(ended.status));
        break;
    case Failure::tooLarge:
        failure = localized("The update is larger than announced.", "auto update error");
        break;
    case Failure::transfer:
        failure = ended.detail;
        break;
    case Failure::disk:
        failure = localized("The update could not be written: %@", "auto update error",
            QString::fromLocal8Bit(std::strerror(ended.diskError)));
        break;
    }
    if (failure) {
        QFile::remove(m_destination);
        emit finished({ Outcome::failed, *failure, {} });
        return;
    }
    const QString received = ended.received > 0 ? ended.hex : QStringLiteral("empty");
    if (received != m_expected) {
        QFile::remove(m_destination);
        emit finished({ Outcome::corrupt, {}, received });
        return;
    }
    emit finished({ Outcome::downloaded, {}, received });
}

void UpdateDownload::abandon()
{
    if (!m_transfer)
        return;
    m_transfer.reset();
    QFile::remove(m_destination);
}

void UpdateDownload::cancel()
{
    if (!m_transfer)
        return;
    abandon();
    emit finished({ Outcome::cancelled, {}, {} });
}
