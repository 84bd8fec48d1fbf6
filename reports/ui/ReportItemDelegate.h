#pragma once

#include <memory>

class Report;
class ReportItem;

// Told by a variable selector's combo box that the analyst chose or typed a new value; the read-only canvas has
// the report's results computed again.
class ReportItemDelegate {
public:
    virtual ~ReportItemDelegate() = default;
    virtual void variableChanged(const std::shared_ptr<Report>& report, const std::shared_ptr<ReportItem>& item) = 0;
};
