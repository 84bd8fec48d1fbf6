#pragma once

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <optional>

// An ffmpeg that serves lavfi sources on 127.0.0.1, as a network camera would: an MPEG transport stream to one
// client over HTTP (`-listen 1`) or as an SRT listener, FLV as an RTMP server (`-listen 1`, one client), or through
// a GStreamer RTSP server (tests/fixtures/cameras/rtsp-camera.py, any number of clients) that ffmpeg feeds over
// UDP. It is ended with its owner and runs for a bounded time. Its address stays its own from its making to its end,
// through every stop and start (see `holdPort`).
class StreamServer {
public:
    enum class Transport { http, srt, rtmp, rtsp };

    struct Stream {
        QString video = QStringLiteral("testsrc2=size=320x240:rate=25");
        // Empty: no sound; else a lavfi source and its channel count.
        QString audio;
        int channels = 2;
        QStringList encoding = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25") };
        bool withVideo = true;
        QStringList extraInputs; // more inputs and their -map lines, for several streams
        int seconds = 120;
        // A file served as it stands, its streams copied and looped (`recorded`): a camera that costs the machine
        // next to nothing, so that a loaded machine does not slow it below its rate.
        QString clip;
    };

    // `source` encoded into an MPEG transport stream of `seconds` (as fast as the machine goes), once for every
    // program of the test run (the test videos' cache); the stream that serves it. Empty when ffmpeg could not
    // make it.
    static std::optional<Stream> recorded(const Stream& source, int seconds)
    {
        QStringList arguments = { QStringLiteral("-nostdin"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), source.video };
        if (!source.audio.isEmpty())
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source.audio
                      << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac")
                      << QString::number(source.channels);
        arguments << source.encoding << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-f")
                  << QStringLiteral("mpegts");
        // Named by what makes it: the cache keeps one file per name within a program.
        const QByteArray key = QCryptographicHash::hash(arguments.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1);
        const QString path = MediaFixtures::generated(
            QStringLiteral("camera-%1.ts").arg(QString::fromLatin1(key.toHex().left(16))), arguments, 300000);
        if (path.isEmpty())
            return std::nullopt;
        Stream served = source;
        served.clip = path;
        return served;
    }

    // A match camera: its picture carries its frame number as 16 blocks along the top (bit k, black or white, in
    // columns 40k to 40k+35 of rows 0 to 19), and its sound is a 440 Hz tone with a click at every whole second.
    static Stream matchCamera(int width = 640, int height = 360, int rate = 30)
    {
        Stream stream;
        stream.video = QStringLiteral("testsrc2=size=%1x%2:rate=%3[picture];color=black:size=640x20:rate=%3,format=gray,"
                                      "geq=lum='255*mod(floor(N/pow(2\\,floor(X/40)))\\,2)*lt(mod(X\\,40)\\,36)'"
                                      "[code];[picture][code]overlay=0:0")
                           .arg(width)
                           .arg(height)
                           .arg(rate);
        stream.audio = QStringLiteral("aevalsrc=exprs='0.2*sin(2*PI*440*t)+0.7*lt(mod(t\\,1)\\,0.004)':s=48000");
        stream.encoding = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"),
            QString::number(rate) };
        return stream;
    }

    // A camera whose pictures carry the wall clock, as `matchCamera`'s carry their frame number: block k of the top
    // row holds bit k of the moment the picture was drawn, in pictures of `rate` since `epoch` (seconds since 1970),
    // or in `ticks` a second where given (finer than a picture: two cameras draw their pictures at moments of their
    // own). A camera started again goes on with the clock, whatever its start-up took. The row below (rows 20 to 39)
    // counts the pictures of this start of the camera from 0, as its stream times do: a sender on a busy machine
    // draws the clock late now and then, never the count. Without sound, on a plain background: cheap to encode.
    static Stream clockCamera(double epoch, int rate = 30, int ticks = 0)
    {
        Stream stream;
        stream.video = QStringLiteral("color=c=gray:size=640x360:rate=%2[picture];color=black:size=640x20:rate=%2,"
                                      "format=gray,setpts=RTCTIME/(1000000*TB),"
                                      "geq=lum='255*mod(floor(floor((T-%1)*%3+0.5)/pow(2\\,floor(X/40)))\\,2)"
                                      "*lt(mod(X\\,40)\\,36)',setpts=N/(%2*TB)[code];"
                                      "color=black:size=640x20:rate=%2,format=gray,"
                                      "geq=lum='255*mod(floor(N/pow(2\\,floor(X/40)))\\,2)*lt(mod(X\\,40)\\,36)'"
                                      "[count];[picture][code]overlay=0:0[clock];[clock][count]overlay=0:20")
                           .arg(QString::number(epoch, 'f', 3))
                           .arg(rate)
                           .arg(ticks > 0 ? ticks : rate);
        stream.encoding = { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"),
            QString::number(rate) };
        return stream;
    }

    StreamServer(Transport transport, Stream stream)
        : m_transport(transport)
        , m_stream(std::move(stream))
        , m_hold(transport == Transport::srt ? -1 : holdPort())
        , m_port(m_hold >= 0 ? heldPort(m_hold) : freePort(transport))
    {
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] {
            if (m_listenAgain)
                QTimer::singleShot(m_listenAgainDelayMs, &m_process, [this] {
                    if (m_listenAgain && m_process.state() == QProcess::NotRunning)
                        start();
                });
        });
        start();
    }
    ~StreamServer()
    {
        stop();
        if (m_rtsp.state() != QProcess::NotRunning) {
            m_rtsp.kill();
            m_rtsp.waitForFinished();
        }
        if (m_hold >= 0)
            ::close(m_hold);
    }

    QString url() const
    {
        switch (m_transport) {
        case Transport::http:
            return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
        case Transport::srt:
            return QStringLiteral("srt://127.0.0.1:%1").arg(m_port);
        case Transport::rtmp:
            return QStringLiteral("rtmp://127.0.0.1:%1/live/camera").arg(m_port);
        case Transport::rtsp:
            return QStringLiteral("rtsp://127.0.0.1:%1/camera").arg(m_port);
        }
        return {};
    }

    void start()
    {
        if (m_transport == Transport::rtsp && m_rtsp.state() == QProcess::NotRunning) {
            m_rtsp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_rtsp.start(QStringLiteral("/usr/bin/python3"),
                { fixturesDir() + QStringLiteral("/cameras/rtsp-camera.py"), QString::number(m_port),
                    m_stream.audio.isEmpty() ? QString() : QStringLiteral("audio") });
            m_rtsp.waitForStarted(scaledMs(30000));
            // The server binds the stream's port itself and holds it to its end; its first line names it.
            m_udpPort = 0;
            waitUntil([&] { return m_rtsp.canReadLine() || m_rtsp.state() == QProcess::NotRunning; }, 30000);
            if (m_rtsp.canReadLine())
                m_udpPort = quint16(m_rtsp.readLine().trimmed().toUInt());
            waitForListener(m_rtsp, false);
        }
        QStringList arguments = { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-nostdin") };
        const auto input = [&](const QString& source) {
            arguments << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
                      << QStringLiteral("-i") << source;
        };
        if (!m_stream.clip.isEmpty()) {
            // Its times go on across the loops.
            arguments << QStringLiteral("-re") << QStringLiteral("-stream_loop") << QStringLiteral("-1")
                      << QStringLiteral("-i") << m_stream.clip << QStringLiteral("-c") << QStringLiteral("copy");
        } else {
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
        }
        arguments << QStringLiteral("-t") << QString::number(m_stream.seconds);
        switch (m_transport) {
        case Transport::http:
            arguments << QStringLiteral("-f") << QStringLiteral("mpegts") << QStringLiteral("-listen")
                      << QStringLiteral("1") << url();
            break;
        case Transport::srt:
            arguments << QStringLiteral("-f") << QStringLiteral("mpegts") << url() + QStringLiteral("?mode=listener");
            break;
        case Transport::rtmp:
            arguments << QStringLiteral("-f") << QStringLiteral("flv") << QStringLiteral("-listen")
                      << QStringLiteral("1") << url();
            break;
        case Transport::rtsp:
            arguments << QStringLiteral("-f") << QStringLiteral("mpegts")
                      << QStringLiteral("udp://127.0.0.1:%1?pkt_size=1316").arg(m_udpPort);
            break;
        }
        m_process.start(QStringLiteral("ffmpeg"), arguments);
        m_process.waitForStarted(scaledMs(30000));
        // A probe before the listener is bound finds nothing there; a loaded machine starts ffmpeg late. A one-caller
        // camera's listener closes once its caller is in: a connection to its port counts as listening too.
        if (m_transport != Transport::rtsp)
            waitForListener(m_process, true);
    }

    // Waits until `process` ends or its listener is bound. The kernel's socket table is read at most every 25 ms:
    // reading it walks the whole connection table, several milliseconds on a large machine.
    void waitForListener(const QProcess& process, bool orConnected) const
    {
        QElapsedTimer sinceRead;
        waitUntil([&] {
            if (process.state() == QProcess::NotRunning)
                return true;
            if (sinceRead.isValid() && sinceRead.elapsed() < 25)
                return false;
            sinceRead.start();
            return isListening(orConnected);
        });
    }

    // Whether the listener's socket is bound (or, `orConnected`, a caller is in): read from the kernel's socket
    // tables, since a client connecting to find out would be the one client the server serves.
    bool isListening(bool orConnected = false) const
    {
        const bool tcp = m_transport != Transport::srt;
        const QByteArray local = portSuffix();
        for (const QList<QByteArray>& fields : socketsOnPort(tcp)) {
            // A TCP listener is in state 0A, a connection in 01.
            if (fields[1].endsWith(local) && (!tcp || fields[3] == "0A" || (orConnected && fields[3] == "01")))
                return true;
        }
        return false;
    }

    // The kernel's TCP sockets on the camera's port, one "local remote state" a line: what a test that failed
    // waiting on the camera tells of it.
    QString sockets() const
    {
        QStringList found;
        for (const QList<QByteArray>& fields : socketsOnPort(true))
            found << QString::fromLatin1(fields[1] + ' ' + fields[2] + ' ' + fields[3]);
        return found.join(QLatin1Char('\n'));
    }

    // A camera that takes one caller at a time and listens again a moment after its caller left (an HTTP or RTMP
    // listener's sender ends with its caller): the sender is started again `delay` after it ended, until `stop`.
    void listenAgain(int delayMs = 300)
    {
        m_listenAgain = true;
        m_listenAgainDelayMs = delayMs;
    }

    // Ends the sender (the RTSP server stays, as a camera whose encoder stopped).
    void stop()
    {
        m_listenAgain = false;
        if (m_process.state() == QProcess::NotRunning)
            return;
        resume();
        m_process.kill();
        m_process.waitForFinished();
    }
    // A camera pulled from the network: the sender and the RTSP server end; `start` plugs it back, a fresh stream.
    void unplug()
    {
        stop();
        if (m_rtsp.state() != QProcess::NotRunning) {
            m_rtsp.kill();
            m_rtsp.waitForFinished();
        }
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    quint16 port() const { return m_port; }
    // The UDP port an RTSP camera's server takes its sender's stream on.
    quint16 streamPort() const { return m_udpPort; }

    // Freezes the sender: the connection stays open and silent. Only a running sender: the process ID of one that
    // ended is 0, and a signal to 0 would stop the test's whole process group.
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

private:
    // ":1F90": how the kernel's socket tables end an address on the camera's port.
    QByteArray portSuffix() const
    {
        return QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0').prepend(':');
    }
    // The entries of the kernel's TCP (or UDP) socket table with the camera's port at either end, each split into
    // its fields: "sl local_address rem_address st ...".
    QList<QList<QByteArray>> socketsOnPort(bool tcp) const
    {
        QFile table(tcp ? QStringLiteral("/proc/net/tcp") : QStringLiteral("/proc/net/udp"));
        if (!table.open(QIODevice::ReadOnly))
            return {};
        const QByteArray port = portSuffix();
        QList<QList<QByteArray>> found;
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (qsizetype index = 1; index < lines.size(); ++index) {
            QList<QByteArray> fields = lines[index].simplified().split(' ');
            if (fields.size() > 3 && (fields[1].endsWith(port) || fields[2].endsWith(port)))
                found << std::move(fields);
        }
        return found;
    }
    void signal(int number)
    {
        if (const qint64 id = m_process.processId(); id > 0)
            ::kill(pid_t(id), number);
    }
    // A TCP port of the system's choosing, held until the camera ends by a socket bound to it that never listens,
    // with SO_REUSEADDR: the system gives a port so held to no other program, neither for a server of its own nor
    // as the local end of a connection, while a listener that asks for the same sharing may still bind it, as the
    // senders' do (ffmpeg's, and GLib's in the RTSP server). A port only probed and let go could be taken by a
    // program running beside before the camera listens, or while it is stopped; its sender would then fail to
    // start, and the reader would reach that program instead. -1 when no socket could be bound.
    static int holdPort()
    {
        const int hold = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (hold < 0)
            return -1;
        const int shared = 1;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::setsockopt(hold, SOL_SOCKET, SO_REUSEADDR, &shared, sizeof shared) != 0
            || ::bind(hold, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(hold);
            return -1;
        }
        return hold;
    }
    static quint16 heldPort(int hold)
    {
        sockaddr_in address {};
        socklen_t size = sizeof address;
        if (::getsockname(hold, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        return ntohs(address.sin_port);
    }
    // A port found free now: an SRT camera's, whose datagrams a socket holding its port could receive instead.
    static quint16 freePort(Transport transport)
    {
        if (transport != Transport::srt) {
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
    int m_hold; // the socket that holds `m_port`; -1 for SRT
    quint16 m_port;
    quint16 m_udpPort = 0; // where the RTSP server takes the sender's stream, its own from its start to its end
    bool m_listenAgain = false;
    int m_listenAgainDelayMs = 300;
    QProcess m_process;
    QProcess m_rtsp;
};
