/*
 * Settles the frame rate, filters packet times, fills in missing picture times and maps stream
 * times onto one continuous recording clock. The clock adds an offset to each stream time, and
 * compares the result with the host time to get a lead. After a reconnection the smallest leads
 * are gathered until they can be judged; the resulting move is added to the offset and may later
 * shrink, for the pictures first and for the sound after a quiet spell. Nothing here locks, so
 * calls must not overlap.
 */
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
        // A NaN detected rate raises no question; manual 30 against detected 25 does, and 30 is
        // still the rate chosen.
        choice.askUser = !std::isnan(detected) && *manual > detected;
        choice.rate = *manual;
    } else {
        choice.rate = std::isnan(detected) ? fallbackFrameRate : detected;
    }
    if (!canTime(choice.rate))
        choice.rate = fallbackFrameRate;
    return choice;
}

// A jump back beyond `resetDistance`, even to a negative time, restarts the sequence; a shorter
// one is dropped and leaves the previous time alone. Equal times pass.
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
    // Times are extrapolated from the last one, given or computed: after 2.00 s at 25 pictures a
    // second come 2.04 and 2.08.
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

// Needs m_offset to be set. While m_soundMove exists, the sound keeps the larger move the pictures
// have already given up.
MediaTime IPCaptureSourceClock::offset(int kind) const
{
    if (kind == 1 && m_soundMove)
        return *m_offset + *m_soundMove;
    return m_move ? *m_offset + *m_move : *m_offset;
}

void IPCaptureSourceClock::settleNow()
{
    if (!m_settle)
        return;
    // The pictures' lead where both runs had pictures, else the sound's.
    const int kind = m_settle->least[0] && m_reference[0] ? 0 : 1;
    // A least lead of 92 against a reference of 90 gives a move of 2: times land 2 s later and the
    // lead kept is 90 again.
    const auto& least = m_settle->least[kind];
    double move = 0;
    if (least && m_reference[kind])
        move = std::max(*least - *m_reference[kind], 0.0); // never before the connection was asked for
    if (move > 0)
        m_move = MediaTime::fromSeconds(move, 1000000);
    m_judgedKind = kind;
    for (int each = 0; each < 2; ++each) {
        if (const auto& found = m_settle->least[each])
            m_lead[each] = *found - move;
    }
    m_settle.reset();
}

// Returns the seconds taken off the move. With a lead of 90 to keep, a move of 2 and a new lead of
// 89.5, it takes 0.5 if the tolerance is smaller; it can never take more than the move itself.
double IPCaptureSourceClock::moveBack(int kind, double lead, double host)
{
    // Only the kind the move was judged by, against the lead it was judged to keep.
    if (!m_move || kind != m_judgedKind || !m_lead[kind] || lead >= *m_lead[kind] - moveBackTolerance)
        return 0;
    const double back = std::min(*m_lead[kind] - lead, m_move->seconds());
    if (back <= 0)
        return 0;
    // A run judged by its sound moves it at once; one judged by its pictures leaves the sound where it is for now.
    const bool soundStays = kind == 0;
    if (soundStays && !m_soundMove)
        m_soundMove = m_move;
    m_movedBackAt = host;
    m_move = MediaTime::fromSeconds(m_move->seconds() - back, 1000000);
    // The leads seen so far were measured against the times before this move back.
    for (int each = 0; each < 2; ++each) {
        if (m_lead[each] && (each == 0 || !soundStays))
            *m_lead[each] += back;
    }
    return back;
}

// Each move back restarts the quiet spell, so several small ones reach the sound as a single step.
void IPCaptureSourceClock::soundFollows(double host)
{
    if (!m_soundMove || host < m_movedBackAt + soundFollowQuiet)
        return;
    const double back = (*m_soundMove - settledMove()).seconds();
    m_soundMove.reset();
    // What was placed of the sound, and its lead, were measured against its times before the step.
    const MediaTime step = MediaTime::fromSeconds(back, 1000000);
    if (m_lastOf[1])
        m_lastOf[1] = (*m_lastOf[1] - step).convertScale(m_lastOf[1]->timescale());
    if (m_lead[1])
        *m_lead[1] += back;
}

MediaTime IPCaptureSourceClock::place(const MediaTime& streamTime, double host, Kind kind)
{
    const MediaTime given = streamTime.isNumeric() ? streamTime : MediaTime::fromSeconds(host, 90000);
    const double passed = m_last ? host - m_lastHost : 0;
    const int kindIndex = kind == Kind::audio;
    auto& lastOfKind = m_lastOf[kindIndex];
    if (m_offset) {
        // Measured against the last time of the same kind, so that sound and pictures running
        // apart don't look like a jump. A step outside the limits drops the offset and its moves,
        // and the stream is anchored again below.
        const double step = (given + offset(kindIndex) - lastOfKind.value_or(*m_last)).seconds();
        if (step < -maximumStepBack || step > passed + maximumLead) {
            m_offset.reset();
            m_move.reset();
            m_soundMove.reset();
        } else if (kindIndex == 1) {
            soundFollows(host);
        }
    }
    if (!m_offset) {
        // Only the time up to the connection request counts as away. Last placed at 10 s when the
        // host read 100, asked for at 107 and first heard at 109: the start is 17 s.
        const double away = m_last ? std::min(host, m_connectedAt.value_or(host)) - m_lastHost : 0;
        if (m_last && m_connectedAt && *m_connectedAt < host)
            m_settle = Settle { host + settleSeconds, {}, host, std::numeric_limits<double>::infinity(),
                host + settleLongest };
        m_connectedAt.reset();
        const MediaTime start
            = m_last ? *m_last + MediaTime::fromSeconds(std::max(away, 0.0), 1000000) : MediaTime::zero();
        m_offset = start - given;
    }
    double lead = host - (given + offset(kindIndex)).seconds();
    if (m_settle) {
        auto& least = m_settle->least[kindIndex];
        least = std::min(least.value_or(lead), lead);
        if (lead < m_settle->leadAtFall - settleFall) {
            m_settle->leadAtFall = lead;
            m_settle->lastFall = host;
        }
        // Ends once the minimum time has passed and the lead has stopped falling, or at the
        // longest limit whatever the lead does.
        if ((host >= m_settle->until && host >= m_settle->lastFall + settleQuiet) || host >= m_settle->longest)
            settleNow();
    } else {
        if (const double back = moveBack(kindIndex, lead, host); back > 0)
            lead += back;
        m_lead[kindIndex] = std::min(m_lead[kindIndex].value_or(lead), lead);
    }
    // Computed anew, since settling or moving back may just have changed the offset.
    const MediaTime placed = (given + offset(kindIndex)).convertScale(given.timescale());
    if (!m_last || placed > *m_last)
        m_last = placed;
    if (!lastOfKind || placed > *lastOfKind)
        lastOfKind = placed;
    m_lastHost = host;
    return placed;
}
