#pragma once

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QUdpSocket>

#include <csignal>

// An ffmpeg that serves an MPEG transport stream of lavfi sources on 127.0.0.1, as a network camera would: to one
// client over HTTP (`-listen 1`) or as an SRT listener. It is ended with its owner and runs for a bounded time.
class StreamServer {
public:
    enum class Transport { http, srt };

    struct Stream {
        QString video = QStringLiteral("testsrc2=size=320x240:rate=25");
        // Empty: no sound; else a lavfi source and its channel count.
        QString audio;
        int channels = 2;
        QStringList encoding = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25") };
        bool withVideo = true;
        QStringList extraInputs; // more inputs and their -map lines, for several streams
    };

    StreamServer(Transport transport, Stream stream)
        : m_transport(transport)
        , m_stream(std::move(stream))
        , m_port(freePort(transport))
    {
        start();
    }
    ~StreamServer() { stop(); }

    QString url() const
    {
        return m_transport == Transport::http ? QStringLiteral("http://127.0.0.1:%1/").arg(m_port)
                                              : QStringLiteral("srt://127.0.0.1:%1").arg(m_port);
    }

    void start()
    {
        QStringList arguments = { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-nostdin") };
        const auto input = [&](const QString& source) {
            arguments << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
                      << QStringLiteral("-i") << source;
        };
        if (m_stream.withVideo)
            input(m_stream.video);
        if (!m_stream.audio.isEmpty())
            input(m_stream.audio);
        arguments << m_stream.extraInputs;
        if (m_stream.withVideo)
            arguments << m_stream.encoding;
        if (!m_stream.audio.isEmpty())
            arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac")
                      << QString::number(m_stream.channels);
        arguments << QStringLiteral("-t") << QStringLiteral("120") << QStringLiteral("-f") << QStringLiteral("mpegts");
        if (m_transport == Transport::http)
            arguments << QStringLiteral("-listen") << QStringLiteral("1") << url();
        else
            arguments << url() + QStringLiteral("?mode=listener");
        m_process.start(QStringLiteral("ffmpeg"), arguments);
        m_process.waitForStarted(scaledMs(30000));
        // A probe before the listener is bound finds nothing there; a loaded machine starts ffmpeg late.
        waitUntil([&] { return m_process.state() == QProcess::NotRunning || isListening(); });
    }

    // Whether the listener's socket is bound: read from the kernel's socket tables, since a client connecting to
    // find out would be the one client the server serves.
    bool isListening() const
    {
        const bool tcp = m_transport == Transport::http;
        QFile table(tcp ? QStringLiteral("/proc/net/tcp") : QStringLiteral("/proc/net/udp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local = QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0').prepend(':');
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QList<QByteArray> fields = lines[index].simplified().split(' ');
            // "sl local_address rem_address st ...": a TCP listener is in state 0A.
            if (fields.size() > 3 && fields[1].endsWith(local) && (!tcp || fields[3] == "0A"))
                return true;
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        resume();
        m_process.kill();
        m_process.waitForFinished();
    }
    // Freezes the sender: the connection stays open and silent.
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

private:
    static quint16 freePort(Transport transport)
    {
        if (transport == Transport::http) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            return probe.serverPort();
        }
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        return probe.localPort();
    }

    Transport m_transport;
    Stream m_stream;
    quint16 m_port;
    QProcess m_process;
};
