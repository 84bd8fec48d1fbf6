#pragma once

#include "reports/ReportItemLabel.h"

#include <QImage>

#include <optional>

// A label with a picture behind its text. The picture is stored in the report as Base64 PNG text under
// "backgroundImage" ("" without one); any picture imageFromBase64 reads is taken, and written back as PNG. The
// colour of the background end point tints the picture; the tinted copy is kept until the colour or the picture
// changes, and the tint stays when the end point stops delivering a colour.
class ReportItemImage : public ReportItemLabel {
public:
    // A new empty image item: the label's default look and graph, 150 × 150, no picture.
    static std::shared_ptr<ReportItemImage> create();
    static std::shared_ptr<ReportItemImage> fromDictionary(const QJsonObject& dictionary);

    using ReportItemLabel::ReportItemLabel;

    QJsonObject dictionary() const override;

    const std::optional<QImage>& image() const { return m_image; }
    const std::optional<QString>& imageBase64() const { return m_imageBase64; }
    // Keeps the Base64 copy in step (none when the picture cannot be encoded) and drops the tint.
    void setImage(std::optional<QImage> image);
    const std::optional<QColor>& tintedColor() const { return m_tintedColor; }
    const std::optional<QImage>& tintedImage() const { return m_tintedImage; }
    // Forgets the tint (the inspector does when the background result is switched).
    void clearTint();

    // Text and colours as a label's (without the automatic contrast colour), the picture and the last tint colour.
    ReportItemResult defaultResult() override;
    // The label's result, with the picture tinted in its background colour.
    ReportItemResult computeResult() override;

private:
    std::optional<QImage> m_image;
    std::optional<QString> m_imageBase64;
    std::optional<QColor> m_tintedColor;
    std::optional<QImage> m_tintedImage;
};
