#include "capture/CaptureAuthorization.h"

#include "platform/Localized.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CaptureAuthorization::Status CaptureAuthorization::videoStatus(const QString& deviceFolder)
{
    const QStringList nodes = QDir(deviceFolder).entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files);
    bool refused = false;
    for (const QString& node : nodes) {
        const QByteArray path = QDir(deviceFolder).filePath(node).toLocal8Bit();
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return Status::authorized;
        }
        refused = refused || errno == EACCES;
    }
    return refused ? Status::denied : Status::authorized;
}

QString CaptureAuthorization::deniedMessage()
{
    return localized("We have no permission to use your camera(s). Please ask your administrator to add your user to "
                     "the \"video\" group (sudo usermod -aG video $USER), then log out and in again.",
        "Capture warning when the user may not open the video devices");
}
