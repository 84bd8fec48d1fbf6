#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Files replaced whole, the one way the application writes a file in place: the bytes go to a hidden temporary in
// the target's own folder, are flushed, and the temporary is renamed over the target's name in that folder, which
// is then flushed. A link at the target is replaced as a link, its target never written; nothing is written
// outside the folder. A crash leaves the old file or the new one, never a part.
//
// Temporaries are named ".<name>.<host>-<pid>-<random>.<suffix>", made exclusively (SiblingTemporary) and recorded
// (TemporaryRegister): a later save or export into the same folder removes those this host's processes made and left
// when they ended (a folder saved into often is looked through once a minute at most). Whatever else carries such a
// name (a document renamed to it, the names of earlier versions, another host's) is never touched.
namespace AtomicFile {

enum class Purpose { save, exportFile };

// A new temporary name for `target`, in the target's folder.
QString temporaryPathFor(const QString& target, Purpose purpose);
// Makes the random part of the names temporaryPathFor gives (a letter or digit string) predictable, so that a test
// can plant something at exactly the next name; an empty function restores the random one.
void setRandomPartForTesting(std::function<QString()> make);
// True for a name temporaryPathFor makes (any host).
bool isTemporaryName(const QString& fileName, Purpose purpose);

// Replaces `path` with `bytes`. With `within` set, the folder of `path` must resolve to `within` or a folder
// below it. A folder at `path` is left alone. The error is a short reason ("…: Permission denied").
std::optional<QString> write(const QString& path, const QByteArray& bytes, const QString& within = {});
// Renames `from` to `to` only when nothing (not even a link) is at `to`; 0, or the errno. Where the file system cannot
// refuse in the rename itself (a network share, some USB sticks), a check just before stands in.
int renameWithoutReplacing(const QString& from, const QString& to);
// Writes all of `bytes` at the descriptor's position, going on after an interrupted call; false with errno set.
bool writeAll(int descriptor, const QByteArray& bytes);
// Renames `from` (in the folder open as `fromFolder`) to `to` (in `toFolder`; AT_FDCWD for paths) and then checks that
// `to` is the file or folder `device` and `inode` name, what the caller made: another user who swapped `from` for a
// link or a file of theirs just before the rename gets it back at `from`, and what stood at `to` is back there too
// (exchanged, where the file system can; what it replaced is then removed only while it is still that). With
// `replace` false a target that exists (a link among them) is refused. The error is a short reason.
std::optional<QString> renameOwn(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
    dev_t device, ino_t inode, bool replace);
// Flushes the entries of `folder` (the renames made in it) to the disk.
void flushFolder(const QString& folder);
// Removes in `folder` the leftover temporaries of `purpose` (see above), the folders of saves among them (a package
// built under a temporary name; an export makes files only); how many went. A folder is emptied through a
// descriptor checked to be the one made, never entering a link.
int removeStale(const QString& folder, Purpose purpose);
// Removes the leftover save temporaries (see above) the saves of the document at `document` left: those made for its
// name beside it (a project saved as a copy), and those inside it when it is a package folder, in its folders too.
// A document that is a link is left alone, links inside are never followed. How many went.
int removeStaleOf(const QString& document);
// Runs `hook` with a leftover's path once it is judged one, just before it is removed; none to stop.
void setBeforeLeftoverRemovalForTesting(std::function<void(const QString& path)> hook);

// True when the process `pid` runs and started no later than `writtenSecondsSinceEpoch`: a zombie, a pid taken
// by a newer process, or a pid with no process are not the writer.
bool writerStillRuns(qint64 pid, qint64 writtenSecondsSinceEpoch);

} // namespace AtomicFile
