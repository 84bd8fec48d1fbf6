#include "webserver/RemoteServerIncomingConnection.h"

#include "services/Logging.h"

QString RemoteServerIncomingConnection::shownName(const QString& displayName)
{
    // Each character escaped on its own, so that a cut never splits an escape.
    QString shown;
    for (qsizetype index = 0; index < displayName.size(); ++index) {
        const QString next = escapedForLog(displayName.mid(index, 1), 1);
        if (shown.size() + next.size() > maximumShownNameLength)
            return shown + QChar(0x2026);
        shown += next;
    }
    return shown;
}
