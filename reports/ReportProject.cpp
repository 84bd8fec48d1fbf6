#include "reports/ReportProject.h"

#include "reports/ReportRowRecords.h"

#include <atomic>

namespace {

std::atomic<int> reportProjectNumbers { 0 };

} // namespace

ReportProject::ReportProject()
    : m_recordNumber(reportProjectNumbers.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

std::shared_ptr<const ReportRowRecords> ReportProject::takePreparedRecords(
    const std::shared_ptr<Row>&, int, const QHash<QString, QString>&) const
{
    return nullptr;
}
