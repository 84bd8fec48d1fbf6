#pragma once

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <vector>

// A video whose sound can be checked against its picture, and the probes that read both back from a written file
// with the ffprobe and ffmpeg programs.
namespace flashandbeep {

constexpr double frameSeconds = 1.0 / 25;

// 8 s at 25 fps with a key frame every 2 s; at 0, 2, 4 and 6 s one white picture and 40 ms of a 1 kHz tone, the
// rest black and silent.
inline QString flashAndBeepVideo()
{
    // The flash counts frames and the tone samples, so both are exact.
    return MediaFixtures::generated(QStringLiteral("flash-beep-8s.mp4"),
        { "-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=8", "-f", "lavfi", "-i",
            "aevalsrc=exprs='if(lt(mod(t\\,2)\\,0.04)\\,sin(2*PI*1000*t)\\,0)':s=48000:d=8", "-vf",
            "drawbox=c=white:t=fill:enable='eq(mod(n\\,50)\\,0)'", "-c:v", "libx264", "-preset", "ultrafast", "-g",
            "50", "-keyint_min", "50", "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
}

inline QString run(const QString& program, const QStringList& arguments, QByteArray* bytes = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(scaledMs(60000)))
        return {};
    const QByteArray output = process.readAllStandardOutput();
    if (bytes)
        *bytes = output;
    return QString::fromUtf8(output).trimmed();
}

inline QString probe(const QString& file, const char* stream, const char* entries)
{
    return run(QStringLiteral("ffprobe"), { "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of",
                                              "csv=p=0", file });
}

inline QSize videoSize(const QString& file)
{
    const QStringList parts = probe(file, "v:0", "stream=width,height").split(',');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// Presentation times of the white pictures, as decoded.
inline std::vector<double> flashTimes(const QString& file)
{
    const QStringList times = probe(file, "v:0", "frame=best_effort_timestamp_time").split('\n');
    QByteArray pixels;
    run(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", file, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf", "scale=8:6", "-pix_fmt",
            "gray", "-f", "rawvideo", "-" },
        &pixels);
    std::vector<double> flashes;
    for (int frame = 0; frame < times.size() && (frame + 1) * 48 <= pixels.size(); ++frame)
        if (std::uint8_t(pixels[frame * 48 + 27]) > 128)
            flashes.push_back(times[frame].toDouble());
    return flashes;
}

// Start times of the tones, as decoded, on the file's time line.
inline std::vector<double> beepTimes(const QString& file)
{
    const double start = probe(file, "a:0", "stream=start_time").toDouble();
    QByteArray samples;
    run(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-ar", "8000", "-f", "s16le", "-" }, &samples);
    std::vector<double> beeps;
    const auto* values = reinterpret_cast<const std::int16_t*>(samples.constData());
    const qsizetype count = samples.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(values[i]) < 3000)
            continue;
        beeps.push_back(start + double(i) / 8000);
        i += 8000 / 5; // tones are at least half a second apart
    }
    return beeps;
}

} // namespace flashandbeep
