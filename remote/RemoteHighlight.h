#pragma once

#include "remote/RemoteEvent.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// A highlight exchanged on the remote link: the row name and colour, times in seconds, comment and events.
struct RemoteHighlight {
    QString name;
    QColor color;
    double start = 0;
    double end = 0;
    std::optional<QString> comment;
    std::vector<RemoteEvent> events;
};
