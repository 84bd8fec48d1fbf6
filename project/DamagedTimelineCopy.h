#pragma once

#include "platform/Expected.h"

#include <QString>

// The file of a timeline read in part, kept as it was before the next save rewrites it without what could not be
// read: beside it in the package, under a name without ".json" (every entry whose name holds that is a timeline),
// "<name>.damaged-copy", "<name>.damaged-copy 2" and so on where an earlier, different copy is kept already.
class DamagedTimelineCopy {
public:
    static constexpr const char* suffix = ".damaged-copy";
    // Copies the timeline file `name` of `package`; the copy's file name, or why none was made. A copy holding the
    // same bytes already is reused.
    static Expected<QString> keep(const QString& package, const QString& name);
};
