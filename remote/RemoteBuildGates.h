#pragma once

#include "remote/RemoteConnectionAction.h"

#include <QVariantMap>

// What older peers may receive, by the build of their last authenticate message.
class RemoteBuildGates {
public:
    static constexpr qint64 firstBuildWithVariables = 240;
    static constexpr qint64 firstBuildWithPlaylists = 4000;
    static constexpr qint64 lastBuildWithLegacyRecords = 2999;

    static bool shouldSend(RemoteConnectionAction action, qint64 peerBuild);
    static bool needsLegacyRecords(qint64 peerBuild) { return peerBuild <= lastBuildWithLegacyRecords; }
    // The top-level values rewritten for a legacy peer: highlight records (playlist ones included), alone or in an
    // array, become legacy records; "totalTime" as a double becomes a 32-bit float. Nested values stay.
    static QVariantMap legacyPayload(const QVariantMap& payload);
};
