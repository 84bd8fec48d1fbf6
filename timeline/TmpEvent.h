#pragma once

#include "timeline/EventProtocol.h"

#include <QString>
#include <QUuid>

#include <optional>

// An event held by a highlight button while its highlight is still being made; applied once the highlight is in
// its row (Highlight::addHeldEvents).
struct TmpEvent : EventProtocol {
    TmpEvent(QString name, std::optional<double> time, QUuid uuid)
        : name(std::move(name))
        , time(time)
        , uuid(uuid)
    {
    }

    QString name;
    std::optional<double> time;
    // The press that produced it; becomes the event's highlightingUUID.
    QUuid uuid;

    QString eventName() const override { return name; }
    std::optional<double> eventTime() const override { return time; }
};
