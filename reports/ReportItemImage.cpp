#include "reports/ReportItemImage.h"

#include "services/ImageExtensions.h"

#include <QBuffer>
#include <QImageReader>

namespace {

std::optional<QImage> storedPicture(const QString& base64)
{
    auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer(&*bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const int limit = ReportItemImage::maximumImageSide;
    if (!size.isValid() || size.width() > limit || size.height() > limit)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > limit || image.height() > limit)
        return std::nullopt;
    return image;
}

} // namespace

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
    const QString stored = dictionary.value(QLatin1String("backgroundImage")).toString();
    if (!stored.isEmpty())
        item->setImage(storedPicture(stored));
    item->readLabelKeys(dictionary);
    return item;
}

void ReportItemImage::setImage(std::optional<QImage> image)
{
    m_tintedColor.reset();
    m_tintedImage.reset();
    m_imageBase64 = image ? base64PNG(*image) : std::nullopt;
    m_image = std::move(image);
}

QJsonObject ReportItemImage::dictionary() const
{
    QJsonObject dictionary = ReportItemLabel::dictionary();
    dictionary.insert(QStringLiteral("backgroundImage"), m_imageBase64.value_or(QString()));
    return dictionary;
}
