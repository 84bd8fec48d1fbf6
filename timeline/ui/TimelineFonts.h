#pragma once

#include <QFont>

// The face of the timeline's time texts: a seven-segment face when one is installed, else the system font.
QFont timelineTimeFont(double pointSize);
