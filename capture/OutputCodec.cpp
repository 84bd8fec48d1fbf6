/*
 * Keeps one process-wide list of codecs, built on the first call, and finds entries in it by
 * display name.
 */
#include "capture/OutputCodec.h"

std::vector<std::shared_ptr<const OutputCodec>> OutputCodecs::all()
{
    static const std::vector<std::shared_ptr<const OutputCodec>> codecs {
        std::make_shared<const OutputCodec>(QStringLiteral("H.264/AVC"), QString::fromLatin1(OutputCodec::codecTypeH264)),
        std::make_shared<const OutputCodec>(QStringLiteral("H.265/HEVC"), QString::fromLatin1(OutputCodec::codecTypeHEVC)),
    };
    return codecs;
}

std::shared_ptr<const OutputCodec> OutputCodecs::find(const QString& name)
{
    for (const auto& codec : all()) {
        // The match is exact and case-sensitive: "h.264/avc" finds nothing and gives null.
        if (codec->name == name)
            return codec;
    }
    return nullptr;
}
