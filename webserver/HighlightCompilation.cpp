/*
 * Turns a peer's list of highlights into one composition of an angle. `check` looks at the list
 * alone, without project or angle; `compile` then finds the server again, fits the list to the
 * angle and hands it to `VideoCompilation`. Failures travel as HTTP status numbers, with 0 for
 * success.
 */
#include "webserver/HighlightCompilation.h"

#include "webserver/RemoteServers.h"
#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "video/Angle.h"

#include <cmath>

int HighlightCompilation::check(std::vector<RemoteHighlight>& highlights)
{
    // Counted before unusable entries are dropped, so 1001 entries are refused even if most of
    // them would go.
    if (highlights.size() > maximumHighlights)
        return 413;
    // Infinite or NaN times must go before the sum: a NaN total would compare false with the limit
    // and pass.
    std::erase_if(highlights, [](const RemoteHighlight& highlight) {
        return !std::isfinite(highlight.start) || !std::isfinite(highlight.end) || highlight.start < 0
            || highlight.end <= highlight.start;
    });
    double seconds = 0;
    for (const RemoteHighlight& highlight : highlights)
        seconds += highlight.end - highlight.start;
    // Overlaps count twice: 0 to 7200 and 0 to 7201 make 14401 seconds, over the limit of 14400.
    if (seconds > maximumSeconds)
        return 413;
    return highlights.empty() ? 400 : 0;
}

const WebServerRemoteServer* HighlightCompilation::registered(const RemoteServers& servers, const WebServerRemoteServer* server)
{
    for (const auto& entry : *servers.list())
        if (entry->server == server)
            return server;
    return nullptr;
}

void HighlightCompilation::compile(const RemoteServers& servers, const WebServerRemoteServer* server,
    const QUuid& angleUuid, std::vector<RemoteHighlight> highlights, Completion completion)
{
    const WebServerRemoteServer* project = registered(servers, server);
    const auto angle = project ? project->projectAngle(angleUuid) : nullptr;
    if (!angle) {
        completion(nullptr, {}, 404);
        return;
    }
    const bool recording = project->isRecording();
    if (!recording) {
        const double end = angle->duration();
        // Dropping comes before clipping: with an end of 100, 90 to 120 becomes 90 to 100, while
        // 100 to 110 would otherwise shrink to an empty range.
        std::erase_if(highlights, [end](const RemoteHighlight& highlight) { return highlight.start >= end; });
        for (RemoteHighlight& highlight : highlights)
            highlight.end = std::min(highlight.end, end);
        if (highlights.empty()) {
            completion(nullptr, {}, 400);
            return;
        }
    }
    auto compilation = VideoCompilation::initForAngle(angle);
    compilation->compileRanges(highlights, recording ? 10 : 1,
        [highlights, completion = std::move(completion)](std::shared_ptr<Composition> composition) {
            if (composition)
                completion(std::move(composition), highlights, 0);
            else
                completion(nullptr, {}, 404);
        });
}
