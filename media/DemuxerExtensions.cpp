/*
 * Gathers the file name extensions of the demuxers that libavformat iterates over, once on the
 * first call, and hands back the same list from then on.
 */
#include "media/DemuxerExtensions.h"

extern "C" {
#include <libavformat/avformat.h>
}

QStringList demuxerExtensions()
{
    static const QStringList extensions = [] {
        QStringList found;
        void* iterator = nullptr;
        const auto add = [&found](const char* list) {
            for (const QString& extension : QString::fromLatin1(list).split(QLatin1Char(','))) {
                // A list such as "MOV, mp4" gives "mov" and "mp4"; an empty piece, as after a
                // trailing comma, is dropped.
                const QString cleaned = extension.trimmed().toLower();
                if (!cleaned.isEmpty())
                    found.append(cleaned);
            }
        };
        // Demuxers that find their files by probing list no extensions; these are the ones of video files.
        const struct {
            const char* demuxer;
            const char* extensions;
        } probed[] = { { "mpegts", "ts,mts,m2ts,m2t" }, { "asf", "asf,wmv" }, { "mpeg", "mpg,mpeg,vob" } };
        while (const AVInputFormat* format = av_demuxer_iterate(&iterator)) {
            if (format->extensions)
                add(format->extensions);
            for (const auto& entry : probed) {
                if (qstrcmp(format->name, entry.demuxer) == 0)
                    add(entry.extensions);
            }
        }
        // Several demuxers may name one extension, and an entry of the table may repeat what the
        // demuxer lists itself.
        found.removeDuplicates();
        found.sort();
        return found;
    }();
    return extensions;
}
