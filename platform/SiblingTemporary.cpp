/*
 * A temporary is known here by its open descriptor and its device and inode numbers, while its
 * name is treated as something that may change. create records all three, isOwn compares them with
 * what the name holds now, and commit or remove ends the temporary's life on disk. Made files and
 * folders are entered in TemporaryRegister and forgotten on commit or after a successful removal.
 * The destructor merely closes the descriptor, so a caller that does not commit must call remove
 * first.
 */
#include "platform/SiblingTemporary.h"

#include "platform/TemporaryRegister.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Takes over `folder`: closedir closes it at the end, and it is closed by hand where fdopendir
// fails. Each recursive call owns the descriptor opened for it in the same way.
void SiblingTemporary::removeContents(int folder)
{
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status {};
        // Without following links, a link to a folder is seen as a link and goes to the plain
        // unlink below.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            // O_NOFOLLOW makes the open fail if the entry has become a link since the check above.
            const int inner = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0)
                removeContents(inner);
            ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

std::unique_ptr<SiblingTemporary> SiblingTemporary::create(
    const QString& target, AtomicFile::Purpose purpose, Kind kind, QString* error)
{
    std::unique_ptr<SiblingTemporary> made(new SiblingTemporary);
    made->m_kind = kind;
    // Starting from EEXIST lets the first attempt run; any other error, or success, ends the loop.
    int failure = EEXIST;
    // A random name is taken only by a planted guess that cannot be made; a few tries stand for the impossible.
    for (int attempt = 0; attempt < 8 && failure == EEXIST; ++attempt) {
        made->m_path = AtomicFile::temporaryPathFor(target, purpose);
        const QByteArray name = QFile::encodeName(made->m_path);
        if (kind == Kind::file) {
            made->m_descriptor
                = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
            failure = made->m_descriptor >= 0 ? 0 : errno;
            struct stat status {};
            if (failure == 0 && ::fstat(made->m_descriptor, &status) == 0) {
                made->m_device = status.st_dev;
                made->m_inode = status.st_ino;
                TemporaryRegister::record(made->m_descriptor);
            }
        } else {
            failure = ::mkdir(name.constData(), 0700) == 0 ? 0 : errno;
            // Opened at once and held: a name swapped later leads elsewhere, the descriptor never does. Swapped
            // already, it is no folder of ours.
            made->m_descriptor
                = failure == 0 ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
            struct stat status {};
            if (made->m_descriptor >= 0 && ::fstat(made->m_descriptor, &status) == 0 && status.st_uid == ::geteuid()) {
                made->m_device = status.st_dev;
                made->m_inode = status.st_ino;
                TemporaryRegister::record(made->m_descriptor);
            } else if (failure == 0) {
                // EEXIST sends the loop on to a fresh name when the opened folder does not pass
                // the check. If the open itself failed, its errno is kept and the loop ends.
                failure = made->m_descriptor >= 0 ? EEXIST : errno;
                if (made->m_descriptor >= 0)
                    ::close(std::exchange(made->m_descriptor, -1));
            }
        }
    }
    if (failure != 0) {
        if (error)
            *error = reasonOf(failure);
        return nullptr;
    }
    return made;
}

SiblingTemporary::~SiblingTemporary()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// The numbers stay a valid identity because the descriptor is held open: the system cannot give
// the inode to another file meanwhile. lstat looks at the name itself, so a link there fails the
// kind test.
bool SiblingTemporary::isOwn() const
{
    struct stat status {};
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return false;
    const bool kindHolds = m_kind == Kind::file ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode);
    return kindHolds && status.st_dev == m_device && status.st_ino == m_inode;
}

QString SiblingTemporary::descriptorPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
}

// Acts on the descriptor, so the change reaches what was made even after its name has moved.
void SiblingTemporary::setPermissions(mode_t permissions) const
{
    (void)::fchmod(m_descriptor, permissions);
}

std::optional<QString> SiblingTemporary::commit(const QString& target, bool replace, bool flushFolder)
{
    // Flushed before the rename, so that the target's name does not come to stand for contents not
    // yet on disk.
    if (::fsync(m_descriptor) != 0)
        return reasonOf(errno);
    // Once it carries the target's name it is no leftover to clean up.
    TemporaryRegister::forget(m_device, m_inode);
    if (auto failed = AtomicFile::renameOwn(
            AT_FDCWD, QFile::encodeName(m_path), AT_FDCWD, QFile::encodeName(target), m_device, m_inode, replace))
        return failed;
    // Set only after the rename has succeeded; after an earlier return, remove still has work to
    // do.
    m_committed = true;
    if (flushFolder)
        AtomicFile::flushFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

void SiblingTemporary::remove()
{
    if (m_committed)
        return;
    const bool own = isOwn();
    if (m_kind == Kind::folder) {
        // removeContents closes what it is given, so it gets a duplicate; m_descriptor is still
        // needed for descriptorPath below and for the destructor.
        const int contents = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
        if (contents >= 0)
            removeContents(contents);
    }
    QByteArray name = QFile::encodeName(m_path);
    if (!own) {
        // Renamed away by another: taken from where it lies now while that is beside its first name and still it.
        const QString now = QFileInfo(descriptorPath()).symLinkTarget();
        struct stat status {};
        name = QFile::encodeName(now);
        // The kernel reports a path with links resolved, so the first folder is resolved too
        // before comparing. If /a links to /b, a temporary made as /a/x and renamed to y is
        // reported as /b/y, and both sides give /b.
        if (now.isEmpty()
            || QFileInfo(now).absolutePath() != QFileInfo(QFileInfo(m_path).absolutePath()).canonicalFilePath()
            || ::lstat(name.constData(), &status) != 0 || status.st_dev != m_device || status.st_ino != m_inode)
            return;
    }
    // rmdir takes only an empty folder. If entries remain it fails, and the register keeps its
    // record.
    const int removed = m_kind == Kind::file ? ::unlink(name.constData()) : ::rmdir(name.constData());
    if (removed == 0)
        TemporaryRegister::forget(m_device, m_inode);
}
