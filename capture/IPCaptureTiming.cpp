#include "capture/IPCaptureTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool canTime(double rate)
{
    return std::isfinite(rate) && rate >= 1 && rate <= double(std::numeric_limits<std::int32_t>::max());
}

} // namespace

IPCaptureTiming::RateChoice IPCaptureTiming::chooseFrameRate(double detected, std::optional<double> manual)
{
    RateChoice choice;
    if (manual) {
        choice.askUser = !std::isnan(detected) && *manual > detected;
        choice.rate = *manual;
    } else {
        choice.rate = std::isnan(detected) ? fallbackFrameRate : detected;
    }
    if (!canTime(choice.rate))
        choice.rate = fallbackFrameRate;
    return choice;
}

IPCaptureTiming::Verdict IPCaptureTiming::check(std::int64_t pts)
{
    // The distance in unsigned arithmetic: any two 64-bit times, none overflowing.
    if (pts < m_previousPts && std::uint64_t(m_previousPts) - std::uint64_t(pts) > std::uint64_t(resetDistance)) {
        m_previousPts = pts;
        return Verdict::acceptAsNewStart;
    }
    if (pts < 0 || pts < m_previousPts)
        return Verdict::drop;
    m_previousPts = pts;
    return Verdict::accept;
}

MediaTime IPCaptureTiming::pictureDuration(double rate)
{
    return MediaTime::fromSeconds(1 / rate, 90000);
}

IPCapturePictureTimes::Answer IPCapturePictureTimes::next(const MediaTime& time, const MediaTime& pictureDuration)
{
    Answer answer;
    if (time.isNumeric()) {
        if (m_holding) {
            answer.releaseHeld = true;
            answer.heldTime = time - pictureDuration;
            m_holding = false;
        }
        answer.time = time;
        m_last = time;
        m_untimed = false;
        return answer;
    }
    if (m_last) {
        m_last = *m_last + pictureDuration;
        answer.time = *m_last;
    } else if (m_holding) {
        // Two in a row without a time: a stream without times.
        answer.releaseHeld = true;
        m_holding = false;
        m_untimed = true;
    } else if (!m_untimed) {
        answer.holdThis = true;
        m_holding = true;
    }
    return answer;
}

MediaTime IPCaptureSourceClock::offset() const
{
    return m_move ? *m_offset + *m_move : *m_offset;
}

void IPCaptureSourceClock::settleNow()
{
    if (!m_settle)
        return;
    if (m_settle->leastLate > settleSlack)
        m_move = MediaTime::fromSeconds(m_settle->leastLate, 1000000);
    m_settle.reset();
}

MediaTime IPCaptureSourceClock::place(const MediaTime& streamTime, double host, Kind kind)
{
    const MediaTime given = streamTime.isNumeric() ? streamTime : MediaTime::fromSeconds(host, 90000);
    const double passed = m_last ? host - m_lastHost : 0;
    auto& lastOfKind = m_lastOf[kind == Kind::audio];
    if (m_offset) {
        const double step = (given + offset() - lastOfKind.value_or(*m_last)).seconds();
        if (step < -maximumStepBack || step > passed + maximumLead) {
            m_offset.reset();
            m_move.reset();
        }
    }
    if (!m_offset) {
        const double away = m_last ? std::min(host, m_connectedAt.value_or(host)) - m_lastHost : 0;
        if (m_last && m_connectedAt && *m_connectedAt < host)
            m_settle = Settle { *m_connectedAt, given, host + settleSeconds, host - *m_connectedAt, host,
                host - *m_connectedAt, host + settleLongest };
        m_connectedAt.reset();
        const MediaTime start
            = m_last ? *m_last + MediaTime::fromSeconds(std::max(away, 0.0), 1000000) : MediaTime::zero();
        m_offset = start - given;
    } else if (m_settle) {
        // How late this one is against a first time taken when the connection opened.
        const double late = host - (m_settle->connectedAt + (given - m_settle->firstGiven).seconds());
        if (late < m_settle->lateAtFall - settleFall) {
            m_settle->lateAtFall = late;
            m_settle->lastFall = host;
        }
        m_settle->leastLate = std::min(m_settle->leastLate, late);
        if ((host >= m_settle->until && host >= m_settle->lastFall + settleQuiet) || host >= m_settle->longest)
            settleNow();
    }
    const MediaTime placed = (given + offset()).convertScale(given.timescale());
    if (!m_last || placed > *m_last)
        m_last = placed;
    if (!lastOfKind || placed > *lastOfKind)
        lastOfKind = placed;
    m_lastHost = host;
    return placed;
}
