#pragma once

#include <QString>

#include <optional>

// The alignment of a text drawing, stored as "alignment" by its text.
enum class DrawingObjectTextAlignment { left, center, right };

// Only the exact texts "left", "center" and "right".
inline std::optional<DrawingObjectTextAlignment> drawingObjectTextAlignmentFromRaw(const QString& raw)
{
    if (raw == QLatin1String("left"))
        return DrawingObjectTextAlignment::left;
    if (raw == QLatin1String("center"))
        return DrawingObjectTextAlignment::center;
    if (raw == QLatin1String("right"))
        return DrawingObjectTextAlignment::right;
    return std::nullopt;
}

inline QString rawValue(DrawingObjectTextAlignment value)
{
    switch (value) {
    case DrawingObjectTextAlignment::left:
        return QStringLiteral("left");
    case DrawingObjectTextAlignment::center:
        return QStringLiteral("center");
    case DrawingObjectTextAlignment::right:
        break;
    }
    return QStringLiteral("right");
}
