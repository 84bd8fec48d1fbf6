#pragma once

#include "services/Bundle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkReply;

// Facts about the application and the machine that documents, reports and the remote link carry.
// Nothing is cached; every function may be called from any thread.

// "<short version> (<build>)", "0.0.0" and "0" standing in for what the bundle lacks.
QString appVersionString(const Bundle& bundle = Bundle::main());
// The build as an integer; 0 when it is not a plain decimal integer.
qint64 buildNumber(const Bundle& bundle = Bundle::main());

// "Version <major>.<minor>[.<patch>] (<build>)", the patch only when above 0. Here the build is the kernel release.
QString osVersionString();
QString osVersionString(int major, int minor, int patch, const QString& build);

// A stable identity of this machine, derived from the systemd machine identity under a key of the application's
// own (the raw identity must not leave the machine); without one, a UUID made once and kept in the settings.
QString deviceIdentifier();
QString deviceIdentifier(const QString& machineIdPath);

QString hardwareModel();
// "<online>/<configured> Cores".
QString processorCountDescription();

// Free bytes of the file system holding `path`; nothing (and a log line) when it cannot be queried.
std::optional<qint64> freeDiskSpace(const QString& path);
// Free space of "/" in decimal units ("512.3 GB"); "Unknown" when it cannot be read.
QString freeDiskSpaceDescription();
// A byte count in decimal units as a file manager shows it.
QString byteCountDescription(qint64 bytes);

// The machine field of the kernel identification ("x86_64"); nothing when unreadable or not ASCII.
std::optional<QString> cpuArchitecture();
// Codes of the current locale ("en", "NL"); "unavailable" when it has none.
QString languageCode();
QString regionCode();

// Numeric addresses of the interfaces that are up, running and not loopback, IPv6 link-local left out. With IPv6
// the IPv6 addresses come first, in reverse order of the system's list, then the IPv4 ones in the system's order.
QStringList localIPAddresses(bool ipv4Only);

// Reads the public-address endpoint's answer, a JSON object with the string "ip", and calls `completion` exactly
// once with the address or with nothing. `httpStatus` is nothing when the answer was not HTTP.
void fetchJSONCompletion(const std::optional<QByteArray>& body, std::optional<int> httpStatus, bool failed,
    const std::function<void(std::optional<QString>)>& completion);
void fetchJSONCompletion(QNetworkReply* reply, const std::function<void(std::optional<QString>)>& completion);
