/*
 * Turns a recording's machine details, settings and events into log text and passes it to the one
 * stream the log owns. `create` returns null when that stream cannot be opened, so an instance it
 * returns has one and the write methods use it unchecked. `writeHeader` joins its lines into one
 * write; `writeLine` adds what happens later. The text helpers are static and keep no state.
 */
#include "capture/RecordingLog.h"

#include "media/FourCharCode.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <charconv>
#include <chrono>

RecordingLog::RecordingLog(std::unique_ptr<FileHandlerOutputStream> stream)
    : m_stream(std::move(stream))
{
}

QString RecordingLog::pathFor(const QString& recordingPath)
{
    const QFileInfo file(recordingPath);
    // The first absolutePath gives the file's folder, the second the folder above:
    // "/videos/take/a.mp4" is logged in "/videos/a.mp4.log". The extension stays, so "a.mp4" and
    // "a.mov" do not share a log.
    return QFileInfo(file.absolutePath()).absolutePath() + QLatin1Char('/') + file.fileName() + QStringLiteral(".log");
}

std::unique_ptr<RecordingLog> RecordingLog::create(const QString& recordingPath)
{
    auto stream = FileHandlerOutputStream::create(pathFor(recordingPath));
    if (!stream)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<RecordingLog>(new RecordingLog(std::move(stream)));
}

QString RecordingLog::timestamp()
{
    // Qt's patterns stop at milliseconds: the four digits of the fraction come from the microseconds.
    const auto micros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    // Date and fraction come from one reading of the clock, so they cannot belong to different
    // seconds. 1234567 microseconds leave 234567 within the second, written "2345"; 45000 give
    // 450, padded to "0450".
    return time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss."))
        + QStringLiteral("%1").arg(int(micros % 1000000 / 100), 4, 10, QLatin1Char('0'));
}

QString RecordingLog::rateText(double rate)
{
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale. It adds no terminating null, so the length comes from `result.ptr`.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), rate);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // "25" becomes "25.0", while "29.97" and "1e+30" stay. The test for "n" leaves "nan" and "inf"
    // alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

QString entriesText(const QStringList& entries)
{
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString RecordingLog::settingsText(const VideoWriterSettings& settings)
{
    QStringList entries { QStringLiteral("codec: ") + settings.codec, QStringLiteral("width: %1").arg(settings.width),
        QStringLiteral("height: %1").arg(settings.height) };
    // An optional setting without a value gets no entry, rather than a made-up default.
    if (settings.profileLevel)
        entries << QStringLiteral("profileLevel: ") + *settings.profileLevel;
    if (settings.averageBitRate)
        entries << QStringLiteral("averageBitRate: %1").arg(*settings.averageBitRate);
    if (settings.maxKeyFrameInterval)
        entries << QStringLiteral("maxKeyFrameInterval: %1").arg(*settings.maxKeyFrameInterval);
    // Tests whether a value is present, not what it is: a set false is still logged.
    if (settings.allowFrameReordering)
        entries << QStringLiteral("allowFrameReordering: ")
                + (*settings.allowFrameReordering ? QStringLiteral("true") : QStringLiteral("false"));
    return entriesText(entries);
}

QString RecordingLog::settingsText(const AudioWriterSettings& settings)
{
    QStringList entries;
    if (settings.formatID)
        entries << QStringLiteral("formatID: ") + fourCharCodeString(*settings.formatID);
    entries << QStringLiteral("sampleRate: ") + QString::number(settings.sampleRate)
            << QStringLiteral("channels: %1").arg(settings.channels);
    if (settings.bitRate)
        entries << QStringLiteral("bitRate: %1").arg(*settings.bitRate);
    if (settings.bitRatePerChannel)
        entries << QStringLiteral("bitRatePerChannel: %1").arg(*settings.bitRatePerChannel);
    return entriesText(entries);
}

void RecordingLog::writeLine(const QString& text, bool dated)
{
    // Text and newline go in one call, which leaves no gap between them for another thread's line.
    m_stream->write((dated ? timestamp() + QStringLiteral(": ") : QString()) + text + QLatin1Char('\n'));
}

void RecordingLog::writeHeader(const VideoWriterSettings& video, std::optional<double> expectedFrameRate,
    const std::optional<AudioWriterSettings>& audio)
{
    QStringList lines { QStringLiteral("Quorlane ") + appVersionString(), QStringLiteral("Linux: ") + osVersionString(),
        QStringLiteral("Hardware: ") + hardwareModel() };
    if (const auto architecture = cpuArchitecture())
        lines << QStringLiteral("Architecture: ") + *architecture;
    lines << QStringLiteral("CPU Cores: ") + processorCountDescription()
          << QStringLiteral("Free system disk space: ") + freeDiskSpaceDescription() << QString()
          << QStringLiteral("Video output settings: ") << settingsText(video);
    if (expectedFrameRate)
        lines << QStringLiteral("Expected frame rate: ") + rateText(*expectedFrameRate);
    if (audio)
        lines << QStringLiteral("Audio output settings: ") << settingsText(*audio);
    lines << QString() << QStringLiteral("VideoWriter initiated at ") + timestamp() << QString();
    // The empty last entry and the added newline leave one blank line between the header and the
    // first event.
    m_stream->write(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
