/*
 * Produces the media files the tests read and decodes the frame number painted into them. Most
 * fixtures are a list of ffmpeg arguments handed to make(), which looks first in a map for this
 * process, then in the cache folder on disk, and only then runs ffmpeg. The unreadable and empty
 * files are plain bytes written to a temporary folder that goes away with the process. The stripes
 * filter and frameIndex() are two halves of one code: a change to the stripe count, order or
 * brightness in one has to be matched in the other.
 */
#include "tests/media/MediaFixtures.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// For frame N, column floor(X*8/W) selects a bit of N and paints it 235 (white) or 16 (black),
// with neutral chroma. Frame 5 is binary 101, so stripes 0 and 2 are white. The escaped commas
// belong to the expression; the bare one before format starts the next filter.
const QString stripes
    = QStringLiteral("geq=lum='if(mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128,format=yuv420p");
// 2 s at 24 frames per second gives the 48 frames that frameCount states. The picture content does
// not matter, since the stripes filter overwrites it.
const QString source = QStringLiteral("nullsrc=s=320x240:r=24:d=2");

QTemporaryDir& folder()
{
    static QTemporaryDir directory;
    return directory;
}

// Made videos are kept in the build's cache folder under a name keyed by what made them, so the
// test programs of one run (and later runs) make each video once.
QString cacheFolder()
{
    // Worked out once per process. When the folder cannot be created the path stays empty, and
    // make() then returns an empty path without running ffmpeg.
    static const QString path = [] {
        const QString cache = fixtureCacheDir();
        return QDir().mkpath(cache) ? cache : QString();
    }();
    return path;
}

QStringList h264()
{
    // Equal -g and -keyint_min with scene-cut detection off put a key frame at every 24th frame,
    // one per second; otherwise the flipping stripes could trigger extra ones. The low -crf keeps
    // the stripes close to pure black and white for frameIndex(). B-frames make decode order
    // differ from display order.
    return { "-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-bf", "3", "-g", "24", "-keyint_min", "24",
        "-sc_threshold", "0" };
}

// Makes `name` once with `arguments` (output path appended), within `timeoutMs` (scaled); empty on failure.
QString make(const QString& name, const QStringList& arguments, int timeoutMs = 60000)
{
    // Looked up by name alone, so within a process a name must stand for one set of arguments;
    // fixtures with parameters therefore put them in the name. Failures are remembered too, as
    // empty paths, so a broken fixture is tried and reported once.
    static QMap<QString, QString> made;
    if (made.contains(name))
        return made.value(name);
    QString result;
    const QString cache = cacheFolder();
    if (MediaFixtures::ffmpegAvailable() && !cache.isEmpty()) {
        // Joining with a NUL keeps argument boundaries in the hash, so "ab", "c" and "a", "bc"
        // give different keys. Any changed argument leads to a new file name, and an older video
        // is not picked up by mistake.
        const QByteArray key = QCryptographicHash::hash(arguments.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1);
        const QFileInfo info(name);
        const QString path = QDir(cache).filePath(
            info.completeBaseName() + "-" + QString::fromLatin1(key.toHex().left(16)) + "." + info.suffix());
        // size() is 0 for a missing file as well as an empty one, so both are made anew.
        if (QFileInfo(path).size() > 0)
            return made[name] = path;
        // Made aside and renamed into place, so a program running beside this one never reads half a video.
        const QString partial = QDir(cache).filePath(
            QStringLiteral("partial-%1-").arg(QCoreApplication::applicationPid()) + QFileInfo(path).fileName());
        // The partial name keeps the real extension at its end, because ffmpeg chooses the
        // container from it. -nostdin stops ffmpeg from reading the terminal, and -y lets it
        // overwrite a partial file left by an earlier process with the same id.
        const ProgramRun ffmpeg = runProgram(QStringLiteral("ffmpeg"),
            QStringList { "-nostdin", "-v", "error", "-y" } + arguments + QStringList { partial }, scaledMs(timeoutMs));
        // Both names are in the same folder, so the rename stays within one file system. On POSIX
        // std::rename replaces an existing target, which QFile::rename refuses to do; that matters
        // when two programs finish the same video.
        if (ffmpeg.exited && ffmpeg.exitCode == 0
            && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0)
            result = path;
        else
            ADD_FAILURE() << "ffmpeg failed for " << name.toStdString() << ": " << ffmpeg.standardError.toStdString();
    }
    made.insert(name, result);
    return result;
}

// Returns an empty path on failure. Empty `bytes` succeed, since writing 0 bytes matches a size of
// 0.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    QString path = QDir(folder().path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

bool MediaFixtures::ffmpegAvailable()
{
    // Looks only for the program on the PATH, once per process; a missing encoder shows up later
    // as a failure in make().
    static const bool available = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    return available;
}

QString MediaFixtures::indexedMp4()
{
    return make(QStringLiteral("indexed.mp4"), QStringList { "-f", "lavfi", "-i", source, "-vf", stripes } + h264());
}

QString MediaFixtures::indexedMp4(int seconds, const QSize& size)
{
    const QString frames
        = QStringLiteral("nullsrc=s=%1x%2:r=24:d=%3").arg(size.width()).arg(size.height()).arg(seconds);
    return make(QStringLiteral("indexed-%1s-%2x%3.mp4").arg(seconds).arg(size.width()).arg(size.height()),
        QStringList { "-f", "lavfi", "-i", frames, "-vf", stripes } + h264());
}

QString MediaFixtures::cutShortMp4()
{
    // +faststart moves the index ahead of the picture data, so cutting the end of the file removes
    // pictures and leaves the index whole.
    const QString whole = make(QStringLiteral("streamable.mp4"),
        QStringList { "-f", "lavfi", "-i", source, "-vf", stripes } + h264()
            + QStringList { "-movflags", "+faststart" });
    if (whole.isEmpty())
        return {};
    // Built from the whole file's hashed name, so changed ffmpeg arguments give a new cut file as
    // well.
    const QString cut = QFileInfo(whole).absolutePath() + QStringLiteral("/cut-short-") + QFileInfo(whole).fileName();
    if (QFileInfo(cut).size() > 0)
        return cut;
    QFile file(whole);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Made aside and renamed into place, as the others are.
    const QString partial = cut + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    QFile out(partial);
    // Multiplies before dividing to keep the integer result close to 60 %: 100003 bytes become
    // 60001.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.left(bytes.size() * 6 / 10)) <= 0)
        return {};
    // Closing flushes the buffered bytes, so the file is complete before it appears under its
    // final name.
    out.close();
    return std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(cut).constData()) == 0 ? cut
                                                                                                        : QString();
}

QString MediaFixtures::indexedTransportStream()
{
    return make(QStringLiteral("indexed.ts"),
        QStringList { "-f", "lavfi", "-i", source, "-vf", stripes } + h264() + QStringList { "-f", "mpegts" });
}

QString MediaFixtures::openGopMp4()
{
    return make(QStringLiteral("indexed-open-gop.mp4"),
        QStringList { "-f", "lavfi", "-i", source, "-vf", stripes } + h264()
            + QStringList { "-x264-params", "open-gop=1" });
}

QString MediaFixtures::variableFrameRateMp4()
{
    // setpts counts in ticks of 1/24 s: frame 30 gets 24 + 6*2 = 36, which is 1.5 s. Passthrough
    // keeps these times; a constant-rate output would fill the gaps with repeated frames.
    return make(QStringLiteral("variable.mp4"),
        QStringList { "-f", "lavfi", "-i", source, "-vf", stripes + ",setpts='if(lt(N\\,24)\\,N\\,24+(N-24)*2)'",
            "-fps_mode", "passthrough" }
            + h264());
}

MediaTime MediaFixtures::variableFrameTime(int index)
{
    // Has to mirror the setpts expression in variableFrameRateMp4(). The two branches meet at
    // index 24, which is 1 s in either.
    return index < 24 ? MediaTime(index, 24) : MediaTime(24 + (index - 24) * 2, 24);
}

QString MediaFixtures::mp4WithAudio()
{
    // The sine source is mono, so -ac 2 is what makes the track stereo.
    return make(QStringLiteral("audio.mp4"),
        QStringList { "-f", "lavfi", "-i", source, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=2",
            "-vf", stripes }
            + h264() + QStringList { "-c:a", "aac", "-ac", "2" });
}

QString MediaFixtures::indexedMp4WithAudio(int seconds)
{
    return make(QStringLiteral("indexed-audio-%1s.mp4").arg(seconds),
        QStringList { "-f", "lavfi", "-i", QStringLiteral("nullsrc=s=320x240:r=24:d=%1").arg(seconds), "-f", "lavfi",
            "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:d=%1").arg(seconds), "-vf", stripes }
            + h264() + QStringList { "-c:a", "aac", "-ac", "2" });
}

QString MediaFixtures::rotatedMp4()
{
    QString plain = indexedMp4();
    if (plain.isEmpty())
        return {};
    // Copies the encoded stream and adds only the tag, so the stored pictures stay 320x240. The
    // input path is among the hashed arguments, so a remade plain video leads to a remade rotated
    // one.
    return make(QStringLiteral("rotated.mp4"), { "-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90" });
}

QString MediaFixtures::generated(const QString& name, const QStringList& arguments, int timeoutMs)
{
    return make(name, arguments, timeoutMs);
}

QString MediaFixtures::indexed4kMp4()
{
    // Draws the stripes small and enlarges them with nearest-neighbour scaling, which keeps their
    // edges sharp. Width grows 12 times and height 9 times, so setsar=1 is needed to get square
    // pixels back.
    return make(QStringLiteral("indexed-4k.mp4"),
        QStringList { "-f", "lavfi", "-i", QStringLiteral("nullsrc=s=320x240:r=24:d=1"), "-vf",
            stripes + ",scale=3840:2160:flags=neighbor,setsar=1", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "2",
            "-g", "12" });
}

QString MediaFixtures::keyFramesMp4(int seconds, int keyFrameInterval)
{
    // The pictures come from testsrc and carry no stripes, so frameIndex() does not apply to them.
    // With 10 s and an interval of 48, the 240 frames have key frames at 0, 48, 96, 144 and 192.
    return make(QStringLiteral("keyframes-%1s-%2.mp4").arg(seconds).arg(keyFrameInterval),
        { "-f", "lavfi", "-i", QStringLiteral("testsrc=s=160x120:r=24:d=%1").arg(seconds), "-c:v", "libx264", "-preset",
            "ultrafast", "-g", QString::number(keyFrameInterval), "-keyint_min", QString::number(keyFrameInterval),
            "-sc_threshold", "0", "-pix_fmt", "yuv420p" });
}

QString MediaFixtures::unreadableFile()
{
    // The extension promises a video while the content is text, so the file exists and has a size
    // but no container to parse.
    return writeFile(QStringLiteral("notes.mp4"), QByteArray("This is a text file, not a movie.\n").repeated(64));
}

QString MediaFixtures::emptyFile()
{
    return writeFile(QStringLiteral("empty.mp4"), {});
}

// Samples one pixel per stripe on the middle row, so the picture has to be upright, but its size
// may differ from the one drawn. A null image gives -1.
int MediaFixtures::frameIndex(const QImage& image)
{
    if (image.isNull())
        return -1;
    int index = 0;
    int y = image.height() / 2;
    for (int bit = 0; bit < 8; ++bit) {
        // The centre of each stripe, away from edges blurred by compression: for a width of 320
        // this is 20, 60, 100 and so on up to 300.
        int x = (2 * bit + 1) * image.width() / 16;
        int gray = qGray(image.pixel(x, y));
        // Above 192 sets the bit, 64 or less leaves it clear, and anything between rejects the
        // whole picture. White at x = 20 and x = 100 alone gives 1 + 4 = 5.
        if (gray > 192)
            index |= 1 << bit;
        else if (gray > 64)
            return -1;
    }
    return index;
}
