#include "services/Reachability.h"

#include <QNetworkInformation>

bool Reachability::isConnected()
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return true;
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
