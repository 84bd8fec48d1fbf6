#include "media/RecordingContainer.h"

const RecordingContainer& RecordingContainer::standard()
{
    static const RecordingContainer container {
        QStringLiteral("mov"),
        ExportSession::FileType::QuickTimeMovie,
        MediaTime(5 * 6000, 6000),
        // The header waits for the first fragment, so that it carries the tags set after the muxer opened; each
        // fragment goes to disk whole as it is cut, not with the next one.
        { { "movflags", "+empty_moov+delay_moov" }, { "flush_packets", "1" } },
        QStringLiteral("mp4"),
        ExportSession::FileType::Mpeg4,
    };
    return container;
}

QString RecordingContainer::fileName(const QString& base) const
{
    return base + QLatin1Char('.') + suffix;
}

QString RecordingContainer::segmentFileName(const QString& base) const
{
    return base + QLatin1Char('.') + segmentSuffix;
}
