/*
 * Builds, reads, stores and computes the item that puts a picture behind a label's text.
 * computeResult runs the label's computation, which calls back into defaultResult here for the
 * picture and the last tint colour, and then swaps the picture for its tinted copy. Pictures come
 * in through setImage, so that the picture, its Base64 text and the tint change together.
 */
#include "reports/ReportItemImage.h"

#include "services/ImageExtensions.h"

std::shared_ptr<ReportItemImage> ReportItemImage::create()
{
    auto item = std::make_shared<ReportItemImage>(Construction(), ReportItemType::image);
    item->addDefaultBlocks();
    return item;
}

std::shared_ptr<ReportItemImage> ReportItemImage::fromDictionary(const QJsonObject& dictionary)
{
    const auto frame = storedFrame(dictionary);
    if (!frame || frame->type != ReportItemType::image)
        return nullptr;
    auto item = std::make_shared<ReportItemImage>(Construction(), ReportItemType::image);
    item->readBaseKeys(*frame, dictionary);
    item->readLabelKeys(dictionary);
    const QString stored = dictionary.value(QLatin1String("backgroundImage")).toString();
    if (!stored.isEmpty())
        item->setImage(imageFromBase64(stored));
    return item;
}

void ReportItemImage::setImage(std::optional<QImage> image)
{
    clearTint();
    // Encoded before the move below, which would leave nothing to encode.
    m_imageBase64 = image ? base64PNG(*image) : std::nullopt;
    m_image = std::move(image);
}

void ReportItemImage::clearTint()
{
    m_tintedColor.reset();
    m_tintedImage.reset();
}

QJsonObject ReportItemImage::dictionary() const
{
    QJsonObject dictionary = ReportItemLabel::dictionary();
    dictionary.insert(QStringLiteral("backgroundImage"), m_imageBase64.value_or(QString()));
    return dictionary;
}

ReportItemResult ReportItemImage::defaultResult()
{
    ReportItemResult result;
    result.value = displayText();
    if (!result.value)
        result.value = stringValueResult() ? QStringLiteral("?") : QString();
    result.textColor = textColor();
    // Handing back the last tint colour makes computeResult find it again and reuse the tinted
    // copy when no end point delivers another.
    result.backgroundColor = m_tintedColor;
    result.image = m_image;
    result.imageOpacity = 1.0;
    return result;
}

ReportItemResult ReportItemImage::computeResult()
{
    ReportItemResult result = ReportItemLabel::computeResult();
    if (result.backgroundColor) {
        if (m_tintedColor && *m_tintedColor == *result.backgroundColor) {
            result.image = m_tintedImage;
        } else {
            // Without a picture the colour is still remembered, with no tinted copy.
            result.image
                = result.image ? std::optional<QImage>(tinted(*result.image, *result.backgroundColor)) : std::nullopt;
            m_tintedImage = result.image;
            m_tintedColor = result.backgroundColor;
        }
    }
    // Replaces the untinted result that the label's computeResult stored, and stores one even
    // without end-point data.
    setLastResult(result);
    return result;
}
