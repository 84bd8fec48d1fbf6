#pragma once

#include <QString>

#include <optional>

// The kind of a block of a report item's query graph; stored as its text.
enum class VPType {
    Highlights,
    ContainsEvent,
    ContainsTimedEvent,
    Color,
    Opacity,
    Timeline,
    EndPoint,
    Label,
    Combine,
    Conditional,
    Percentage,
    Limit,
    Range,
    Overlap,
    Exclusive,
    Number,
};

QString storedName(VPType type);
// Exactly one of the sixteen stored texts, else nothing.
std::optional<VPType> vpType(const QString& storedName);
// "Timeline" and "Number" take no inputs.
bool isSourceKind(VPType type);
