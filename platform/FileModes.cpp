/*
 * Works out permission bits by reading process and file state, changing neither; replacing() falls
 * back on the umask when the target is not a regular file.
 */
#include "platform/FileModes.h"

#include <QFile>

#include <sys/stat.h>

mode_t FileModes::currentUmask()
{
    // The mask is printed in octal, hence the base 8 below.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

mode_t FileModes::replacing(const QString& target)
{
    struct stat existing {};
    if (::lstat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 0777;
    // With a umask of 022 this gives 0644.
    return 0666 & ~currentUmask();
}
