#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>

#include <optional>
#include <vector>

// Changes the alpha of a picture's pixels by hue ranges. The ranges are kept packed for the per-pixel pass: each
// range's two bounds as 32-bit floats in the machine's byte order, 8 bytes a range, nothing else. Callers construct
// it; it has no name to be looked up by.
//
// The rule: the hue of a pixel on a 0-1 scale (the colour wheel's angle / 360); a pixel whose hue lies in a range
// [X, Y], both ends included, becomes fully transparent, where X > Y wraps past 1 ([0.9, 0.1] is 0.9-1 and 0-0.1).
// Other pixels, and greys (no hue), keep their alpha.
class RemoveAlphaFilter {
public:
    QImage inputImage;

    const std::optional<std::vector<QPointF>>& hueRanges() const { return m_hueRanges; }
    // Keeps the packed form in step; none for a missing or empty list.
    void setHueRanges(std::optional<std::vector<QPointF>> ranges);
    const std::optional<QByteArray>& dataHueRanges() const { return m_dataHueRanges; }

    void setDefaults() { }
    // Nothing without an input image; the input as it is without ranges; else the picture with the rule applied,
    // premultiplied input staying premultiplied (transparent pixels all 0), any other format as ARGB32.
    std::optional<QImage> outputImage() const;

    // The rule for one non-premultiplied pixel, with `count` ranges packed as in dataHueRanges.
    static QRgb colorFilterKernel(QRgb pixel, const float* ranges, int count);

private:
    std::optional<std::vector<QPointF>> m_hueRanges;
    std::optional<QByteArray> m_dataHueRanges;
};
