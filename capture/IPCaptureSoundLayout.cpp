/*
 * Turns the clock's times into whole frame positions and trims sound that would overlap what was
 * already laid.
 */
#include "capture/IPCaptureSoundLayout.h"

#include <algorithm>
#include <utility>

IPCaptureSoundLayout::Placement IPCaptureSoundLayout::place(const MediaTime& placed, std::int64_t frames)
{
    Placement placement;
    const MediaTime at = placed.convertScale(m_rate);
    // With a slack of 256, the next start at 10000 and 1024 frames placed at 9000, 1000 are left
    // out and 24 start at 10000.
    const std::int64_t behind = m_next ? (*m_next - at).convertScale(m_rate).value() : 0;
    // With slack 256, the next start at 10000 and 1024 frames placed at 9000, 1000 are left out
    // and 24 start at 10000.
    if (!m_next || -behind > m_slack)
        m_next = at;
    else if (behind > m_slack)
        placement.leftOut = std::min(frames, behind);
    m_pieceFrames += placement.leftOut;
    if (placement.leftOut < frames && m_pieceFrames > 0)
        placement.pieceSeconds = double(std::exchange(m_pieceFrames, 0)) / m_rate;
    placement.start = *m_next;
    m_next = *m_next + MediaTime(frames - placement.leftOut, m_rate);
    return placement;
}
