/*
 * Drives the ffmpeg program to encode synthetic test clips into one temporary folder and hands
 * back their paths, with an empty string standing for a failed run. The public makers all go
 * through makeVideo, which blocks until ffmpeg ends. Two of them remember results in static maps
 * without a lock, so calls belong on one thread.
 */
#include "bench/common/BenchmarkVideo.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QTemporaryDir& benchmarkFolder()
{
    // Created on first use and removed with its files when statics are destroyed at exit, so the
    // returned paths are good only while the process runs.
    static QTemporaryDir folder;
    return folder;
}

QString makeVideo(const QString& fileName, const QStringList& arguments)
{
    const QString file = QDir(benchmarkFolder().path()).filePath(fileName);
    QProcess ffmpeg;
    // The output path goes last because ffmpeg applies options to the file named after them; -y
    // overwrites an existing file without asking.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-y" } + arguments + QStringList { file });
    if (!ffmpeg.waitForFinished(1800000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return QString();
    }
    return file;
}

} // namespace

QString benchmarkVideoMadeWith(const QString& fileName, const QStringList& arguments)
{
    // Keyed by name alone: a second call with the same name gets the first result whatever its
    // arguments, and a failure is kept too, as an empty path.
    static QMap<QString, QString> made;
    if (!made.contains(fileName))
        made.insert(fileName, makeVideo(fileName, arguments));
    return made.value(fileName);
}

QString benchmarkVideo(const QString& fileName, int frameRate, int seconds)
{
    return makeVideo(fileName,
        { "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=%1:d=%2").arg(frameRate).arg(seconds), "-c:v",
            "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60", "-keyint_min", "60",
            "-sc_threshold", "0" });
}

const char* realVideoName(RealVideo kind)
{
    return kind == RealVideo::UltraHd4K ? "4K30_40Mbit" : "1080p30_12Mbit_high";
}

QString realBenchmarkVideo(RealVideo kind, int seconds)
{
    static QMap<QPair<int, int>, QString> made;
    const auto key = qMakePair(int(kind), seconds);
    if (made.contains(key))
        return made.value(key);
    const bool ultra = kind == RealVideo::UltraHd4K;
    const QString size = ultra ? QStringLiteral("3840x2160") : QStringLiteral("1920x1080");
    const QString rate = ultra ? QStringLiteral("40M") : QStringLiteral("12M");
    const QString buffer = ultra ? QStringLiteral("80M") : QStringLiteral("24M");
    const QString name = QString::fromLatin1(realVideoName(kind));
    // The noise filter runs on one core: a 4 s piece is encoded, then repeated (its packets copied) to length.
    constexpr int pieceSeconds = 4;
    const QString piece = makeVideo(name + QStringLiteral("-piece.mp4"),
        { "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=s=%1:r=30:d=%2,noise=alls=10:allf=t+u").arg(size).arg(pieceSeconds), "-c:v",
            "libx264", "-preset", ultra ? "veryfast" : "medium", "-profile:v", "high", "-pix_fmt", "yuv420p", "-b:v",
            rate, "-maxrate", rate, "-bufsize", buffer, "-g", "60", "-keyint_min", "60", "-sc_threshold", "0" });
    if (piece.isEmpty())
        return made[key] = QString();
    // Repeats after the first play, rounded up to cover the length: 10 s gives 13 / 4 - 1 = 2, so
    // 12 s of picture that -t cuts to 10, and 4 s gives 0.
    const int loops = (seconds + pieceSeconds - 1) / pieceSeconds - 1;
    return made[key] = makeVideo(QStringLiteral("%1-%2s.mp4").arg(name).arg(seconds),
               { "-stream_loop", QString::number(loops), "-i", piece, "-f", "lavfi", "-i",
                   QStringLiteral("sine=frequency=440:sample_rate=48000:d=%1").arg(seconds), "-map", "0:v", "-map",
                   "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-t", QString::number(seconds) });
}
