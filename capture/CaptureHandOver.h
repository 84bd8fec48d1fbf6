#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CameraEngine;
class CapturePresetSources;

// What the capture setup hands to the project that records: the running engines, one angle each, and the
// preset's remote options. A live output or codec of none means no live video; the empty text means the same as
// the recording.
struct CaptureHandOver {
    std::vector<std::shared_ptr<CameraEngine>> engines;
    bool startRemoteServer = false;
    std::optional<QString> remoteLiveOutput;
    std::optional<QString> remoteLiveCodec;
    bool startWebHook = false;

    // The options of `preset` (none: everything off). The live values count only with the remote server on:
    // "-1" is no live video, "[SAME]" or empty the recording's own format or codec, anything else as stored.
    static CaptureHandOver options(const CapturePresetSources* preset);

    // Drops the engines whose session was stopped since they were chosen (a question may have been open
    // meanwhile), with a log line each; returns how many went.
    int dropStoppedEngines();
};
