#pragma once

#include "media/MediaTime.h"

#include <QVariant>
#include <QVariantMap>

// A media time as keyed archives store it: a dictionary of "value", "timescale", "flags" (1 valid, 4 positive
// infinity, 8 negative infinity, 16 indefinite) and "epoch".
QVariantMap mediaTimeDictionary(const MediaTime& time);
// Invalid for anything that is not such a dictionary, or whose numbers are out of range.
MediaTime mediaTimeFromDictionary(const QVariant& value);
