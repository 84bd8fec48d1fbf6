/*
 * Prepares what passes from the capture setup to the capture. options translates a preset into
 * server, web hook and live output settings, and dropStoppedEngines removes engines whose session
 * has already ended.
 */
#include "capture/CaptureHandOver.h"

#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "services/Logging.h"

#include <algorithm>

namespace {

QString liveValue(const QString& stored)
{
    // An empty result stands for both no stored value and "same as input".
    return stored.isEmpty() || stored == QLatin1String(CapturePresetSources::sameAsInput) ? QString() : stored;
}

} // namespace

CaptureHandOver CaptureHandOver::options(const CapturePresetSources* preset)
{
    CaptureHandOver handOver;
    if (!preset)
        return handOver;
    handOver.startRemoteServer = preset->record.startRemoteServer;
    handOver.startWebHook = preset->record.startWebHook;
    // The live output and codec are read only when the remote server is to start; otherwise they
    // keep their defaults.
    if (!handOver.startRemoteServer)
        return handOver;
    const QString output = preset->record.remoteLiveOutput;
    if (output == QLatin1String(CapturePresetSources::disabledOutput))
        return handOver;
    handOver.remoteLiveOutput = liveValue(output);
    handOver.remoteLiveCodec = liveValue(preset->record.remoteLiveCodec);
    return handOver;
}

int CaptureHandOver::dropStoppedEngines()
{
    const auto stopped = [](const std::shared_ptr<CameraEngine>& engine) {
        // A null entry counts as stopped and is removed too.
        if (engine && !engine->isSessionStopped())
            return false;
        logInternal(QStringLiteral("CaptureHandOver"),
            QStringLiteral("The capture of %1 stopped before the capture started; it is left out.")
                .arg(engine ? engine->angleName : QStringLiteral("an angle")));
        return true;
    };
    const auto before = engines.size();
    // The remaining engines keep their order.
    engines.erase(std::remove_if(engines.begin(), engines.end(), stopped), engines.end());
    return int(before - engines.size());
}
