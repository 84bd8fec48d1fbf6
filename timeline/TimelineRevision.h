#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One process-wide count for what a timeline saves. Every edit of a highlight (times, comment, event list,
// annotation tables, row link), of an event in place (name, time) and every change of a row's list takes the next
// value, so that whatever was edited after a snapshot read `current()` carries a larger one. The autosave copies
// again only what carries one (TimelineSnapshotCache). Any thread: readers fill models of their own on workers.
class TimelineRevision {
public:
    static std::uint64_t next() { return s_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    static std::uint64_t current() { return s_count.load(std::memory_order_relaxed); }

    // Events are shared between highlights (copies, the rows' merge rules) and do not know every list that holds
    // them: an edit in place is also noted here with the event, so that a snapshot can find the copies holding it.
    // The last `editLogLength` edits are kept; older ones leave only their count behind.
    static constexpr std::size_t editLogLength = 1024;
    static void noteEventEdited(const void* event, std::uint64_t revision);
    static std::uint64_t lastEventEdit() { return s_lastEventEdit.load(std::memory_order_relaxed); }
    // The events edited in place with a count above `revision` (an event may be listed more than once); nothing when
    // some of them are no longer kept, and every event must be looked at.
    static std::optional<std::vector<const void*>> eventsEditedAfter(std::uint64_t revision);

    // The largest count a snapshot has read: an edit stamped above it is news to every snapshot taken so far.
    static void noteSnapshot(std::uint64_t revision) { raise(s_lastSnapshot, revision); }
    static std::uint64_t lastSnapshot() { return s_lastSnapshot.load(std::memory_order_relaxed); }

    // Stores `revision` unless the value is already larger (two threads may take values out of order).
    static void raise(std::atomic<std::uint64_t>& value, std::uint64_t revision)
    {
        std::uint64_t seen = value.load(std::memory_order_relaxed);
        while (seen < revision && !value.compare_exchange_weak(seen, revision, std::memory_order_relaxed)) { }
    }

private:
    static inline std::atomic<std::uint64_t> s_count { 0 };
    static inline std::atomic<std::uint64_t> s_lastEventEdit { 0 };
    static inline std::atomic<std::uint64_t> s_lastSnapshot { 0 };
};
