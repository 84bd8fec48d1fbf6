#pragma once

#include "platform/AtomicFile.h"

#include <QString>

#include <memory>
#include <optional>
#include <sys/types.h>

// A temporary beside a document (a file an export or a save writes, a folder a package is built in), made by this
// process alone: under a name nobody can guess (AtomicFile::temporaryPathFor), created exclusively and never
// through a link, so that another user who may write into the folder (a team share, a USB stick, the system's
// temporary folder) can neither have us write through a name planted there nor have us rename or remove anything
// but what we made. A file or folder stays open from its making to its commit: writers use its descriptor (a
// folder's entries are made relative to it, or through descriptorPath), never its name, which another may rename
// away and put a link in place of.
class SiblingTemporary {
public:
    enum class Kind { file, folder };

    // A new file (0600) or folder (0700) beside `target`; the error is a short reason.
    static std::unique_ptr<SiblingTemporary> create(
        const QString& target, AtomicFile::Purpose purpose, Kind kind, QString* error = nullptr);
    ~SiblingTemporary();
    SiblingTemporary(const SiblingTemporary&) = delete;
    SiblingTemporary& operator=(const SiblingTemporary&) = delete;

    const QString& path() const { return m_path; }
    // The open file or folder.
    int descriptor() const { return m_descriptor; }
    // A name that leads to the open file or folder whatever its own name has become ("/proc/self/fd/N"), for calls
    // that take a path: a folder's entries are made as "<descriptorPath>/<entry>".
    QString descriptorPath() const;
    // The name still holds what this process made: the same file or folder, not a link put in its place.
    bool isOwn() const;
    // Gives it `permissions` (a folder or file is private while it is built).
    void setPermissions(mode_t permissions) const;
    // Renames it over `target` in the same folder, once it is still this process's own (its contents flushed
    // first), and checks afterwards that `target` is what this process made: a swap just before the rename is undone
    // and refused ("its temporary was replaced by another"). `replace` false refuses a target that exists (a link
    // among them). The folder is flushed unless `flushFolder` is false. The error is a short reason; the temporary
    // stays on failure, for `remove`.
    std::optional<QString> commit(const QString& target, bool replace = true, bool flushFolder = true);
    // Takes away what this process made and nothing else: a file or folder that is still its own, a folder's
    // contents through its open descriptor, never entering a link; a folder another renamed away is emptied and,
    // where it still lies beside its first name, removed there. Nothing once committed.
    void remove();
    // Empties the folder open as `folder` and closes it: entries taken relative to it, links removed as links, never
    // entered.
    static void removeContents(int folder);

private:
    SiblingTemporary() = default;

    QString m_path;
    Kind m_kind = Kind::file;
    int m_descriptor = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_committed = false;
};
