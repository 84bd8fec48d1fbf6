#pragma once

#include <QString>

// Whether this user may open the machine's cameras: denied when video nodes exist but every one refuses this
// user (EACCES: typically the user is not in the "video" group), authorised otherwise.
class CaptureAuthorization {
public:
    enum class Status { authorized, denied };

    CaptureAuthorization() = delete;

    static Status videoStatus(const QString& deviceFolder = QStringLiteral("/dev"));
    // What the outline tells the user once when the cameras are refused.
    static QString deniedMessage();
};
