/*
 * Passes a row's highlight count to the delegate: notify lets through only the watched row's name,
 * and tell sends whatever count it is given without looking at a name.
 */
#include "timeline/TimelineSubscription.h"

#include "timeline/Row.h"
#include "timeline/TimelineSubscriptionUpdate.h"

TimelineSubscription::TimelineSubscription(std::shared_ptr<TimelineSubscriptionUpdate> delegate, QString observeRow,
    std::vector<std::shared_ptr<HighlightButton>> buttons)
    : m_delegate(std::move(delegate))
    , m_observeRow(std::move(observeRow))
    , m_buttons(std::move(buttons))
{
}

void TimelineSubscription::notify(const Row& row)
{
    if (row.name() != m_observeRow)
        return;
    tell(static_cast<std::int64_t>(row.highlights().size()));
}

void TimelineSubscription::tell(std::int64_t count)
{
    // Without a delegate the count is dropped.
    if (m_delegate)
        m_delegate->invalidate(count, m_buttons);
}
