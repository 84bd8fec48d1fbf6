#pragma once

#include <QJsonObject>
#include <QString>

// The version record of saved JSON documents:
// {"application": {"name": "Quorlane", "version": …}, "platform": {"name": "Linux", "version": …}}.
QJsonObject fileVersionHeader();

// True when the record names this application with a version whose (major, minor) is above the running one's.
// A record of another application, or with an unreadable version, never counts as newer. The platform does not
// matter: records written on other systems read the same.
bool isWrittenByNewerVersion(const QJsonObject& header);
bool isWrittenByNewerVersion(const QJsonObject& header, const QString& runningVersion);
