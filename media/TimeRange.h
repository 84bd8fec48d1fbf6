#pragma once

#include "media/MediaTime.h"

#include <iosfwd>

// A half-open span of media time [start, start + duration). Valid when start is numeric and
// duration is numeric and not negative, or +inf for a range without end.
class TimeRange {
public:
    // Invalid.
    TimeRange() = default;
    TimeRange(MediaTime start, MediaTime duration)
        : m_start(start)
        , m_duration(duration)
    {
    }
    static TimeRange fromStartEnd(MediaTime start, MediaTime end) { return { start, end - start }; }
    static TimeRange zero() { return { MediaTime::zero(), MediaTime::zero() }; }
    static TimeRange invalid() { return {}; }

    MediaTime start() const { return m_start; }
    MediaTime duration() const { return m_duration; }
    MediaTime end() const { return m_start + m_duration; }

    bool isValid() const;
    // Valid and zero long.
    bool isEmpty() const;

    // start <= time < end; an empty range holds no time.
    bool containsTime(const MediaTime& time) const;
    // Every time of `other` lies in this range; an empty range lies in any valid range that holds
    // its start or ends there.
    bool containsRange(const TimeRange& other) const;
    // The overlap, or the zero range when the ranges do not overlap (or one is invalid).
    TimeRange intersection(const TimeRange& other) const;
    // The smallest range that covers both; invalid when one is invalid.
    TimeRange unionWith(const TimeRange& other) const;

    bool operator==(const TimeRange& other) const { return m_start == other.m_start && m_duration == other.m_duration; }

    QString description() const;

private:
    MediaTime m_start;
    MediaTime m_duration;
};

std::ostream& operator<<(std::ostream& stream, const TimeRange& range);
