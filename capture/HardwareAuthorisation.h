#pragma once

#include <QString>

// The launch's check of the camera and microphone permissions, into the log: the cameras first, the microphones
// only when the cameras may be used. A refusing device node is logged with the group to join. Nothing is shown
// here; the capture setup tells the user.
class HardwareAuthorisation {
public:
    explicit HardwareAuthorisation(QString deviceFolder = QStringLiteral("/dev"));

    void request();

private:
    QString m_deviceFolder;
};
