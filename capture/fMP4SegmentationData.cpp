/*
 * Stores a live stream as one file per part and writes the HLS media playlist over the newest of
 * them. appendSegment() gives a part its place in the stream's bytes, writes its file, lists it,
 * tells the delegate and then lets trimParts() drop what is too old; playlist() turns that list
 * into text. One mutex guards the changing state and is held neither during file work nor during
 * calls to the delegate. end() closes the playlist but keeps the parts, finish() removes them.
 */
#include "capture/fMP4SegmentationData.h"

#include "media/RecordingContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString partsFolderName = QStringLiteral("segmentationData");

// To 1/100000, ties to even.
double round5(double value)
{
    // 0.966666 becomes 96666.6, then 96667, and comes back as 0.96667.
    return std::nearbyint(value * 100000) / 100000;
}

QString partFileName(std::int64_t start)
{
    return RecordingContainer::standard().segmentFileName(QString::number(start));
}

} // namespace

const MediaTime& liveSegmentDuration()
{
    static const MediaTime duration(6000, 6000);
    return duration;
}

QString fMP4SegmentationData::partPath(std::int64_t start) const
{
    return QDir(m_url).filePath(partFileName(start));
}

// The byte count starts behind the initialization segment: if that has 800 bytes, the first part
// starts at byte 800 and its file is named after 800.
fMP4SegmentationData::fMP4SegmentationData(QByteArray initData, QString url)
    : m_initData(std::move(initData))
    , m_initCount(m_initData.size())
    , m_url(std::move(url))
    , m_currentDataCount(m_initCount)
{
}

QString fMP4SegmentationData::folderFor(const QString& recordingPath)
{
    // "/p/videos/cam.1.mp4" gives "/p/segmentationData/cam.1": two steps up to the package, and
    // only the last suffix is cut from the name.
    const QFileInfo recording(recordingPath);
    const QString package = QFileInfo(recording.absolutePath()).absolutePath();
    return QDir(package).filePath(partsFolderName + QLatin1Char('/') + recording.completeBaseName());
}

std::shared_ptr<fMP4SegmentationData> fMP4SegmentationData::initWithURL(
    const QByteArray& initData, const QString& recordingPath)
{
    if (initData.isEmpty())
        return nullptr;
    const QString folder = folderFor(recordingPath);
    // An existing folder is fine too, so a new feed of the same recording can use it again.
    if (!QDir().mkpath(folder))
        return nullptr;
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<fMP4SegmentationData>(new fMP4SegmentationData(initData, folder));
}

QString fMP4SegmentationData::playlistNumber(double value)
{
    char text[64];
    // Without a precision, to_chars gives the shortest digits that read back the same, and a point
    // whatever the locale. A value too long for the buffer falls back to QString::number.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    QString result = error == std::errc() ? QString::fromLatin1(text, int(end - text)) : QString::number(value);
    if (!result.contains(QLatin1Char('.')))
        result += QStringLiteral(".0");
    return result;
}

double fMP4SegmentationData::holdBack()
{
    // Three parts of 1 s, so 3.0; HLS asks for at least three target durations here.
    static const double value = round5(3 * liveSegmentDuration().seconds());
    return value;
}

double fMP4SegmentationData::canSkipUntil()
{
    // Ten parts of 1 s, so 10.0, in step with the number of parts that a delta playlist still
    // lists. HLS asks for at least six target durations.
    static const double value = round5(skipParts * liveSegmentDuration().seconds());
    return value;
}

void fMP4SegmentationData::setDelegate(std::weak_ptr<fMP4SegmentationDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<fMP4SegmentationDelegate> fMP4SegmentationData::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

bool fMP4SegmentationData::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool fMP4SegmentationData::ended() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

std::int64_t fMP4SegmentationData::totalMediaSequenceCount() const
{
    std::lock_guard lock(m_mutex);
    return m_totalMediaSequenceCount;
}

std::int64_t fMP4SegmentationData::currentDataCount() const
{
    std::lock_guard lock(m_mutex);
    return m_currentDataCount;
}

std::vector<fMP4SegmentationPart> fMP4SegmentationData::parts() const
{
    std::lock_guard lock(m_mutex);
    return m_parts;
}

std::vector<std::int64_t> fMP4SegmentationData::discontinued() const
{
    std::lock_guard lock(m_mutex);
    return m_discontinued;
}

void fMP4SegmentationData::markDiscontinuity()
{
    std::lock_guard lock(m_mutex);
    // This is the byte at which the next part will start, and playlist() finds the part by it. Two
    // marks with no part between them are equal and give one tag.
    m_discontinued.push_back(m_currentDataCount);
}

void fMP4SegmentationData::appendSegment(const QByteArray& data, double duration)
{
    std::int64_t start = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished || m_ended)
            return;
        // The byte range is taken under the lock, but the file is written without it, so readers
        // never wait for the disk.
        start = m_currentDataCount;
        m_currentDataCount += data.size();
    }
    // Listed (and counted, which answers playlist requests at once) only once its file is whole: a player that
    // read the playlist while the part was being written would get a short part.
    QFile file(partPath(start));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
    file.close();
    if (!written)
        return;
    std::int64_t total = 0;
    {
        std::lock_guard lock(m_mutex);
        // finish() may have come during the write; the part must not get back into the emptied
        // list.
        if (m_finished)
            return;
        m_parts.push_back({ round5(duration), start, data.size(), false });
        total = ++m_totalMediaSequenceCount;
    }
    if (const auto target = delegate())
        target->segmentAdded(total);
    trimParts();
}

void fMP4SegmentationData::trimParts()
{
    std::vector<std::int64_t> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_parts.size() <= std::size_t(maximumParts))
            return;
        // With 301 parts the cut lies behind the first one, so only the oldest goes.
        const auto cut = m_parts.begin() + std::ptrdiff_t(m_parts.size() - maximumParts);
        for (auto part = m_parts.begin(); part != cut; ++part) {
            dropped.push_back(part->start);
            // A mark goes with its part, otherwise the marks would pile up over a long stream.
            std::erase(m_discontinued, part->start);
        }
        m_parts.erase(m_parts.begin(), cut);
    }
    // The files go after the parts have left the list, so a new playlist no longer names them.
    QDir folder(m_url);
    for (const std::int64_t start : dropped)
        folder.remove(partFileName(start));
}

QString fMP4SegmentationData::playlist(bool skip) const
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return {};
    const QString end = QStringLiteral("\r\n");
    const auto count = std::int64_t(m_parts.size());
    // Parts count from 1. After 305 parts with 300 kept, the list starts at 6 and its last entry
    // is movie-305, the same number segmentAdded() reported.
    const std::int64_t sequence = m_totalMediaSequenceCount - count + 1;
    QString text;
    text += QStringLiteral("#EXTM3U") + end;
    text += QStringLiteral("#EXT-X-TARGETDURATION:") + QString::number(std::int64_t(liveSegmentDuration().seconds()))
        + end;
    text += QStringLiteral("#EXT-X-VERSION:9") + end;
    text += QStringLiteral("#EXT-X-SERVER-CONTROL:CAN-BLOCK-RELOAD=YES,HOLD-BACK=") + playlistNumber(holdBack())
        + QStringLiteral(",CAN-SKIP-UNTIL=") + playlistNumber(canSkipUntil()) + end;
    text += QStringLiteral("#EXT-X-MEDIA-SEQUENCE:") + QString::number(sequence) + end;
    const RecordingContainer& container = RecordingContainer::standard();
    text += QStringLiteral("#EXT-X-MAP:URI=\"") + container.segmentFileName(QStringLiteral("init"))
        + QStringLiteral("\",BYTERANGE=\"") + QString::number(m_initCount) + QStringLiteral("@0\"") + end;
    // With 300 parts listed, a delta playlist skips 290 and writes the last 10. With 10 or fewer
    // nothing is skipped, and the playlist comes out in full without the skip tag.
    const std::int64_t skipped = std::max<std::int64_t>(0, count - skipParts);
    const std::int64_t first = skip ? skipped : 0;
    if (skip && skipped > 0)
        text += QStringLiteral("#EXT-X-SKIP:SKIPPED-SEGMENTS=") + QString::number(skipped) + end;
    for (std::int64_t index = first; index < count; ++index) {
        const fMP4SegmentationPart& part = m_parts[std::size_t(index)];
        if (std::find(m_discontinued.begin(), m_discontinued.end(), part.start) != m_discontinued.end())
            text += QStringLiteral("#EXT-X-DISCONTINUITY") + end;
        text += QStringLiteral("#EXTINF:") + playlistNumber(round5(part.duration)) + QLatin1Char(',') + end;
        // Length, then offset in the whole stream: a first part of 5000 bytes behind an
        // initialization segment of 800 reads 5000@800.
        text += QStringLiteral("#EXT-X-BYTERANGE:") + QString::number(part.count) + QLatin1Char('@')
            + QString::number(part.start) + end;
        text += container.segmentFileName(QStringLiteral("movie-") + QString::number(sequence + index)) + end;
    }
    // The end tag tells a player to stop asking for further parts.
    if (m_ended)
        text += QStringLiteral("#EXT-X-ENDLIST") + end;
    return text;
}

void fMP4SegmentationData::end()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_finished)
            return;
        m_ended = true;
    }
    if (const auto target = delegate())
        target->streamEnded();
}

void fMP4SegmentationData::finish()
{
    // The delegate hears of it first, while the parts and their files are still there.
    if (const auto target = delegate())
        target->unregister();
    {
        std::lock_guard lock(m_mutex);
        // From here on playlist() is empty and appendSegment() takes nothing more.
        m_finished = true;
        m_parts.clear();
    }
    QDir(m_url).removeRecursively();
}
