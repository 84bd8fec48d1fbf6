#include "services/UpdateDownload.h"

#include "platform/Localized.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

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

    void add(const char* data, qsizetype size) { EVP_DigestUpdate(context, data, std::size_t(size)); }
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

    EVP_MD_CTX* context;
};

} // namespace

class UpdateDownload::Sink {
public:
    struct Done {
        std::optional<QString> error;
        QString hex;
    };

    explicit Sink(std::FILE* file)
        : m_file(file)
        , m_thread([this] { run(); })
    {
    }
    ~Sink()
    {
        finish();
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // What may wait for the disk: beyond it the network waits instead.
    static constexpr qsizetype maximumQueuedBytes = 64 * 1024 * 1024;

    void push(QByteArray bytes)
    {
        {
            std::unique_lock lock(m_mutex);
            m_drained.wait(lock, [this] { return m_queuedBytes < maximumQueuedBytes; });
            m_queuedBytes += bytes.size();
            m_pieces.push_back(std::move(bytes));
        }
        m_changed.notify_one();
    }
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
        if (m_file) {
            if (std::fclose(m_file) != 0 && !m_error)
                m_error = QString::fromLocal8Bit(std::strerror(errno));
            m_file = nullptr;
        }
        m_done = Done { m_error, m_error ? QString() : m_digest.hex() };
        return *m_done;
    }

private:
    void run()
    {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closing || !m_pieces.empty(); });
                if (m_pieces.empty())
                    return;
                piece = std::move(m_pieces.front());
                m_pieces.pop_front();
                m_queuedBytes -= piece.size();
            }
            m_drained.notify_one();
            if (m_error)
                continue;
            m_digest.add(piece.constData(), piece.size());
            if (std::fwrite(piece.constData(), 1, std::size_t(piece.size()), m_file) != std::size_t(piece.size()))
                m_error = QString::fromLocal8Bit(std::strerror(errno));
        }
    }

    std::FILE* m_file;
    UpdateDownloadDigest m_digest;
    std::optional<QString> m_error;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_drained;
    std::deque<QByteArray> m_pieces;
    qsizetype m_queuedBytes = 0;
    std::optional<Done> m_done;
    bool m_closing = false;
    std::thread m_thread;
};

UpdateDownload::UpdateDownload(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_sink) {
        m_sink.reset();
        QFile::remove(m_destination);
    }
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
        digest.add(block.constData(), read);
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
    if (m_reply)
        return refuse(QStringLiteral("A download is already running."));
    if (!isUsablePackageAddress(package))
        return refuse(localized("Incorrect download url received from server", "auto update error"));
    if (!isSha256Hex(expectedSha256))
        return refuse(localized("The update information holds no valid checksum.", "auto update error"));
    std::FILE* file = std::fopen(QFile::encodeName(destination).constData(), "wb");
    if (!file)
        return refuse(localized("Error creating download location", "auto update error"));
    m_destination = destination;
    m_sink = std::make_unique<Sink>(file);
    m_expected = expectedSha256;
    m_received = 0;
    m_failure.reset();
    m_limit = announcedBytes && *announcedBytes > 0 ? std::min(*announcedBytes, maximumBytes) : maximumBytes;

    QNetworkRequest request(package);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::replyFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Without a told length Qt reports what arrived as the total once it ends: still unknown here.
        const bool told = m_reply && m_reply->header(QNetworkRequest::ContentLengthHeader).isValid();
        emit progress(received, told && total > 0 ? total : -1);
    });
    return true;
}

void UpdateDownload::readAvailable()
{
    if (!m_reply || m_failure)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_received + bytes.size() > m_limit) {
        m_failure = localized("The update is larger than announced.", "auto update error");
        m_reply->abort();
        return;
    }
    m_received += bytes.size();
    m_sink->push(bytes);
}

void UpdateDownload::replyFinished()
{
    if (!m_reply)
        return;
    readAvailable();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_failure && reply->error() != QNetworkReply::NoError)
        m_failure = reply->errorString();
    if (!m_failure && status != 200)
        m_failure = localized("The server answered %@.", "auto update error", QString::number(status));
    const Sink::Done written = m_sink->finish();
    m_sink.reset();
    if (!m_failure && written.error)
        m_failure = written.error;
    if (m_failure) {
        QFile::remove(m_destination);
        finish({ Outcome::failed, *m_failure, {} });
        return;
    }
    const QString received = m_received > 0 ? written.hex : QStringLiteral("empty");
    if (received != m_expected) {
        QFile::remove(m_destination);
        finish({ Outcome::corrupt, {}, received });
        return;
    }
    finish({ Outcome::downloaded, {}, received });
}

void UpdateDownload::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_sink.reset();
    QFile::remove(m_destination);
    finish({ Outcome::cancelled, {}, {} });
}

void UpdateDownload::finish(Result result)
{
    emit finished(result);
}
