#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TestCertificates;

// A stand-in for the team service on 127.0.0.1: plain HTTP/1.1, or TLS with a test identity. Each connection is
// served on a thread of its own, so a handler may wait (to hold an answer back) without stopping the others.
class FakeHeskService {
public:
    struct Request {
        QString method;
        QString target;
        QString host;
        QString accept;
        QString contentType;
        QByteArray body;
        // Every header, by its name in lower case.
        std::map<QString, QString> headers;
        std::optional<QString> header(const QString& name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::nullopt : std::optional<QString>(found->second);
        }
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        // A body read from this file instead, streamed; a request's "Range: bytes=N-" is answered with 206 and
        // the rest of the file.
        QString file;
        // Called (on the connection's thread) once `holdAfter` bytes of the body are out, before the rest; it may
        // wait, to let a test act on a transfer under way.
        qint64 holdAfter = -1;
        std::function<void()> hold;
        // No length told: the body ends when the connection closes.
        bool untilClose = false;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit FakeHeskService(Handler handler, const TestCertificates* identity = nullptr);
    ~FakeHeskService();
    FakeHeskService(const FakeHeskService&) = delete;
    FakeHeskService& operator=(const FakeHeskService&) = delete;

    quint16 port() const;
    // Request bodies longer than this are refused (the connection ends).
    static constexpr std::uint64_t bodyLimit = 64 * 1024 * 1024;

    // Every request answered or being answered, in arrival order.
    std::vector<Request> requests() const;
    // The most requests that were being answered at one time.
    int mostAtOnce() const;
    // TLS handshakes that failed (a client that refused the certificate).
    int failedHandshakes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
