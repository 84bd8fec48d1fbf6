#pragma once

#include <QFile>

// The machine's load over the last minute, as /proc/loadavg gives it (-1 without it): the machine is shared, so a
// benchmark reports it beside its figures.
inline double machineLoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}
