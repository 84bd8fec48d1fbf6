/*
 * Keeps one fixed list of codecs, built on the first call, which find searches by name.
 */
#include "export/AudioExportCodec.h"

std::vector<std::shared_ptr<const AudioExportCodec>> AudioExportCodecs::all()
{
    static const std::vector<std::shared_ptr<const AudioExportCodec>> codecs {
        std::make_shared<const AudioExportCodec>(QStringLiteral("AAC"), formatMPEG4AAC),
        std::make_shared<const AudioExportCodec>(QStringLiteral("AAC Low Delay"), formatMPEG4AAC_LD),
        std::make_shared<const AudioExportCodec>(QStringLiteral("AAC Enhanced Low Delay"), formatMPEG4AAC_ELD),
    };
    return codecs;
}

std::shared_ptr<const AudioExportCodec> AudioExportCodecs::find(const QString& name)
{
    // The loop keeps the returned copy of the list alive, and the result shares ownership of its
    // entry.
    for (const auto& codec : all())
        if (codec->name == name)
            return codec;
    return nullptr;
}
