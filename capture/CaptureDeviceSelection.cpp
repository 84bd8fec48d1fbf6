/*
 * Holds one process-wide list of sound devices, replaced as a whole and read under a single mutex.
 */
#include "capture/CaptureDeviceSelection.h"

#include <mutex>

namespace {

std::mutex& listMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<CaptureInputDevice>>& sharedAudioDevices()
{
    static std::vector<std::shared_ptr<CaptureInputDevice>> devices;
    return devices;
}

} // namespace

std::vector<std::shared_ptr<CaptureInputDevice>> CaptureDeviceSelection::audioDevices()
{
    std::lock_guard lock(listMutex());
    // Returns a copy of the list, so callers can walk it without the lock while another thread
    // replaces it.
    return sharedAudioDevices();
}

void CaptureDeviceSelection::setAudioDevices(std::vector<std::shared_ptr<CaptureInputDevice>> devices)
{
    std::lock_guard lock(listMutex());
    sharedAudioDevices() = std::move(devices);
}
