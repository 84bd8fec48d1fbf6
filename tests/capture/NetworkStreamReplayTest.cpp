/*
 * The callback opens the bytes as an MPEG transport stream, opens decoders for the first video
 * stream and, if there is one, the first audio stream, then reads packets until the reader reports
 * failure. Its result tells whether at least one picture was decoded.
 */
#include "media/NetworkStreamReader.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The network stream fuzzer's seeds and reproducers, through the reader as the fuzzer drives it: a seed opens and
// gives pictures.
TEST(NetworkStreamReplayTest, fuzzInputsReadWithoutFaults)
{
    replayFuzzInputs("network-stream", [](const QByteArray& bytes) {
        auto opened = NetworkStreamReader::openBytes(bytes, "mpegts");
        if (!opened)
            return false;
        NetworkStreamReader& reader = *opened.value();
        const auto& audio = reader.audioStreams();
        // A true result here means failure, the reverse of `opened` above; an input without sound
        // passes nullopt for its audio index.
        if (reader.openDecoders(reader.videoStreams().front().index,
                audio.empty() ? std::nullopt : std::optional<int>(audio.front().index)))
            return false;
        int pictures = 0;
        for (auto kind = reader.readPacket(); kind != NetworkStreamReader::PacketKind::failed;
             kind = reader.readPacket()) {
            if (kind == NetworkStreamReader::PacketKind::video)
                pictures += reader.decodeVideo([](std::int64_t) { return true; }).kind
                    == NetworkStreamReader::Picture::Kind::picture;
            else if (kind == NetworkStreamReader::PacketKind::audio)
                (void)reader.decodeAudio();
        }
        return pictures > 0;
    });
}
