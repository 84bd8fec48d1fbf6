/*
 * Keeps the one window implementation in ApplicationScoped: install hands over ownership and
 * shared looks it up.
 */
#include "reports/ReportWindows.h"

#include "platform/ApplicationScoped.h"

ReportWindows::~ReportWindows() = default;

ReportWindows* ReportWindows::shared()
{
    return ApplicationScoped<ReportWindows>::get();
}

void ReportWindows::install(std::unique_ptr<ReportWindows> windows)
{
    ApplicationScoped<ReportWindows>::install(std::move(windows));
}
