#pragma once

#include <QString>

// How the hardware source form hands its choices to the connection it shows. The frame rate is a tag of
// frames per second × 100 (2500 for 25 fps); the form sends −1 when none is chosen.
class HardwareCameraConnectionUpdateDelegate {
public:
    virtual ~HardwareCameraConnectionUpdateDelegate() = default;
    virtual void applyFormat(const QString& uniqueID, const QString& name, const QString& videoFormat, int frameRateTag,
        const QString& audioDevice, const QString& audioFormat, int audioChannels)
        = 0;
};
