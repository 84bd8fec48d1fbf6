#include "services/VersionCheck.h"

#include "services/AvailableVersion.h"
#include "services/Logging.h"
#include "services/NetworkThread.h"
#include "services/Preferences.h"
#include "services/SecureEndpoint.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

const QString logContext = QStringLiteral("VersionCheck");

void finish(const VersionCheck::Completion& completion, VersionCheck::Result result)
{
    if (result.outcome != VersionCheck::Outcome::reached) {
        AvailableVersion::shared().didOnlineCheck = false;
        logInternal(logContext, result.message);
    }
    if (completion)
        completion(result);
}

VersionCheck::Result oversized()
{
    return { VersionCheck::Outcome::refused,
        localized("The update information is larger than %@ bytes and was not read.", "version check refused",
            QString::number(AvailableVersion::maximumFeedSize)) };
}

// What the network thread hands back of one request.
struct FeedAnswer {
    QByteArray body;
    bool oversized = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    int status = 0;
    QUrl url;
};

VersionCheck::Result read(const FeedAnswer& answer, const QUrl& feed)
{
    if (answer.oversized || answer.body.size() > AvailableVersion::maximumFeedSize)
        return oversized();
    if (answer.error != QNetworkReply::NoError)
        return { VersionCheck::Outcome::unreachable,
            localized("Unable to reach the update information: %@", "version check failed", answer.errorString) };
    if (answer.status != 200)
        return { VersionCheck::Outcome::unreachable,
            localized("The update server answered with the status %@.", "version check failed",
                QString::number(answer.status)) };
    // A redirect may not lead from what is allowed to what is not.
    if (const auto refused = VersionCheck::refusal(answer.url); refused && answer.url != feed)
        return { VersionCheck::Outcome::refused, *refused };
    auto version = AvailableVersion::fromFeed(answer.body);
    if (!version)
        return { VersionCheck::Outcome::refused, version.error().localizedDescription() };
    AvailableVersion::shared() = *version;
    logInternal(logContext,
        QStringLiteral("Offered version ") + version->versionNumber + QStringLiteral(" build ")
            + (version->versionBuild ? QString::number(*version->versionBuild) : QStringLiteral("none")));
    return { VersionCheck::Outcome::reached, QString() };
}

} // namespace

QUrl VersionCheck::feedUrl()
{
    return QUrl(Preferences::getString(QString::fromLatin1(feedUrlKey), QString()), QUrl::StrictMode);
}

QUrl VersionCheck::downloadPage()
{
    const QString link = AvailableVersion::shared().versionLink;
    if (!link.isEmpty())
        return QUrl(link, QUrl::StrictMode);
    return QUrl(Preferences::getString(QString::fromLatin1(downloadPageKey), QString()), QUrl::StrictMode);
}

std::optional<QString> VersionCheck::refusal(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return localized("The address of the update information is not valid.", "version check refused");
    if (isSecureEndpoint(url))
        return std::nullopt;
    return localized("The update information must come over a secure connection (HTTPS); %@ is refused.",
        "version check refused", url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

void VersionCheck::run(Completion completion)
{
    run(feedUrl(), std::move(completion));
}

void VersionCheck::run(const QUrl& feed, Completion completion)
{
    if (const auto refused = refusal(feed)) {
        // Never before the caller has returned, as with an answer from the network.
        QTimer::singleShot(0, QCoreApplication::instance(), [completion, message = *refused] {
            finish(completion, { Outcome::refused, message });
        });
        return;
    }
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(timeoutMs);
    // The request runs on the network thread (the launch's check would otherwise load TLS on the main thread
    // before the first window); its answer is read here.
    NetworkThread::post([request, completion = std::move(completion), feed](QNetworkAccessManager& manager) {
        QNetworkReply* reply = manager.get(request);
        auto answer = std::make_shared<FeedAnswer>();
        const auto refuseOversized = [reply, answer] {
            answer->oversized = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseOversized] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > AvailableVersion::maximumFeedSize)
                refuseOversized();
        });
        const auto readBody = [reply, answer, refuseOversized] {
            if (answer->oversized)
                return;
            // Read at most one byte past the limit: a longer answer is refused without being held.
            const qint64 room = AvailableVersion::maximumFeedSize + 1 - answer->body.size();
            answer->body += reply->read(room);
            if (answer->body.size() > AvailableVersion::maximumFeedSize)
                refuseOversized();
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, readBody);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer, readBody, completion, feed] {
            reply->deleteLater();
            readBody();
            answer->error = reply->error();
            answer->errorString = reply->errorString();
            answer->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer->url = reply->url();
            runOnMain([answer, completion, feed] { finish(completion, read(*answer, feed)); });
        });
    });
}
