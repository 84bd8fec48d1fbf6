#pragma once

#include <atomic>
#include <cstdint>

// One process-wide count for what a timeline saves. Every edit of a highlight (times, comment, event list,
// annotation tables, row link), of an event in place (name, time) and every change of a row's list takes the next
// value, so that whatever was edited after a snapshot read `current()` carries a larger one. The autosave copies
// again only what carries one (TimelineSnapshotCache). Any thread: readers fill models of their own on workers.
class TimelineRevision {
public:
    static std::uint64_t next() { return s_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    static std::uint64_t current() { return s_count.load(std::memory_order_relaxed); }

    // Events are shared between highlights (copies, the rows' merge rules) and do not know every list that holds
    // them: an edit in place is also noted here, so that a snapshot looks at every event once after one.
    static void noteEventEdited(std::uint64_t revision) { raise(s_lastEventEdit, revision); }
    static std::uint64_t lastEventEdit() { return s_lastEventEdit.load(std::memory_order_relaxed); }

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
