#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class HighlightButton;
class Row;
class TimelineSubscriptionUpdate;

// Follows one row of a timeline by its name and hands its highlight count to a delegate. It holds no link to the
// timeline or the row; the timeline chooses which subscriptions to tell.
class TimelineSubscription {
public:
    TimelineSubscription(std::shared_ptr<TimelineSubscriptionUpdate> delegate, QString observeRow,
        std::vector<std::shared_ptr<HighlightButton>> buttons);
    virtual ~TimelineSubscription() = default;

    const std::shared_ptr<TimelineSubscriptionUpdate>& subscriptionDelegate() const { return m_delegate; }
    const QString& observeRow() const { return m_observeRow; }
    const std::vector<std::shared_ptr<HighlightButton>>& buttons() const { return m_buttons; }

    // The row's highlight count (hidden ones included) to the delegate, when the row is the watched one.
    virtual void notify(const Row& row);
    // A count chosen by the timeline (0 for a row that is gone or renamed away).
    void tell(std::int64_t count);

private:
    std::shared_ptr<TimelineSubscriptionUpdate> m_delegate;
    QString m_observeRow;
    std::vector<std::shared_ptr<HighlightButton>> m_buttons;
};
