#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

// One HTTP request whose answer the calling thread waits for, at most `timeoutSeconds`. A time-out, and a call on
// the main thread (which must never wait for the network), come back as the error code 408 with nothing else;
// HTTP error statuses are no errors here: the caller reads `status`.
struct SynchronousResponse {
    static constexpr int timeoutCode = 408;

    std::optional<QByteArray> body;
    // The HTTP status, when the answer was HTTP.
    std::optional<int> status;
    // The transport error's code (a QNetworkReply::NetworkError) or timeoutCode; nothing when the request ran.
    std::optional<int> errorCode;
    QString errorDescription;
};

// `verb` is "GET", "POST" and so on; `body` goes with it. The request may not follow redirects to less safe
// addresses. The answer is held up to `maximumBodyBytes`; a longer one is cut there.
SynchronousResponse synchronousData(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body,
    double timeoutSeconds, qint64 maximumBodyBytes = 1 << 20);
