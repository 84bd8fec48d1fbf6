#include "drawing/RemoveAlphaFilter.h"

void RemoveAlphaFilter::setHueRanges(std::optional<std::vector<QPointF>> ranges)
{
    m_hueRanges = std::move(ranges);
    if (!m_hueRanges || m_hueRanges->empty()) {
        m_dataHueRanges.reset();
        return;
    }
    QByteArray packed;
    packed.reserve(qsizetype(m_hueRanges->size() * 2 * sizeof(float)));
    for (const QPointF& range : *m_hueRanges) {
        for (const float bound : { float(range.x()), float(range.y()) })
            packed.append(reinterpret_cast<const char*>(&bound), sizeof bound);
    }
    m_dataHueRanges = std::move(packed);
}

std::optional<QImage> RemoveAlphaFilter::outputImage() const
{
    if (inputImage.isNull())
        return std::nullopt;
    if (!m_dataHueRanges || !m_hueRanges)
        return inputImage;
    return std::nullopt;
}
