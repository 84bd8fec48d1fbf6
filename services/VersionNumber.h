#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// A version as (major, minor), compared in that order; (0, 0) is a version that is unknown or unreadable.
// Patch and build never take part.
struct VersionNumber {
    qint64 major = 0;
    qint64 minor = 0;

    auto operator<=>(const VersionNumber&) const = default;

    // "2.3.1 (145)", "2.3 (145)" and "2.3.0" read (2, 3); "2.3" alone, "3", "unknown" and other text read (0, 0).
    static VersionNumber fromText(const QString& text);
};

// A decimal integer with an optional leading sign, within 64 bits; nothing for any other text.
std::optional<qint64> readInteger(const QString& text);
