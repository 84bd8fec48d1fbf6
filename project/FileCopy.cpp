/*
 * Copies in a loop that starts with copy_file_range() and changes for good to a read and write
 * buffer when the kernel call does not work for these two files. Both ways advance the same file
 * offsets, so the change can come midway.
 */
#include "project/FileCopy.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

bool copyFileExclusively(const QString& from, const QString& to, int* failure)
{
    const auto failed = [failure] {
        if (failure)
            *failure = errno;
        return false;
    };
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return failed();
    const int target
        = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (target < 0) {
        // errno is taken before close(), which may change it.
        failed();
        ::close(source);
        return false;
    }
    bool copied = true;
    bool inKernel = true;
    while (true) {
        ssize_t moved = inKernel ? ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0) : -1;
        if (moved < 0 && inKernel && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            inKernel = false;
            continue;
        }
        if (!inKernel) {
            static constexpr std::size_t chunk = 1 << 20;
            std::vector<char> buffer(chunk);
            moved = ::read(source, buffer.data(), chunk);
            // write() may take less than asked: of 1048576 bytes read, a step of 400000 leaves
            // 648576 for the next.
            for (ssize_t written = 0; moved > 0 && written < moved;) {
                const ssize_t step = ::write(target, buffer.data() + written, std::size_t(moved - written));
                if (step < 0) {
                    moved = -1;
                    break;
                }
                written += step;
            }
        }
        if (moved == 0)
            break;
        if (moved < 0 && errno != EINTR) {
            copied = failed();
            break;
        }
    }
    // Closing can report a late write error, so it counts as a failure. It stands first in the
    // expression to run after a failed copy too.
    copied = (::close(target) == 0 || failed()) && copied;
    ::close(source);
    if (!copied)
        QFile::remove(to);
    return copied;
}
