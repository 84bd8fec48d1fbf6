#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

enum class CaptureMediaType { video, audio };

// Frame rates in frames per second; a device may offer a continuous range or one rate (min equals max).
struct CaptureFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;

    bool operator==(const CaptureFrameRateRange&) const = default;
};

// One format a capture device offers: for video a pixel format at one picture size with its rates, for audio a
// channel count and sample rate.
struct CaptureDeviceFormat {
    CaptureMediaType mediaType = CaptureMediaType::video;
    QString formatName; // the driver's own name of the format ("Motion-JPEG", "YUYV 4:2:2"); may be empty
    std::uint32_t pixelFormat = 0; // V4L2 four-character code; 0 for audio
    int width = 0;
    int height = 0;
    std::vector<CaptureFrameRateRange> frameRateRanges;
    std::optional<int> fieldCount; // 1 progressive, 2 interlaced; unknown when unset
    int channels = 0; // audio
    int sampleRate = 0; // audio, Hz
    // A filter-graph stand-in's own graph for this format (the description's address when empty): what the
    // stand-in delivers depends on the format chosen, as with a converter that has a picture in one mode only.
    QString filterGraph;

    bool operator==(const CaptureDeviceFormat&) const = default;
};

// A capture device as libavdevice opens it: the demuxer ("video4linux2", "alsa", "pulse", or "lavfi" for a
// filter-graph stand-in), the device's address for it, and what the device offers.
struct CaptureDeviceDescription {
    CaptureMediaType mediaType = CaptureMediaType::video;
    QString inputFormat;
    QString url;
    QString name;
    QString uniqueID;
    std::vector<CaptureDeviceFormat> formats;
    // A real device delivers at its own pace; a filter graph delivers as fast as it can and is paced by the session
    // at its frames' times, as a camera would deliver them.
    bool pacedBySource = true;
    // Part of the machine rather than plugged in (a laptop's own camera).
    bool builtIn = false;

    bool operator==(const CaptureDeviceDescription&) const = default;
};
