#include "reports/ReportWindows.h"

namespace {

std::unique_ptr<ReportWindows>& installedReportWindows()
{
    static std::unique_ptr<ReportWindows> windows;
    return windows;
}

} // namespace

ReportWindows::~ReportWindows() = default;

ReportWindows* ReportWindows::shared()
{
    return installedReportWindows().get();
}

void ReportWindows::install(std::unique_ptr<ReportWindows> windows)
{
    installedReportWindows() = std::move(windows);
}
