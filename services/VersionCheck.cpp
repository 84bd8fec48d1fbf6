#include "services/VersionCheck.h"

#include "services/AvailableVersion.h"
#include "services/Logging.h"
#include "services/Preferences.h"
#include "services/SecureEndpoint.h"

#include "platform/Localized.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

const QString logContext = QStringLiteral("VersionCheck");

QNetworkAccessManager& manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared)
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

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
    QNetworkReply* reply = manager().get(request);

    struct State {
        QByteArray body;
        bool oversized = false;
    };
    auto state = std::make_shared<State>();
    const auto refuseOversized = [reply, state] {
        state->oversized = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseOversized] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > AvailableVersion::maximumFeedSize)
            refuseOversized();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, refuseOversized] {
        if (state->oversized)
            return;
        // Read at most one byte past the limit: a longer answer is refused without being held.
        const qint64 room = AvailableVersion::maximumFeedSize + 1 - state->body.size();
        state->body += reply->read(room);
        if (state->body.size() > AvailableVersion::maximumFeedSize)
            refuseOversized();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, completion, feed] {
        reply->deleteLater();
        if (state->oversized) {
            finish(completion, oversized());
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish(completion,
                { Outcome::unreachable,
                    localized(
                        "Unable to reach the update information: %@", "version check failed", reply->errorString()) });
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            finish(completion,
                { Outcome::unreachable,
                    localized("The update server answered with the status %@.", "version check failed",
                        QString::number(status)) });
            return;
        }
        // A redirect may not lead from what is allowed to what is not.
        if (const auto refused = refusal(reply->url()); refused && reply->url() != feed) {
            finish(completion, { Outcome::refused, *refused });
            return;
        }
        if (state->body.size() <= AvailableVersion::maximumFeedSize)
            state->body += reply->read(AvailableVersion::maximumFeedSize + 1 - state->body.size());
        if (state->body.size() > AvailableVersion::maximumFeedSize) {
            finish(completion, oversized());
            return;
        }
        auto version = AvailableVersion::fromFeed(state->body);
        if (!version) {
            finish(completion, { Outcome::refused, version.error().localizedDescription() });
            return;
        }
        AvailableVersion::shared() = *version;
        logInternal(logContext,
            QStringLiteral("Offered version ") + version->versionNumber + QStringLiteral(" build ")
                + (version->versionBuild ? QString::number(*version->versionBuild) : QStringLiteral("none")));
        finish(completion, { Outcome::reached, QString() });
    });
}
