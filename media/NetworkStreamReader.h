#pragma once

#include "media/MediaTime.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;

// One video stream of a network source as its container announces it.
struct NetworkVideoStream {
    int index = 0; // FFmpeg stream number
    int width = 0;
    int height = 0;
    std::uint32_t codec = 0; // AVCodecID
};

struct NetworkAudioStream {
    int index = 0;
    int channels = 0;
    std::uint32_t codec = 0;
};

enum class NetworkStreamFailure {
    unableToOpen, // the address could not be opened (or the open was interrupted)
    noStreamInfo, // the streams could not be read
    noVideoStream, // no video stream, or one past the bounds below
    errorOpeningCodec, // the video decoder could not be opened
};

// A live source read with libavformat (any address FFmpeg opens: RTSP over TCP, RTMP, SRT, HTTP, UDP), decoded
// with libavcodec: pictures become ARGB32 images, sound 1,024-frame blocks of interleaved 16-bit samples at
// 44,100 Hz with the input's channels. What the peer announces is bounded: a stream list over
// `maximumStreamCount` or a picture side over `maximumPictureSide` is refused, and larger pictures that turn up
// later are not decoded. Every call but `interrupt`'s polling runs on the caller's one thread. FFmpeg's own log
// lines name no address once a reader was opened: an address may hold a password.
class NetworkStreamReader {
public:
    static constexpr int maximumStreamCount = 64;
    static constexpr int maximumPictureSide = 8192;
    static constexpr int soundBlockFrames = 1024;
    static constexpr int soundSampleRate = 44100;
    // How long a blocked read or write of the source may wait, microseconds.
    static constexpr const char* socketTimeout = "10000000";

    // The time `decodeVideo`'s `keep` sees for a picture that has none (FFmpeg's AV_NOPTS_VALUE).
    static constexpr std::int64_t noTime = std::numeric_limits<std::int64_t>::min();

    // Polled by FFmpeg during every blocking operation, on the reading thread: true ends the operation.
    using Interrupt = std::function<bool()>;

    // What a network address opens in turn (an HLS playlist's parts, RTSP's transports) is held to network
    // protocols. Network cameras refuse other addresses before they get here (`isNetworkAddress`).
    static Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> open(
        const QString& url, Interrupt interrupt);
    // Whether FFmpeg reads `url` over the network: RTSP, or a protocol FFmpeg has for it that is a network one.
    // Local files, pipes and the meta-protocols that read other addresses ("concat:", "subfile:", "cache:", ...)
    // are no camera.
    static bool isNetworkAddress(const QString& url);
    // An "rtsp://" or "rtsps://" address: read by FFmpeg's RTSP demuxer over TCP.
    static bool isRtspAddress(const QString& url);
    // FFmpeg's name of a codec identifier ("h264", "aac"); none when FFmpeg does not know it.
    static std::optional<QString> codecName(std::uint32_t codec);
    // The same over bytes held in memory, read as the container `formatName` ("mpegts"): the fuzz target's way in.
    static Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> openBytes(
        QByteArray bytes, const char* formatName);
    ~NetworkStreamReader();
    NetworkStreamReader(const NetworkStreamReader&) = delete;
    NetworkStreamReader& operator=(const NetworkStreamReader&) = delete;

    const std::vector<NetworkVideoStream>& videoStreams() const { return m_videoStreams; }
    const std::vector<NetworkAudioStream>& audioStreams() const { return m_audioStreams; }

    // The rate the stream announces: its average, else its real base rate; NaN when both are 0/0.
    double detectedFrameRate(int videoIndex) const;

    // Opens the decoders of the chosen streams (FFmpeg stream numbers). An audio decoder that cannot be opened
    // only leaves the sound out.
    std::optional<NetworkStreamFailure> openDecoders(int videoIndex, std::optional<int> audioIndex);
    // The video decoder's threads for a stream of that size and rate (NaN or 0 when unknown) on `cores` cores.
    static int decoderThreads(int width, int height, double rate, int cores);
    // The open video decoder's threads; 0 without one.
    int videoDecoderThreads() const;
    bool hasAudioDecoder() const;

    enum class PacketKind { video, audio, other, failed };
    // Reads the next packet: `failed` when the stream ended, broke or was interrupted.
    PacketKind readPacket();
    // Whether the video packet just read starts a picture that needs no earlier one (a key frame): where a reader
    // that fell behind may start decoding again after leaving packets undecoded.
    bool videoPacketIsKey() const;
    // Lets go of the pictures the video decoder still holds (its threads keep a few back): a reader that fell
    // behind starts again with the next key frame, not with the late pictures it sent before. Returns how many
    // packets it took that never came out as pictures: pictures lost, to be counted as such.
    int discardDecodingVideo();
    // While above zero, every reader takes this long over each video packet it decodes: a machine too busy to
    // decode a camera's pictures as fast as they come.
    static void setVideoDecodingTimeForTesting(std::chrono::milliseconds perPacket);

    struct Picture {
        enum class Kind {
            refused, // the decoder did not take the packet
            none, // taken, but no picture came out (yet), or it could not be converted
            dropped, // `keep` turned it down
            picture,
        } kind
            = Kind::refused;
        QImage image;
        // The picture's time on the stream's clock (`keep`'s, in seconds): invalid when it has none.
        MediaTime time;
        // The decoder's own picture, shared with it (no copy).
        std::shared_ptr<const AVFrame> decoded;
    };
    // Decodes the video packet just read; `keep` sees the picture's time (its PTS, else its packet's DTS, in the
    // stream's time base; `noTime` without one) before it is converted. The 32-bit image is made at most `bounds` (its aspect kept), the
    // decoded size where that is smaller or `bounds` is empty: only a preview needs it, the decoded picture is
    // what a recording encodes.
    Picture decodeVideo(const std::function<bool(std::int64_t pts)>& keep, QSize bounds = {});

    struct Sound {
        std::optional<std::int64_t> pts; // of the decoded frame, when one came out
        // On the stream's clock, where the first block starts: invalid without a block or a time.
        MediaTime time;
        int channels = 0;
        std::vector<QByteArray> blocks;
    };
    // Decodes the audio packet just read. Blocks are released while at least channels × ceil(44,100 / input rate
    // × 1,024) resampled frames are in hand, and never fewer than a block's.
    Sound decodeAudio();

private:
    struct Context;
    explicit NetworkStreamReader(std::unique_ptr<Context> context);
    static Expected<std::unique_ptr<NetworkStreamReader>, NetworkStreamFailure> listStreams(
        std::unique_ptr<Context> context);

    std::unique_ptr<Context> m_context;
    std::vector<NetworkVideoStream> m_videoStreams;
    std::vector<NetworkAudioStream> m_audioStreams;
};
