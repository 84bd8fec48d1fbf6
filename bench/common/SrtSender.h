#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>

// A UDP port of 127.0.0.1 free a moment ago.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A transport stream encoded once by ffmpeg from `arguments` (inputs and encoding), kept in the temporary folder
// under `name`; empty when ffmpeg fails.
inline QString encodedBenchStream(const QString& name, const QStringList& arguments)
{
    const QString path = QDir::temp().filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess encoder;
    encoder.start(QStringLiteral("ffmpeg"),
        QStringList { "-v", "error" } + arguments + QStringList { "-f", "mpegts", "-y", path + ".part" });
    if (!encoder.waitForFinished(-1) || encoder.exitCode() != 0)
        return {};
    QFile::rename(path + ".part", path);
    return path;
}

// 65 s of a 1080p30 H.264 test picture with a key frame a second at 8 Mbit/s, encoded once: a little longer than
// the minute the network camera benchmarks measure.
inline QString encoded1080p30BenchStream()
{
    return encodedBenchStream(QStringLiteral("quorlane-bench-1080p30.ts"),
        { "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "65", "-c:v", "libx264", "-preset", "veryfast",
            "-g", "30", "-b:v", "8M" });
}

// An ffmpeg that sends a file in real time over SRT as a listener on 127.0.0.1 (one caller), looping it when asked;
// ended with its owner.
struct SrtSender {
    QProcess process;
    QString url;
    explicit SrtSender(const QString& file, bool loop = false)
    {
        url = QStringLiteral("srt://127.0.0.1:%1").arg(freeUdpPort());
        QStringList arguments { "-v", "error", "-re" };
        if (loop)
            arguments << "-stream_loop"
                      << "-1";
        arguments << "-i" << file << "-c"
                  << "copy"
                  << "-f"
                  << "mpegts" << url + QStringLiteral("?mode=listener");
        process.start(QStringLiteral("ffmpeg"), arguments);
        process.waitForStarted();
    }
    ~SrtSender()
    {
        process.kill();
        process.waitForFinished();
    }
};
