#pragma once

#include <atomic>
#include <cstdint>

// A flag of a highlight that the timeline paints (selected, visible), read and written as a bool. Every change of
// any such flag moves one process-wide count, so that a view can keep what it found of the flags of a row's many
// highlights (which of them are selected or hidden) until the count moves, instead of reading every highlight on
// every paint. Any thread: readers fill highlights of their own on workers.
class HighlightDisplayFlag {
public:
    constexpr HighlightDisplayFlag(bool value = false)
        : m_value(value)
    {
    }
    HighlightDisplayFlag(const HighlightDisplayFlag& other)
        : m_value(other.m_value)
    {
    }
    HighlightDisplayFlag& operator=(const HighlightDisplayFlag& other) { return *this = other.m_value; }
    HighlightDisplayFlag& operator=(bool value)
    {
        if (value != m_value) {
            m_value = value;
            s_changes.fetch_add(1, std::memory_order_relaxed);
        }
        return *this;
    }
    operator bool() const { return m_value; }

    // The count of changes of every flag so far.
    static std::uint64_t changes() { return s_changes.load(std::memory_order_relaxed); }

private:
    bool m_value;
    static inline std::atomic<std::uint64_t> s_changes { 0 };
};
