#pragma once

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// A black 64x64 video of `seconds` at 1 frame a second, made with ffmpeg once into the build's fixture cache;
// empty when ffmpeg is missing or fails.
inline QString blackVideo(int seconds)
{
    const QString cache = fixtureCacheDir();
    const QString path = QDir(cache).filePath(QStringLiteral("playlist-black-%1s.mp4").arg(seconds));
    if (QFileInfo(path).size() > 0)
        return path;
    QDir().mkpath(cache);
    const QString partial = path + QStringLiteral(".partial-%1.mp4").arg(QCoreApplication::applicationPid());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("color=c=black:s=64x64:r=1:d=%1").arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", partial });
    if (!ffmpeg.waitForFinished(scaledMs(60000)) || ffmpeg.exitCode() != 0 || !QFile::rename(partial, path))
        return {};
    return path;
}
