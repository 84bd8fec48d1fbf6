#pragma once

#include "remote/RemoteHighlight.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class Composition;
class RemoteServers;
class WebServerRemoteServer;

// The composition of a companion app's highlights of one angle, as the export builds it, for the on-demand
// stream and the movie file. A peer's list is bounded, so that it cannot make the server transcode without end.
class HighlightCompilation {
public:
    static constexpr std::size_t maximumHighlights = 1000;
    static constexpr double maximumSeconds = 4 * 3600;

    // Drops the highlights without a usable time (not finite, starting before 0, ending at or before their
    // start); 413 for a list beyond the bounds, 400 when none is left, else 0.
    static int check(std::vector<RemoteHighlight>& highlights);
    // The registered `server`, once it left the registry none (main thread: the registry changes there).
    static const WebServerRemoteServer* registered(const RemoteServers& servers, const WebServerRemoteServer* server);

    // Main thread. The highlights checked against the angle (those starting at or past its end dropped, the
    // others ended there; a recording angle is left to grow), then compiled with 10 attempts while recording, 1
    // otherwise. `completion` gets the composition and the highlights it holds, or none with the status: 404
    // without the server or the angle or when compiling failed, 400 when no highlight lies in the angle.
    using Completion = std::function<void(
        std::shared_ptr<Composition> composition, std::vector<RemoteHighlight> used, int failureStatus)>;
    static void compile(const RemoteServers& servers, const WebServerRemoteServer* server, const QUuid& angle,
        std::vector<RemoteHighlight> highlights, Completion completion);
};
