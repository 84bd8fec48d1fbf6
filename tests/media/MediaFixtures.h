#pragma once

#include "media/MediaTime.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Videos made with the ffmpeg program, once per test run, in a temporary folder. Each frame
// carries its index as eight vertical stripes (bit 0 at the left; white is 1), so a test reads
// back exactly which frame it got. An empty path means ffmpeg is missing or failed.
class MediaFixtures {
public:
    static bool ffmpegAvailable();

    static constexpr int frameRate = 24;
    static constexpr int frameCount = 48;

    // 2 s at 24 fps, 320x240 H.264 with B-frames, a key frame every second.
    static QString indexedMp4();
    // The same pictures in an MPEG transport stream (its clock does not start at 0).
    static QString indexedTransportStream();
    // indexedMp4 with open GOPs: the B-frames decoded after each key frame but shown before it refer to the
    // pictures before it.
    static QString openGopMp4();
    // 48 frames: 0-23 every 1/24 s, 24-47 every 1/12 s (see variableFrameTime).
    static QString variableFrameRateMp4();
    static MediaTime variableFrameTime(int index);
    // `seconds` of indexed frames at 24 fps and `size` (the index counts modulo 256).
    static QString indexedMp4(int seconds, const QSize& size);
    // indexedMp4 plus 2 s of stereo AAC at 48 kHz.
    static QString mp4WithAudio();
    // `seconds` of indexed 320x240 frames at 24 fps with stereo AAC at 48 kHz.
    static QString indexedMp4WithAudio(int seconds);
    // indexedMp4 shown turned a quarter.
    static QString rotatedMp4();
    // A video made once from ffmpeg's `arguments` (the output path is appended) within `timeoutMs` (scaled), cached
    // like the others under `name`, whose extension chooses the container. Empty when ffmpeg is missing or fails.
    static QString generated(const QString& name, const QStringList& arguments, int timeoutMs = 60000);
    // indexedMp4 with its index first (as made for streaming) and its last 40 % of bytes cut off: the index
    // still names the whole 2 s.
    static QString cutShortMp4();
    // The first second of indexedMp4 at 3840x2160 (24 frames; 12 MB a decoded frame).
    static QString indexed4kMp4();
    // `seconds` of a 160x120 24 fps H.264 video with a key frame every `keyFrameInterval` frames.
    static QString keyFramesMp4(int seconds, int keyFrameInterval);
    static QString unreadableFile();
    static QString emptyFile();

    // The index drawn into `image`, or -1 when a stripe is neither clearly dark nor light.
    static int frameIndex(const QImage& image);
};

#define SKIP_WITHOUT_FFMPEG()                                                                                          \
    do {                                                                                                               \
        if (!MediaFixtures::ffmpegAvailable())                                                                         \
            GTEST_SKIP() << "the ffmpeg program is missing";                                                           \
    } while (false)
