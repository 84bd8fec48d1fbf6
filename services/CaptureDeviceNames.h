#pragma once

#include <QString>

// The name the user gave a capture device, by the device's unique ID.
struct CaptureDeviceNames {
    qint64 id = 0; // row of the store; 0 until inserted
    QString name;
    QString uniqueID;

    bool operator==(const CaptureDeviceNames&) const = default;
};
