#pragma once

#include "drawing/DrawingObjectDrawType.h"
#include "drawing/DrawingObjectLineType.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

// The value forms of the stored drawing dictionaries: numbers (a value that is not finite is written as 0),
// enumeration integers, Booleans, colour texts RRGGBB, rectangles and points in canvas fractions.
class DrawingObjectDictionary {
public:
    DrawingObjectDictionary() = delete;

    static QVariant number(double value);
    static QVariantMap rect(const QRectF& rect);
    static QVariantMap point(const QPointF& point);
    static QString colorText(const QColor& color);

    static std::optional<double> readNumber(const QVariant& value);
    // A number without fraction; Booleans and texts are none.
    static std::optional<long long> readInteger(const QVariant& value);
    static std::optional<bool> readBool(const QVariant& value);
    static std::optional<QString> readText(const QVariant& value);
    static std::optional<QRectF> readRect(const QVariant& value);
    static std::optional<QPointF> readPoint(const QVariant& value);
    // The hex forms of the colour helpers; nothing for anything else.
    static std::optional<QColor> readColor(const QVariant& value);

    // "drawType", an integer 0 to 3; nothing when missing or out of range.
    static std::optional<DrawingObjectDrawType> readDrawType(const QVariantMap& dictionary);
    // "lineType" 0 to 2, else the legacy "dashed" Boolean (solid when absent).
    static DrawingObjectLineType readLineType(const QVariantMap& dictionary);
    // The readable points of a list (other entries skipped), or nothing when the value is no list or holds more
    // than `limit` entries.
    static std::optional<std::vector<QPointF>> readPoints(const QVariant& value, qsizetype limit);
    static QVariantList points(const std::vector<QPointF>& points);

    static double numberOr(const QVariantMap& dictionary, const char* key, double fallback);
    static bool boolOr(const QVariantMap& dictionary, const char* key, bool fallback);
};
