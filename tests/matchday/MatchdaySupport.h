#pragma once

// What the match-day test reads back: the live stream as an HLS client takes it, and the recorded files as ffmpeg
// decodes them (key frames, the frame numbers in the pictures, the clicks in the sound).

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "tests/capture/StreamServer.h"
#include "tests/webserver/WebServerSupport.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace matchday {

// The camera's engine over one reader of its stream, recording at "SD 360", as the capture setup hands it over:
// the reader is opened once, so a camera that takes one caller (an SRT listener) is asked once. Null when the
// camera could not be opened within a minute.
inline std::shared_ptr<CameraEngine> networkEngine(const StreamServer& camera, const QString& name, double rate,
    std::shared_ptr<CameraEngineDelegate> delegate = nullptr, bool logging = true)
{
    auto connection = std::make_shared<NetworkCameraConnection>(name, camera.url(), std::optional<double>(rate));
    std::shared_ptr<IPCaptureReader> reader;
    waitUntil(
        [&] {
            if (auto made = IPCaptureReader::initWithConnection(connection))
                reader = made.value();
            else
                spinEventLoop(200);
            return bool(reader);
        },
        60000);
    if (!reader)
        return nullptr;
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    return CameraEngine::create(name, CaptureDevice::initWithIPCapture(reader), nullptr, settings, std::nullopt,
        std::move(delegate), nullptr, logging);
}

// Runs a program to its end (bounded) and gives its standard output.
inline QByteArray run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(scaledMs(timeoutMs))) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

// What a program left: its standard output, and whether it ended in time with success.
struct Finished {
    QByteArray output;
    bool succeeded = false;
};

// Runs programs side by side to their ends (bounded); the output of one that did not end in time is empty.
inline std::vector<Finished> runSideBySide(
    const std::vector<std::pair<QString, QStringList>>& commands, int timeoutMs = 120000)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& [program, arguments] : commands) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(program, arguments);
    }
    waitUntil(
        [&] {
            return std::all_of(processes.begin(), processes.end(),
                [](const auto& process) { return process->state() == QProcess::NotRunning; });
        },
        timeoutMs);
    std::vector<Finished> finished;
    for (const auto& process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
            finished.emplace_back();
        } else {
            finished.push_back({ process->readAllStandardOutput(),
                process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 });
        }
    }
    return finished;
}

// The times (seconds) of the key frames of the first video stream.
inline std::vector<double> keyFrameTimes(const QString& file)
{
    const QByteArray out = run(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0", file });
    std::vector<double> times;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() >= 2 && fields[1].startsWith('K'))
            times.push_back(fields[0].toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

// One decoded picture: its time in the file and the numbers its camera drew into it: its top row of blocks (a match
// camera's frame number, a clock camera's clock) and the row below (a clock camera's count of its pictures).
struct Picture {
    double time = 0;
    std::int64_t number = 0;
    std::int64_t count = 0;
};

// The pictures of the first video stream, each with the numbers read from its two top rows of blocks. Decoded once
// per file (as it stands: its size and time of change are part of the key), as several checks read the same
// recording.
inline const std::vector<Picture>& pictures(const QString& file, int width, int height)
{
    static std::map<std::tuple<QString, int, int, qint64, qint64>, std::vector<Picture>> decoded;
    const QFileInfo info(file);
    const auto key = std::make_tuple(file, width, height, info.size(), info.lastModified().toMSecsSinceEpoch());
    if (const auto known = decoded.find(key); known != decoded.end())
        return known->second;
    // Block k spans 40k..40k+35 of 640 columns and rows 0..19 (the second row 20..39) of 360, scaled to the file's
    // size: each number is read on one line, so only the lines down to the second are handed over, not whole
    // pictures. The times and the pictures are decoded side by side.
    const int y = int(10.0 * height / 360);
    const int countY = int(30.0 * height / 360);
    const int rows = countY + 1;
    const auto decodedOutputs = runSideBySide({
        { QStringLiteral("ffprobe"),
            { "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time", "-of",
                "csv=p=0", file } },
        { QStringLiteral("ffmpeg"),
            { "-v", "error", "-i", file, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                QStringLiteral("format=gray,crop=iw:%1:0:0").arg(rows), "-f", "rawvideo", "-" } },
    });
    const QByteArray& times = decodedOutputs[0].output;
    const QByteArray& gray = decodedOutputs[1].output;
    // One time per frame: a frame with side data (the encoder's settings in the first) adds an empty line, which
    // would pair every later picture with the time of the one before.
    QList<QByteArray> lines;
    for (const QByteArray& line : times.split('\n')) {
        const QByteArray time = line.trimmed().split(',').value(0);
        if (!time.isEmpty())
            lines << time;
    }
    const qsizetype frameBytes = qsizetype(width) * rows;
    std::vector<Picture> found;
    for (qsizetype index = 0; index < lines.size() && (index + 1) * frameBytes <= gray.size(); ++index) {
        const auto* frame = reinterpret_cast<const unsigned char*>(gray.constData() + index * frameBytes);
        const auto read = [&](int line) {
            std::int64_t number = 0;
            for (int bit = 0; bit < 16; ++bit) {
                const int x = int((40.0 * bit + 18) * width / 640);
                if (frame[line * width + x] > 128)
                    number |= std::int64_t(1) << bit;
            }
            return number;
        };
        found.push_back({ lines[index].toDouble(), read(y), read(countY) });
    }
    return decoded.emplace(key, std::move(found)).first->second;
}

// The number a recording log gives after `label` ("Pictures dropped: 3"); 0 where it has no such line, as a log
// leaves out the counts of what did not happen.
inline int loggedCount(const QString& log, const QString& label)
{
    const qsizetype at = log.indexOf(QLatin1Char('\n') + label + QStringLiteral(": "));
    if (at < 0)
        return 0;
    const qsizetype from = at + 1 + label.size() + 2;
    qsizetype to = from;
    while (to < log.size() && log[to].isDigit())
        ++to;
    return log.mid(from, to - from).toInt();
}

// How many numbers between the first and the last of `numbers` (in the order a camera sent them, repeats and all)
// are not among them: the pictures of a camera's run that are not in the file.
inline std::int64_t missingNumbers(std::vector<std::int64_t> numbers)
{
    if (numbers.empty())
        return 0;
    std::sort(numbers.begin(), numbers.end());
    const auto kept = std::unique(numbers.begin(), numbers.end()) - numbers.begin();
    return numbers.back() - numbers.front() + 1 - kept;
}

// How many pictures of its first video stream each file decodes, each read on its own, by two ffmpeg side by side
// for them all (a program started for each costs more than its decoding); none when they could not read every file.
inline std::optional<std::vector<int>> decodedPictureCounts(const QStringList& files, const QString& scratch)
{
    const qsizetype halves[] = { 0, files.size() / 2, files.size() };
    std::vector<std::pair<QString, QStringList>> commands;
    QStringList outputs;
    for (int half = 0; half < 2; ++half) {
        QStringList arguments = { "-v", "error", "-nostdin", "-y" };
        for (qsizetype index = halves[half]; index < halves[half + 1]; ++index)
            arguments << "-threads" << "1" << "-i" << files[index];
        for (qsizetype index = halves[half]; index < halves[half + 1]; ++index) {
            outputs << QDir(scratch).filePath(QStringLiteral("decoded-%1.framecrc").arg(index));
            QFile::remove(outputs.back());
            arguments << "-map" << QStringLiteral("%1:v:0").arg(index - halves[half]) << "-fps_mode" << "passthrough"
                      << "-f" << "framecrc" << outputs.back();
        }
        if (halves[half + 1] > halves[half])
            commands.push_back({ QStringLiteral("ffmpeg"), arguments });
    }
    for (const Finished& run : runSideBySide(commands, 300000)) {
        if (!run.succeeded)
            return std::nullopt;
    }
    std::vector<int> counts;
    for (const QString& output : outputs) {
        QFile text(output);
        if (!text.open(QIODevice::ReadOnly))
            return std::nullopt;
        int frames = 0;
        for (const QByteArray& line : text.readAll().split('\n'))
            frames += !line.isEmpty() && !line.startsWith('#');
        counts.push_back(frames);
    }
    return counts;
}

// The times (seconds, file time) of the clicks in the first sound stream: samples above the tone's level, at least
// half a second apart.
inline std::vector<double> clickTimes(const QString& file, double soundStart)
{
    const QByteArray pcm = run(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f", "s16le", "-" });
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    std::vector<double> clicks;
    qsizetype last = -48000;
    for (qsizetype index = 0; index < count; ++index) {
        if (std::abs(int(samples[index])) > 16000 && index - last > 24000) {
            clicks.push_back(soundStart + double(index) / 48000);
            last = index;
        }
    }
    return clicks;
}

inline double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One part of a live playlist.
struct LivePart {
    double duration = 0;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    QByteArray bytes;
};

// A companion app's player of one live angle, on a thread of its own: the full playlist first, then blocking
// reloads for the next part with delta playlists, and every part the playlists list, by its byte range.
class LiveClient {
public:
    LiveClient(quint16 port, QString secret, QByteArray path)
        : m_port(port)
        , m_secret(std::move(secret))
        , m_path(std::move(path))
    {
        m_thread = std::thread([this] { play(); });
    }
    ~LiveClient()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    void stop() { m_stop.store(true); }
    // The player is done: the playlist ended, the feed went away or it was stopped.
    bool ended() const { return m_ended.load(); }
    // A playlist closed with the end tag.
    bool sawEndList() const { return m_endList.load(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::map<std::int64_t, LivePart> parts() const
    {
        std::lock_guard lock(m_mutex);
        return m_parts;
    }
    // Every part the playlists listed, with its duration: fetched or not (the feed's end may take the last away
    // before it is asked for).
    std::map<std::int64_t, double> listed() const
    {
        std::lock_guard lock(m_mutex);
        return m_listed;
    }
    // When each part was first listed, in seconds of the steady clock.
    std::map<std::int64_t, double> listedAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_listedAt;
    }
    QByteArray initialization() const
    {
        std::lock_guard lock(m_mutex);
        return m_init;
    }
    QStringList problems() const
    {
        std::lock_guard lock(m_mutex);
        return m_problems;
    }
    // How the parts came: a part first listed out of its place (one skipped, or one behind one listed before), and a
    // blocking reload answered with no part the player did not have while the stream had not ended.
    QStringList listingFaults() const
    {
        std::lock_guard lock(m_mutex);
        return m_listingFaults;
    }
    // The parts first listed by blocking reloads: those that reached the player as the feed made them.
    int partsByBlockingReloads() const { return m_byBlocking.load(); }
    int deltaPlaylists() const { return m_deltas.load(); }

private:
    webserversupport::Reply get(const QByteArray& target, const QByteArray& fields = {}) const
    {
        const QByteArray request = "GET " + m_path + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: "
            + m_secret.toUtf8() + "\r\n" + fields + "\r\n";
        return webserversupport::RawClient(m_port, request).reply(40000);
    }
    std::size_t listedCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_listedAt.size();
    }
    void problem(const QString& text)
    {
        std::lock_guard lock(m_mutex);
        m_problems << text;
    }

    // Reads a playlist's parts into the list; the last sequence number it names.
    std::int64_t readPlaylist(const QByteArray& text)
    {
        std::int64_t sequence = 0;
        std::int64_t index = 0;
        std::int64_t last = 0;
        LivePart part;
        for (const QByteArray& raw : text.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line == "#EXT-X-ENDLIST")
                m_endList.store(true);
            else if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:"))
                sequence = line.mid(22).toLongLong();
            else if (line.startsWith("#EXT-X-SKIP:SKIPPED-SEGMENTS=")) {
                index = line.mid(29).toLongLong();
                m_deltas.fetch_add(1);
            } else if (line.startsWith("#EXT-X-MAP:")) {
                const auto at = line.indexOf("BYTERANGE=\"");
                if (at >= 0 && m_initLength == 0)
                    m_initLength = line.mid(at + 11).split('@').value(0).toLongLong();
            } else if (line.startsWith("#EXTINF:"))
                part.duration = line.mid(8).split(',').value(0).toDouble();
            else if (line.startsWith("#EXT-X-BYTERANGE:")) {
                const QList<QByteArray> range = line.mid(17).split('@');
                part.length = range.value(0).toLongLong();
                part.offset = range.value(1).toLongLong();
            } else if (line.startsWith("movie-")) {
                last = sequence + index++;
                std::lock_guard lock(m_mutex);
                m_listed[last] = part.duration;
                if (m_listedAt.emplace(last, steadySeconds()).second) {
                    if (m_highest != 0 && last != m_highest + 1)
                        m_listingFaults
                            << QStringLiteral("part %1 first listed after part %2").arg(last).arg(m_highest);
                    m_highest = std::max(m_highest, last);
                }
                if (!m_parts.count(last))
                    m_wanted.emplace(last, part);
            }
        }
        return last;
    }
    void fetchWanted()
    {
        std::map<std::int64_t, LivePart> wanted;
        {
            std::lock_guard lock(m_mutex);
            wanted.swap(m_wanted);
        }
        for (auto& [number, part] : wanted) {
            const auto reply = get(QByteArray("movie-") + QByteArray::number(number) + ".mp4",
                "Range: bytes=" + QByteArray::number(part.offset) + '-'
                    + QByteArray::number(part.offset + part.length - 1) + "\r\n");
            if (reply.status != 206 || reply.body.size() != part.length) {
                problem(QStringLiteral("part %1: status %2, %3 of %4 bytes")
                            .arg(number)
                            .arg(reply.status)
                            .arg(reply.body.size())
                            .arg(part.length));
                continue;
            }
            part.bytes = reply.body;
            std::lock_guard lock(m_mutex);
            m_parts.emplace(number, part);
        }
    }
    void play()
    {
        playToTheEnd();
        m_ended.store(true);
    }
    void playToTheEnd()
    {
        // The angle's feed starts with the recording's first part: until then its playlist is not there.
        std::int64_t last = 0;
        while (!m_stop.load()) {
            const auto reply = get("index.m3u8");
            if (reply.status == 200) {
                last = readPlaylist(reply.body);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (m_initLength > 0) {
            const auto init = get("init.mp4", "Range: bytes=0-" + QByteArray::number(m_initLength - 1) + "\r\n");
            std::lock_guard lock(m_mutex);
            m_init = init.body;
        }
        fetchWanted();
        while (!m_stop.load() && !m_endList.load()) {
            const std::int64_t asked = last + 1;
            const auto reply = get("index.m3u8?_HLS_msn=" + QByteArray::number(asked) + "&_HLS_skip=YES");
            if (reply.status != 200)
                break; // the feed went away
            const std::size_t before = listedCount();
            last = std::max(last, readPlaylist(reply.body));
            const auto brought = int(listedCount() - before);
            m_byBlocking.fetch_add(brought);
            if ((brought == 0 || last < asked) && !m_endList.load()) {
                std::lock_guard lock(m_mutex);
                m_listingFaults
                    << QStringLiteral("the reload for part %1 was answered with parts up to %2").arg(asked).arg(last);
            }
            fetchWanted();
        }
    }

    const quint16 m_port;
    const QString m_secret;
    const QByteArray m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_ended { false };
    std::atomic<bool> m_endList { false };
    std::atomic<int> m_byBlocking { 0 };
    std::atomic<int> m_deltas { 0 };
    std::int64_t m_initLength = 0;
    mutable std::mutex m_mutex;
    std::map<std::int64_t, LivePart> m_parts;
    std::map<std::int64_t, LivePart> m_wanted;
    std::map<std::int64_t, double> m_listed;
    std::map<std::int64_t, double> m_listedAt;
    QByteArray m_init;
    QStringList m_problems;
    QStringList m_listingFaults;
    std::int64_t m_highest = 0;
    std::thread m_thread;
};

} // namespace matchday
