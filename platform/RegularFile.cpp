/*
 * Reads a whole regular file into memory up to a byte limit, and words the failures for messages.
 * The type is checked by path and again on the open descriptor, and the limit is applied to the
 * stated size and again to the bytes that arrive, because either may change in between.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Expected<QByteArray, RegularFile::Failure> RegularFile::read(const QString& path, std::int64_t maximumBytes)
{
    // Reads errno, so it must be called directly after the failing call.
    const auto systemFailure = [] {
        return Failure { errno == ENOENT || errno == ENOTDIR ? Failure::Kind::missing : Failure::Kind::unreadable,
            QString::fromLocal8Bit(std::strerror(errno)) };
    };
    if (path.isEmpty())
        return Failure { Failure::Kind::missing, {} };
    // Judged before the open as well, so that a FIFO or device is never opened at all; without O_NONBLOCK opening
    // a FIFO would wait for a writer, and the type is judged again on what was opened.
    struct stat named {};
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return systemFailure();
    if (!S_ISREG(named.st_mode))
        return Failure { Failure::Kind::notRegular, {} };
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return systemFailure();
    // Closes the descriptor on every return below.
    struct DescriptorCloser {
        int descriptor;
        ~DescriptorCloser() { ::close(descriptor); }
    } closer { descriptor };
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return systemFailure();
    if (!S_ISREG(status.st_mode))
        return Failure { Failure::Kind::notRegular, {} };
    if (status.st_size > maximumBytes)
        return Failure { Failure::Kind::tooLarge, {} };

    QByteArray bytes;
    // One byte beyond the maximum is enough to prove that the file is too large.
    const std::int64_t limit = maximumBytes + 1;
    // The spare byte lets the end be seen without growing: a 100-byte file fills 100 of 101, and
    // the next read returns 0.
    bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(limit, std::max<std::int64_t>(status.st_size, 0) + 1)));
    std::int64_t filled = 0;
    while (filled < limit) {
        // Reached when the file holds more than it stated: a stated size of 0 starts with 1 byte
        // and grows to 4098.
        if (filled == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(limit, filled * 2 + 4096)));
        const ssize_t got = ::read(descriptor, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure();
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maximumBytes)
        return Failure { Failure::Kind::tooLarge, {} };
    bytes.resize(static_cast<qsizetype>(filled));
    return bytes;
}

// Pass the limit that was given to read, since the failure does not carry it.
QString RegularFile::describe(const Failure& failure, std::int64_t maximumBytes)
{
    switch (failure.kind) {
    case Failure::Kind::missing:
        return QStringLiteral("it does not exist");
    case Failure::Kind::notRegular:
        return QStringLiteral("it is not a regular file");
    case Failure::Kind::tooLarge:
        return QStringLiteral("it is larger than %1 bytes").arg(maximumBytes);
    case Failure::Kind::unreadable:
        break;
    }
    return QStringLiteral("it cannot be read: %1").arg(failure.reason);
}
