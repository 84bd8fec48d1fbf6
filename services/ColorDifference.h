#pragma once

#include "services/ColorExtensions.h"

#include <QColor>

#include <compare>

// How different two colours are, measured in the CIE colour spaces. Components are the colours' own sRGB red,
// green and blue, read as they are.

enum class DeltaEFormula : int { euclidean = 0, CIE76 = 1, CIE94 = 2, CIEDE2000 = 3 };

// The category of a difference value, carrying the value. Results are ordered by their value alone; they are
// equal when category and value are.
class ColorDifferenceResult {
public:
    enum class Category { indentical, similar, close, near, different, far };

    // exactly 0 identical, up to 1 similar, 2 close, 10 near, 50 different; anything else (NaN too) far.
    explicit ColorDifferenceResult(double value);

    Category category() const { return m_category; }
    double value() const { return m_value; }

    bool operator==(const ColorDifferenceResult& other) const
    {
        return m_category == other.m_category && m_value == other.m_value;
    }
    std::partial_ordering operator<=>(const ColorDifferenceResult& other) const { return m_value <=> other.m_value; }

private:
    Category m_category;
    double m_value;
};

// CIE76: the distance in L*a*b*.
double deltaE76(const LabComponents& first, const LabComponents& second);
// CIEDE2000 with kL = kC = kH = 1 (Sharma, Wu and Dalal's formulation); symmetric.
double deltaE2000(const LabComponents& first, const LabComponents& second);

// The difference of `color` to `other` by `formula`, rounded to two decimals (halves to even) and classified.
// CIE94 weighs by the chroma of `color`, so that one is not symmetric.
ColorDifferenceResult colorDifference(const QColor& color, const QColor& other, DeltaEFormula formula);
