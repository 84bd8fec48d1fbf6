#pragma once

#include <QFont>
#include <QSizeF>

// The face of the timeline's time texts: a seven-segment face when one is installed, else the system font.
QFont timelineTimeFont(double pointSize);
// The same face at the given size or smaller, so that a full time ("00:00:00.000") fits the box.
QFont fittedTimelineTimeFont(double pointSize, const QSizeF& box);
