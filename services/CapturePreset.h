#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// A stored capture preset. `connections` is the keyed archive of its network camera connections,
// kept as the bytes its owner wrote.
struct CapturePreset {
    qint64 id = 0; // row of the store; 0 until inserted
    bool isDefault = false;
    QUuid uuid;
    QString name;
    QByteArray connections;
    bool startRemoteServer = false;
    bool startWebHook = false;
    QString remoteLiveOutput;
    QString remoteLiveCodec;

    bool operator==(const CapturePreset&) const = default;
};
