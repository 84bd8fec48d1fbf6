#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>

#include <optional>
#include <vector>

// Changes the alpha of a picture's pixels by hue ranges. The ranges are kept packed for the per-pixel pass: each
// range's two bounds as 32-bit floats in the machine's byte order, 8 bytes a range, nothing else. Callers construct
// it; it has no name to be looked up by.
class RemoveAlphaFilter {
public:
    QImage inputImage;

    const std::optional<std::vector<QPointF>>& hueRanges() const { return m_hueRanges; }
    // Keeps the packed form in step; none for a missing or empty list.
    void setHueRanges(std::optional<std::vector<QPointF>> ranges);
    const std::optional<QByteArray>& dataHueRanges() const { return m_dataHueRanges; }

    void setDefaults() { }
    // Nothing without an input image; the input as it is without ranges. The per-pixel pass for given ranges is
    // not part of this build, so with ranges there is no output.
    std::optional<QImage> outputImage() const;

private:
    std::optional<std::vector<QPointF>> m_hueRanges;
    std::optional<QByteArray> m_dataHueRanges;
};
