#pragma once

#include <QString>

struct AVDeviceInfoList;
struct AVDictionary;
struct AVInputFormat;

// libavdevice, loaded at the first use of a capture device rather than at start: the distribution's build brings
// in some two hundred libraries (sound servers, speech engines, SDL) that would otherwise be mapped and relocated
// before the first window. Loaded by the soname of the build's own libavdevice; its inputs are registered with
// libavformat once it is loaded.
class DeviceLibrary {
public:
    using ListInputSources = int (*)(const AVInputFormat*, const char*, AVDictionary*, AVDeviceInfoList**);
    using FreeListDevices = void (*)(AVDeviceInfoList**);
    using Version = unsigned (*)();

    ListInputSources listInputSources = nullptr;
    FreeListDevices freeListDevices = nullptr;
    Version version = nullptr;

    // The soname the build was made against ("libavdevice.so.59").
    static QString soname();
    // Loads the library once per process, from any thread; null when it cannot be loaded, with the reason in
    // `error` (the same every time).
    static const DeviceLibrary* shared(QString* error = nullptr);
    // Whether it is loaded (never loads it).
    static bool isLoaded();
};
