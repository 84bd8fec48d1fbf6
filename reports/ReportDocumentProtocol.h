#pragma once

#include <QString>

#include <memory>
#include <vector>

class HighlightVariable;
class Timeline;

// What a report panel and its read-only canvas ask of the document whose data they show (a project or a
// stand-alone playlist).
// Main thread only.
class ReportDocumentProtocol {
public:
    using VariableList = std::vector<std::shared_ptr<HighlightVariable>>;

    virtual ~ReportDocumentProtocol() = default;

    // The timeline the reports are computed over, or null.
    virtual const std::shared_ptr<Timeline>& timeline() const = 0;
    // The highlights chosen before a report's click selects its own.
    virtual void clearSelection() = 0;
    // Plays what is selected now; `fromReport` tells that a report's click selected it.
    virtual void playSelectedHighlights(bool fromReport) = 0;
    // The report's variables after the analyst changed one in a selector.
    virtual void storeReportVariables(const VariableList& variables) = 0;
    // Opens the report file in the document's panel and lists it.
    virtual void addReport(const QString& path) = 0;
    // The panel's bookkeeping of its files, each saved: a tab closed (listed or not), the report shown, every tab
    // closed.
    virtual void removeReport(const QString& path) = 0;
    virtual void setLastReport(const QString& path) = 0;
    virtual void forgetReports() = 0;
};
