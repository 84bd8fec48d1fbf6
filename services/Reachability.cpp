/*
 * Answers from the test override while one is set, otherwise from Qt's network information, whose
 * backend is loaded on first need.
 */
#include "services/Reachability.h"

#include <QNetworkInformation>

namespace {

std::optional<bool>& connectedForTesting()
{
    static std::optional<bool> connected;
    return connected;
}

} // namespace

void Reachability::setConnectedForTesting(std::optional<bool> connected)
{
    connectedForTesting() = connected;
}

bool Reachability::isConnected()
{
    if (connectedForTesting())
        return *connectedForTesting();
    // The instance stays null until a backend loads, so after a failed load the next call tries
    // again.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return true;
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
