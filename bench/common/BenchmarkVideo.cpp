#include "bench/common/BenchmarkVideo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

QString benchmarkVideo(const QString& fileName, int frameRate, int seconds)
{
    static QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(fileName);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=s=1920x1080:r=%1:d=%2").arg(frameRate).arg(seconds), "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0",
            file });
    if (!ffmpeg.waitForFinished(900000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return QString();
    }
    return file;
}
