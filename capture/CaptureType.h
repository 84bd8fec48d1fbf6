#pragma once

#include <QString>

#include <optional>

// The kind of a capture source as stored text: an attached camera ("Camera") or a network camera ("IP").
enum class CaptureType { Camera, IP };

QString captureTypeRawValue(CaptureType type);
// The kind whose text is exactly `rawValue`; none for any other text (no case folding, no trimming).
std::optional<CaptureType> captureTypeFromRawValue(const QString& rawValue);
