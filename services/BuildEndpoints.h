#pragma once

#include <QString>

// The maker's addresses as this build was configured with them (CMake cache variables, empty unless given):
// they are the defaults of the settings "AnalyticsSessionsURL", "IssueReportURL", "IssueReportFallbackURL" and
// "sportDetectionSupportAddress". An empty address means nothing is sent there.
struct BuildEndpoints {
    static QString analyticsSessionsUrl();
    static QString issueReportUrl();
    static QString issueReportFallbackUrl();
    static QString supportAddress();
};
