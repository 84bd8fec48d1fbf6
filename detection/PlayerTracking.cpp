/*
 * Chooses the tracking settings class for a sport once, when a PlayerTracking is constructed, and
 * keeps the result for its lifetime.
 */
#include "detection/PlayerTracking.h"

namespace {
std::shared_ptr<const PlayerTrackingSettings> settingsFor(SportDetectorType type)
{
    switch (type) {
    case SportDetectorType::Soccer:
        return std::make_shared<PlayerTrackingSoccer>();
    case SportDetectorType::Basketball:
        return std::make_shared<PlayerTrackingBasketball>();
    case SportDetectorType::FieldHockey:
        return std::make_shared<PlayerTrackingFieldHockey>();
    case SportDetectorType::IceHockey:
        return std::make_shared<PlayerTrackingIceHockey>();
    case SportDetectorType::AmericanFootball:
        return std::make_shared<PlayerTrackingAmericanFootball>();
    // These two share the general field sport numbers instead of having a class of their own.
    case SportDetectorType::Rugby:
    case SportDetectorType::Handball:
        return std::make_shared<PlayerTrackingFieldSport>();
    case SportDetectorType::Netball:
        return std::make_shared<PlayerTrackingNetball>();
    // Catches the types not listed above, so the pointer is never null and settings() can
    // dereference it unchecked.
    default:
        return std::make_shared<PlayerTrackingDefault>();
    }
}
} // namespace

PlayerTracking::PlayerTracking(SportDetectorType type)
    : m_type(type)
    , m_settings(settingsFor(type))
{
}
