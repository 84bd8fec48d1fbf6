#pragma once

#include <QString>

// A file's bytes into a new file, copied by the kernel as `cp` does (a plain read and write where it cannot). The
// target must not exist; neither end is followed when it is a link. A failed copy leaves no target; `failure`, when
// given, gets its errno ("No space left on device" for a full disk). Any thread.
bool copyFileExclusively(const QString& from, const QString& to, int* failure = nullptr);
