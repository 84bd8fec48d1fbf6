#pragma once

#include <QString>

// The time offset in seconds of a capture device, by the device's unique ID.
struct CaptureDeviceOffsets {
    qint64 id = 0; // row of the store; 0 until inserted
    double offset = 0;
    QString uniqueID;

    bool operator==(const CaptureDeviceOffsets&) const = default;
};
