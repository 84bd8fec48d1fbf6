#include "services/UpdateDownload.h"

#include "platform/Localized.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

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
        m_file.close();
        m_file.remove();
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !hash.addData(&file))
        return QStringLiteral("empty");
    return QString::fromLatin1(hash.result().toHex());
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
    m_file.setFileName(destination);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return refuse(localized("Error creating download location", "auto update error"));
    m_expected = expectedSha256;
    m_hash.reset();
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
    m_hash.addData(bytes);
    if (m_file.write(bytes) != bytes.size()) {
        m_failure = m_file.errorString();
        m_reply->abort();
    }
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
    if (!m_failure && !m_file.flush())
        m_failure = m_file.errorString();
    m_file.close();
    if (m_failure) {
        m_file.remove();
        finish({ Outcome::failed, *m_failure, {} });
        return;
    }
    const QString received = m_received > 0 ? QString::fromLatin1(m_hash.result().toHex()) : QStringLiteral("empty");
    if (received != m_expected) {
        m_file.remove();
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
    m_file.close();
    m_file.remove();
    finish({ Outcome::cancelled, {}, {} });
}

void UpdateDownload::finish(Result result)
{
    emit finished(result);
}
