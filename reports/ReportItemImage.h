#pragma once

#include "reports/ReportItemLabel.h"

#include <QImage>

#include <optional>

// A label with a picture behind its text. The picture is stored in the report as Base64 PNG text under
// "backgroundImage" ("" without one); pictures larger than maximumImageSide on a side are not decoded.
class ReportItemImage : public ReportItemLabel {
public:
    static constexpr int maximumImageSide = 8192;

    // A new empty image item: the label's default look and graph, 150 × 150, no picture.
    static std::shared_ptr<ReportItemImage> create();
    static std::shared_ptr<ReportItemImage> fromDictionary(const QJsonObject& dictionary);

    using ReportItemLabel::ReportItemLabel;

    QJsonObject dictionary() const override;

    const std::optional<QImage>& image() const { return m_image; }
    const std::optional<QString>& imageBase64() const { return m_imageBase64; }
    // Keeps the Base64 copy in step (none when the picture cannot be encoded) and drops the tinted copy.
    void setImage(std::optional<QImage> image);
    const std::optional<QColor>& tintedColor() const { return m_tintedColor; }

private:
    std::optional<QImage> m_image;
    std::optional<QString> m_imageBase64;
    std::optional<QColor> m_tintedColor;
    std::optional<QImage> m_tintedImage;
};
