#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

// What this application made beside documents under a temporary's name (a file a save or an export writes, a
// folder a package is built in), kept in the user's private data folder so that it outlives a crash. The clean-up
// of leftovers removes only what is recorded here: a name, an owner and the times are all a rename keeps, and
// anyone who may write into the folder can give them to anything, but not the device, inode and birth of what was
// made. An entry goes before its temporary becomes a document, so that no finished document is ever one.
// Any thread, any number of processes (the register is locked for each change).
namespace TemporaryRegister {

// What a name holds, as the register compares it: a file or folder is the same one only with all of these.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool folder = false;
    // The birth in nanoseconds where the file system records one: a new file under a reused inode has another.
    std::optional<std::int64_t> bornNanoseconds;
    std::uint32_t owner = 0;
    bool operator==(const Identity& other) const
    {
        return device == other.device && inode == other.inode && folder == other.folder
            && bornNanoseconds == other.bornNanoseconds;
    }
};

struct Entry {
    Identity identity;
    // The machine and process that made it, and when (seconds since the epoch).
    QString host;
    std::int64_t pid = 0;
    std::int64_t madeSeconds = 0;
    // Where it was made, its own name last.
    QString path;
};

using Entries = std::map<std::pair<std::uint64_t, std::uint64_t>, Entry>;

// Of the regular file or folder open as `descriptor`; none for anything else.
std::optional<Identity> identify(int descriptor);
// Of the regular file or folder `name` in the folder open as `folder`, never following a link; none for anything
// else (a link, a FIFO, a device) or nothing.
std::optional<Identity> identify(int folder, const char* name);

// Records the file or folder open as `descriptor`, which this process has just made under a temporary's name; what
// was recorded (none for anything else).
std::optional<Identity> record(int descriptor);
// Takes away the entry of the file or folder `device` and `inode` name; on the disk before it returns, as the
// temporary may next be renamed into a document.
void forget(std::uint64_t device, std::uint64_t inode);
// Everything recorded, by device and inode.
Entries entries();
// This machine's name as entries carry it.
QString host();

} // namespace TemporaryRegister
