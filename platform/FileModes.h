#pragma once

#include <QString>

#include <sys/types.h>

// The permissions files the application writes for others to open take, as the tools the user runs would give them.
namespace FileModes {

// The process's file-creation mask, read without setting it (umask(2) would change it for every thread a moment).
mode_t currentUmask();
// What a file put in place of `target` takes: the permissions of the regular file there (not of what a link there
// leads to), else 0666 less the umask.
mode_t replacing(const QString& target);

} // namespace FileModes
