#include "playlist/PlaylistTitleSlideData.h"

#include "services/DataExtensions.h"
#include "services/ImageExtensions.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> pictureDigest(const QImage& image)
{
    const auto png = pngData(image);
    if (!png)
        return std::nullopt;
    return md5HexString(*png);
}

bool isPictureDigest(const QString& text)
{
    return text.size() == 32 && dataFromHexString(text).has_value();
}

QVariantMap PlaylistTitleSlideData::dictionary() const
{
    QVariantMap result { { "title", title }, { "subtitle", subtitle }, { "text", text } };
    if (image) {
        if (const auto digest = pictureDigest(*image))
            result.insert("image", *digest);
    }
    return result;
}

PlaylistTitleSlideData PlaylistTitleSlideData::fromDictionary(
    const QVariantMap& dictionary, const QString& titleSlidesFolder)
{
    PlaylistTitleSlideData data;
    data.title = dictionary.value("title").toString();
    data.subtitle = dictionary.value("subtitle").toString();
    data.text = dictionary.value("text").toString();
    const QVariant digest = dictionary.value("image");
    if (digest.typeId() != QMetaType::QString)
        return data;
    const QString name = digest.toString();
    if (!titleSlidesFolder.isEmpty() && isPictureDigest(name)) {
        const QImage loaded(QDir(titleSlidesFolder).filePath(name + ".png"));
        if (!loaded.isNull()) {
            data.image = loaded;
            return data;
        }
    }
    data.importImageMD5 = name;
    return data;
}
