#include "media/NetworkStreamReader.h"

#include <cstddef>
#include <cstdint>

// Bytes from a network camera, read as an MPEG transport stream: opened and its streams listed, the first video
// and audio streams decoded packet by packet into pictures and sound blocks as a capture reads them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto opened = NetworkStreamReader::openBytes(std::move(bytes), "mpegts");
    if (!opened)
        return 0;
    NetworkStreamReader& reader = *opened.value();
    const auto& audio = reader.audioStreams();
    if (reader.openDecoders(reader.videoStreams().front().index,
            audio.empty() ? std::nullopt : std::optional<int>(audio.front().index)))
        return 0;
    for (;;) {
        const auto kind = reader.readPacket();
        if (kind == NetworkStreamReader::PacketKind::failed)
            break;
        if (kind == NetworkStreamReader::PacketKind::video)
            (void)reader.decodeVideo([](std::int64_t) { return true; });
        else if (kind == NetworkStreamReader::PacketKind::audio)
            (void)reader.decodeAudio();
    }
    return 0;
}
