#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The newest version the maker offers, as the last version check read it from the version feed. The feed is a
// JSON object: "build" (integer), "version" (text, required), "notes" (plain text), "link" (the download page,
// HTTPS only) and "beta" (Boolean), and for an update the application downloads itself "package" (the package's
// HTTPS address), "sha256" (its SHA-256 as hexadecimal) and "size" (its bytes, optional). Main thread only.
struct AvailableVersion {
    std::optional<qint64> versionBuild;
    QString versionNumber;
    QString versionNotes;
    // Empty when the feed named no HTTPS page: the configured download page stands in.
    QString versionLink;
    bool versionBeta = false;
    // The package to download, empty unless the feed gave an HTTPS address with a well-formed hash.
    QString versionPackage;
    // The package's SHA-256, lower-case hexadecimal.
    QString versionHashZIP;
    std::optional<qint64> versionPackageSize;
    // The last check reached the feed and read it.
    bool didOnlineCheck = false;

    // Larger feeds are refused unread.
    static constexpr qint64 maximumFeedSize = 64 * 1024;
    static constexpr int maximumVersionLength = 64;

    // The record the checks fill.
    static AvailableVersion& shared();

    // Reads a feed; an error says what is wrong with it. `didOnlineCheck` of the result is true.
    static Expected<AvailableVersion> fromFeed(const QByteArray& bytes);

    // Offered only with a build number above the running one; version texts are never compared.
    bool offersUpdate(qint64 runningBuild) const { return versionBuild && runningBuild < *versionBuild; }
    bool offersPackage() const { return !versionPackage.isEmpty() && !versionHashZIP.isEmpty(); }
};
