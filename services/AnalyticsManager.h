#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The usage sessions kept on this machine: the application's own and those the companion apps hand to the web
// server, one ".Qorlanalytics" file each in the folder "Analytics" of the application's data folder. Any thread.
class AnalyticsManager {
public:
    static constexpr const char* sessionExtension = "Qorlanalytics";

    // None when the system names no data folder for the user.
    static std::optional<QString> analyticsFolderURL();
    // Makes the folder (0700) and its missing parents; an existing folder or a failure is ignored.
    static void createAnalyticsFolder();
    // The session files directly inside the folder.
    static QStringList sessionFileURLs();
};
