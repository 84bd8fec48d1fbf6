#pragma once

#include "timeline/TimelineSubscriptionUpdate.h"

#include <QString>

#include <cstdint>

// A calculated variable of a tagging board: the number of highlights of the row named by its search parameter,
// shown in the captions of its buttons wherever "[name]" is written.
class HighlightVariableCalculation : public TimelineSubscriptionUpdate {
public:
    explicit HighlightVariableCalculation(QString searchParam = {});
    HighlightVariableCalculation(QString name, QString searchParam);

    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    const QString& searchParam() const { return m_searchParam; }
    void setSearchParam(QString searchParam) { m_searchParam = std::move(searchParam); }
    std::int64_t currentCount() const { return m_currentCount; }

    // Takes the count, clears the buttons' cached captions and queues their redraw.
    void invalidate(std::int64_t count, const std::vector<std::shared_ptr<HighlightButton>>& buttons) override;

private:
    QString m_name;
    QString m_searchParam;
    std::int64_t m_currentCount = 0;
};
