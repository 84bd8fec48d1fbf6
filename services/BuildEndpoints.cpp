#include "services/BuildEndpoints.h"

// Only this file is compiled with the addresses, so that a new address rebuilds nothing else.
#ifndef QUORLANE_ANALYTICS_URL
#define QUORLANE_ANALYTICS_URL ""
#endif
#ifndef QUORLANE_ISSUE_REPORT_URL
#define QUORLANE_ISSUE_REPORT_URL ""
#endif
#ifndef QUORLANE_ISSUE_REPORT_FALLBACK_URL
#define QUORLANE_ISSUE_REPORT_FALLBACK_URL ""
#endif
#ifndef QUORLANE_SUPPORT_ADDRESS
#define QUORLANE_SUPPORT_ADDRESS ""
#endif

QString BuildEndpoints::analyticsSessionsUrl()
{
    return QStringLiteral(QUORLANE_ANALYTICS_URL);
}

QString BuildEndpoints::issueReportUrl()
{
    return QStringLiteral(QUORLANE_ISSUE_REPORT_URL);
}

QString BuildEndpoints::issueReportFallbackUrl()
{
    return QStringLiteral(QUORLANE_ISSUE_REPORT_FALLBACK_URL);
}

QString BuildEndpoints::supportAddress()
{
    return QStringLiteral(QUORLANE_SUPPORT_ADDRESS);
}
