#pragma once

#include <QString>

// The cipher keys, read from the settings on every call so a changed setting takes effect at once. The
// defaults are the keys every installation has used, so read-only documents made elsewhere stay readable.
// Never log or show them.
struct DocumentCipherKeys {
    static QString highlightscheme();
    static QString report();
    static QString heskLoginReply();
};
