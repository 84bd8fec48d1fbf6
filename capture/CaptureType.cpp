/*
 * Maps the two kinds of capture source to their stored texts and back; both functions must use the
 * same texts.
 */
#include "capture/CaptureType.h"

QString captureTypeRawValue(CaptureType type)
{
    return type == CaptureType::IP ? QStringLiteral("IP") : QStringLiteral("Camera");
}

std::optional<CaptureType> captureTypeFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("Camera"))
        return CaptureType::Camera;
    if (rawValue == QLatin1String("IP"))
        return CaptureType::IP;
    return std::nullopt;
}
