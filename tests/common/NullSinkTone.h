#pragma once

#include "bench/common/NullAudioSink.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/common/TestSupport.h"

#include <QProcess>

#include <memory>

// The microphone stand-in of the capture tests: the monitor of the private null sink (startPrivateNullAudioSink),
// as the machine's sound sources list it; none when it is not listed.
inline std::shared_ptr<CaptureInputDevice> nullSinkMonitor()
{
    // The machine's own sources, also when a test lists stand-ins in their place.
    for (const auto& source : CaptureDeviceDiscovery::systemDevices(CaptureMediaType::audio)) {
        if (source.url == QLatin1String("benchmark.monitor"))
            return std::make_shared<CaptureInputDevice>(source);
    }
    return nullptr;
}

// Plays a 1 kHz tone at -6 dBFS peak (an RMS of -9 dB) on both channels into the null sink, for two minutes at
// the most; false when ffmpeg does not start.
inline bool playToneIntoNullSink(QProcess& tone)
{
    tone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tone.start(QStringLiteral("ffmpeg"),
        { "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
            "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=120", "-f", "pulse", "-device", "benchmark",
            "tone" });
    return tone.waitForStarted(scaledMs(30000));
}
