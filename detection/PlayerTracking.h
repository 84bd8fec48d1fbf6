/*
 * Pairs a sport with the settings chosen for it at construction.
 */
#pragma once

#include "detection/PlayerTrackingSettings.h"
#include "detection/SportDetectorType.h"

#include <memory>

// The tracking settings of one sport.
class PlayerTracking {
public:
    explicit PlayerTracking(SportDetectorType type);

    SportDetectorType type() const { return m_type; }
    const PlayerTrackingSettings& settings() const { return *m_settings; }
    // For users that may outlive this object; the reference from settings() does not keep the
    // settings alive.
    std::shared_ptr<const PlayerTrackingSettings> sharedSettings() const { return m_settings; }

private:
    SportDetectorType m_type;
    std::shared_ptr<const PlayerTrackingSettings> m_settings;
};
