#pragma once

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

// What ffprobe reads of a recording: its format and streams, and the packets of one stream.
namespace recordingprobe {

inline QJsonObject probe(const QString& path, const QStringList& extra = {})
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        QStringList { "-v", "error", "-show_format", "-show_streams", "-of", "json" } + extra + QStringList { path });
    if (!process.waitForFinished(scaledMs(60000)) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

inline QJsonObject stream(const QJsonObject& probed, const QString& type)
{
    for (const auto& value : probed.value(QStringLiteral("streams")).toArray())
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return value.toObject();
    return {};
}

// Presentation times of the video packets, in ticks of the stream's time base.
inline std::vector<qint64> videoPacketTimes(const QString& path)
{
    const auto probed = probe(path, { "-select_streams", "v:0", "-show_entries", "packet=pts" });
    std::vector<qint64> times;
    for (const auto& packet : probed.value(QStringLiteral("packets")).toArray())
        times.push_back(packet.toObject().value(QStringLiteral("pts")).toInteger());
    return times;
}

// The packets of a stream ("v:0", "a:0"): times in seconds, and whether each is a key frame.
struct Packet {
    double time = 0;
    bool key = false;
};
inline std::vector<Packet> packets(const QString& path, const QString& stream)
{
    const auto probed = probe(path, { "-select_streams", stream, "-show_entries", "packet=pts_time,flags" });
    std::vector<Packet> list;
    for (const auto& value : probed.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        list.push_back({ packet.value(QStringLiteral("pts_time")).toString().toDouble(),
            packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')) });
    }
    return list;
}

// The sound decoded to one channel of 16-bit samples at `rate`.
inline std::vector<qint16> decodedSound(const QString& path, int rate)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", QString::number(rate), "-f", "s16le", "-" });
    if (!process.waitForFinished(scaledMs(60000)) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    std::vector<qint16> samples(std::size_t(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Where the video's last picture ends (its time plus its duration), in ticks of the stream's time base: a
// fragment's span even when a loaded machine left out pictures at its end.
inline qint64 videoEnd(const QString& path)
{
    const auto probed = probe(path, { "-select_streams", "v:0", "-show_entries", "packet=pts,duration" });
    qint64 end = 0;
    for (const auto& value : probed.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        end = std::max(end,
            packet.value(QStringLiteral("pts")).toInteger() + packet.value(QStringLiteral("duration")).toInteger());
    }
    return end;
}

// The number of top-level boxes of a type ("moof": the movie fragments).
inline int topLevelBoxes(const QString& path, const QByteArray& type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    int count = 0;
    qint64 at = 0;
    while (at + 8 <= data.size()) {
        const auto byte = [&](qint64 index) { return quint64(quint8(data[index])); };
        quint64 size = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 0; i < 8; ++i)
                size = (size << 8) | byte(at + 8 + i);
        } else if (size == 0) {
            size = quint64(data.size() - at);
        }
        if (size < 8)
            break;
        if (data.mid(at + 4, 4) == type)
            ++count;
        at += qint64(size);
    }
    return count;
}

} // namespace recordingprobe
