/*
 * Joins a card's two IDs into one text: 12 and 34 give "12-34".
 */
#include "capture/DeckLinkDevice.h"

QString deckLinkDeviceIdentifier(const DeckLinkDevice& device)
{
    return QStringLiteral("%1-%2").arg(device.topologicalID()).arg(device.persistentID());
}
