/*
 * Keeps a fixed-size ring of the latest in-place event edits, so that a snapshot can ask which
 * events changed after its count. Writers and readers share the ring under one mutex, while the
 * latest count is an atomic that can be read without it.
 */
#include "timeline/TimelineRevision.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// The last edits in place, oldest overwritten first, and the largest count that was overwritten.
struct EventEditLog {
    struct Entry {
        std::uint64_t revision = 0;
        // Serves as an identity only; nothing here reads through the pointer.
        const void* event = nullptr;
    };
    std::mutex mutex;
    std::array<Entry, TimelineRevision::editLogLength> entries {};
    std::size_t next = 0;
    std::size_t size = 0;
    std::uint64_t forgottenUpTo = 0;
};

EventEditLog& eventEditLog()
{
    static EventEditLog log;
    return log;
}

} // namespace

void TimelineRevision::noteEventEdited(const void* event, std::uint64_t revision)
{
    EventEditLog& log = eventEditLog();
    {
        const std::lock_guard lock(log.mutex);
        // Once the ring is full, `next` stands on the oldest entry: edit 1025 overwrites slot 0
        // and leaves that slot's count in `forgottenUpTo`.
        auto& slot = log.entries[log.next];
        if (log.size == log.entries.size())
            log.forgottenUpTo = std::max(log.forgottenUpTo, slot.revision);
        else
            ++log.size;
        slot = { revision, event };
        log.next = (log.next + 1) % log.entries.size();
    }
    // Raised after the entry is stored, so a caller that sees the new count also finds the entry,
    // or its trace in `forgottenUpTo`.
    raise(s_lastEventEdit, revision);
}

std::optional<std::vector<const void*>> TimelineRevision::eventsEditedAfter(std::uint64_t revision)
{
    std::vector<const void*> events;
    // An empty list means that nothing was edited, unlike the empty optional below.
    if (lastEventEdit() <= revision)
        return events;
    EventEditLog& log = eventEditLog();
    const std::lock_guard lock(log.mutex);
    // With `forgottenUpTo` at 40, a question about 39 cannot be answered in full, but one about 40
    // can.
    if (log.forgottenUpTo > revision)
        return std::nullopt;
    for (std::size_t index = 0; index < log.size; ++index) {
        if (log.entries[index].revision > revision)
            events.push_back(log.entries[index].event);
    }
    return events;
}
