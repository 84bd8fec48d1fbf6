#include "services/SynchronousRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

SynchronousResponse synchronousTimeout(const QString& why)
{
    SynchronousResponse response;
    response.errorCode = SynchronousResponse::timeoutCode;
    response.errorDescription = why;
    return response;
}

} // namespace

SynchronousResponse synchronousData(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body,
    double timeoutSeconds, qint64 maximumBodyBytes)
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return synchronousTimeout(QStringLiteral("A request may not wait on the main thread."));

    // A manager and an event loop of this thread's own: the answer never depends on the main thread.
    QNetworkAccessManager manager;
    QNetworkRequest sent(request);
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.sendCustomRequest(sent, verb, body);
    QByteArray received;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const qint64 room = maximumBodyBytes - received.size();
        if (room > 0)
            received += reply->read(room);
        else
            reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(int(timeoutSeconds * 1000));
    if (!reply->isFinished())
        loop.exec();
    std::unique_ptr<QNetworkReply> owned(reply);
    if (timedOut && !reply->isFinished()) {
        reply->disconnect();
        reply->abort();
        return synchronousTimeout(QStringLiteral("The request timed out."));
    }
    const qint64 room = maximumBodyBytes - received.size();
    if (room > 0)
        received += reply->read(room);
    SynchronousResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        response.status = status.toInt();
    // An HTTP error status is an answer, not a transport error.
    const bool transportFailed = reply->error() != QNetworkReply::NoError
        && (!response.status || reply->error() < QNetworkReply::ContentAccessDenied);
    if (transportFailed) {
        response.errorCode = int(reply->error());
        response.errorDescription = reply->errorString();
    } else {
        response.body = received;
    }
    return response;
}
