#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// A stand-in for the maker's report and analytics endpoints on 127.0.0.1, run on the main thread's event loop:
// it reads each request whole (headers and a Content-Length body), records it, and answers with the next status of
// `statuses` (the last one repeats); it never answers while `silent` is set, and hangs up unanswered while
// `closeWithoutAnswer` is.
class ReportServer {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    };

    explicit ReportServer(QList<int> answers = { 200 })
        : statuses(std::move(answers))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype end = received->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = received->left(end);
                    qsizetype length = 0;
                    for (const QByteArray& line : head.split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (received->size() < end + 4 + length)
                        return;
                    requests.append({ head, received->mid(end + 4, length) });
                    received->clear();
                    if (silent)
                        return;
                    if (closeWithoutAnswer) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const int status = statuses.value(requests.size() - 1, statuses.isEmpty() ? 200 : statuses.last());
                    socket->write("HTTP/1.1 " + QByteArray::number(status)
                        + " Status\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
                          "close\r\n\r\n{}");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/report")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // An address on this machine where nothing listens.
    static QString unreachableUrl()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/report").arg(port);
    }

    QList<int> statuses;
    bool silent = false;
    bool closeWithoutAnswer = false;
    QList<Request> requests;

private:
    QTcpServer m_server;
};
