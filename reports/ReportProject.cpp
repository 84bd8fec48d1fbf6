/*
 * Numbers projects from 1 with an atomic process-wide count, leaving 0 unused.
 */
#include "reports/ReportProject.h"

#include <atomic>

namespace {

std::atomic<int> reportProjectNumbers { 0 };

} // namespace

ReportProject::ReportProject()
    : m_recordNumber(reportProjectNumbers.fetch_add(1, std::memory_order_relaxed) + 1)
{
}
