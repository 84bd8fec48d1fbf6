#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One audio codec of the custom export settings; `setting` is the codec's four-character format identifier.
// The two low-delay variants cannot be encoded here: their entries stay, so stored titles still find them, and an
// export that asks for them writes AAC-LC (the writer says so in the log).
class AudioExportCodec {
public:
    AudioExportCodec(QString name, std::uint32_t setting)
        : name(std::move(name))
        , setting(setting)
    {
    }

    const QString name;
    const std::uint32_t setting;
};

// The fixed list of audio export codecs, as the export pane offers them.
class AudioExportCodecs {
public:
    AudioExportCodecs() = delete;

    static constexpr std::uint32_t formatMPEG4AAC = 0x61616320; // 'aac '
    static constexpr std::uint32_t formatMPEG4AAC_LD = 0x6161636c; // 'aacl'
    static constexpr std::uint32_t formatMPEG4AAC_ELD = 0x61616365; // 'aace'

    // True for the low-delay variants, which the export writes as AAC-LC.
    static bool writtenAsAacLc(std::uint32_t setting) { return setting != formatMPEG4AAC; }

    // A new list of the shared entries, in menu order.
    static std::vector<std::shared_ptr<const AudioExportCodec>> all();
    // The first codec named `name` exactly; null when none is.
    static std::shared_ptr<const AudioExportCodec> find(const QString& name);
};
