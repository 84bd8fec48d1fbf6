#pragma once

#include <memory>
#include <vector>

class CaptureInputDevice;

// What the capture setup shares with its sources while it is open: the sound devices it lists, in which stored
// connections find their chosen microphone again.
class CaptureDeviceSelection {
public:
    CaptureDeviceSelection() = delete;

    static std::vector<std::shared_ptr<CaptureInputDevice>> audioDevices();
    static void setAudioDevices(std::vector<std::shared_ptr<CaptureInputDevice>> devices);
};
