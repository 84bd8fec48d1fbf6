/*
 * Logs whether the cameras and microphones under the device folder may be used by this user.
 * `request` passes each kind to `logStatus` and lets its answer for video decide whether audio is
 * asked about at all. Nothing is returned or kept, so the log lines are the whole result.
 */
#include "capture/HardwareAuthorisation.h"

#include "capture/CaptureAuthorization.h"
#include "services/Logging.h"

#include <utility>

namespace {

// Logs the status of a kind; true when it may be used.
bool logStatus(CaptureAuthorization::Kind kind, const QString& deviceFolder)
{
    const bool video = kind == CaptureAuthorization::Kind::video;
    const QString name = video ? QStringLiteral("Video") : QStringLiteral("Audio");
    // No refusal means the kind may be used; a refusal carries the node and the group named in the
    // second line.
    const auto refused = CaptureAuthorization::refusal(kind, deviceFolder);
    if (!refused) {
        logSystem(name + QStringLiteral(" Status: Authorized"), QStringLiteral("request()"));
        return true;
    }
    logSystem(name + QStringLiteral(" Status: Denied"), QStringLiteral("request()"));
    logSystem(QStringLiteral("%1 may not be opened by this user: join the group \"%2\"").arg(refused->node, refused->group),
        QStringLiteral("request()"));
    return false;
}

} // namespace

HardwareAuthorisation::HardwareAuthorisation(QString deviceFolder)
    : m_deviceFolder(std::move(deviceFolder))
{
}

void HardwareAuthorisation::request()
{
    if (logStatus(CaptureAuthorization::Kind::video, m_deviceFolder))
        logStatus(CaptureAuthorization::Kind::audio, m_deviceFolder);
}
