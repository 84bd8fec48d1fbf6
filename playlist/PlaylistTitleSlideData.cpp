/*
 * Converts a title slide's content to and from its stored dictionary, in which the picture appears
 * as the MD5 digest of its PNG data and not as pixels. Writing computes that digest anew; reading
 * turns it back into a file name and ends with either the loaded picture or the kept digest, not
 * both. The placeholder content for layout previews is drawn and tinted here as well.
 */
#include "playlist/PlaylistTitleSlideData.h"

#include "services/DataExtensions.h"
#include "services/ImageExtensions.h"
#include "services/PackageFiles.h"

#include "platform/Localized.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace {

// A picture frame with a landscape in it, in black on clear, to be tinted.
QImage placeholderFramePicture()
{
    QImage picture(512, 384, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so it reaches 9 pixels beyond the rectangle: 16 - 9
    // leaves 7 clear pixels at the edges and the stroke is not cut off.
    painter.setPen(QPen(Qt::black, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(16, 16, 480, 352), 24, 24);
    // The disc and the hills are plain fills; with the wide pen still set they would grow by 9
    // pixels all round.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(370, 110), 36, 36);
    QPainterPath hills;
    hills.moveTo(60, 320);
    hills.lineTo(190, 150);
    hills.lineTo(280, 260);
    hills.lineTo(340, 200);
    hills.lineTo(452, 320);
    hills.closeSubpath();
    painter.drawPath(hills);
    return picture;
}

} // namespace

// The digest covers the encoded bytes, so a change in how pngData encodes would give the same
// pixels another name.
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
    // Without a text here, both image and importImageMD5 stay empty.
    if (digest.typeId() != QMetaType::QString)
        return data;
    const QString name = digest.toString();
    // For a folder P/titleSlides, absolutePath gives P, the bound handed to the reader. A trailing
    // slash would make the bound the folder itself.
    if (!titleSlidesFolder.isEmpty() && isPictureDigest(name)) {
        // The folder lies in its package, which the picture may not leave.
        if (auto loaded = PackageFiles::readPicture(
                QDir(titleSlidesFolder).filePath(name + ".png"), QFileInfo(titleSlidesFolder).absolutePath())) {
            data.image = std::move(*loaded);
            return data;
        }
    }
    // The text is kept even when it is no digest, so test it with isPictureDigest before building
    // a path from it.
    data.importImageMD5 = name;
    return data;
}

PlaylistTitleSlideData PlaylistTitleSlideData::copy() const
{
    PlaylistTitleSlideData result;
    result.title = title;
    result.subtitle = subtitle;
    result.text = text;
    // QImage shares its pixels until one side changes them, so this costs little.
    result.image = image;
    return result;
}

const PlaylistTitleSlideData& PlaylistTitleSlideData::makePlaceholder()
{
    // Built at the first call, so the localized texts keep the language in force at that moment.
    static const PlaylistTitleSlideData placeholder = [] {
        PlaylistTitleSlideData data;
        data.isPreview = true;
        data.title = localized("Title", "Title for a playlist slide layout type, used as placeholder");
        data.subtitle = localized("Subtitle", "Title for a playlist slide layout type, used as placeholder");
        data.text = QStringLiteral(
            "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Praesent tempor libero nec sapien dictum "
            "lobortis. Donec vitae libero nisi. Aliquam sit amet hendrerit eros. Praesent porta massa eget pretium "
            "sagittis. Quisque mi metus, convallis ac mi at, auctor pellentesque tortor. Nam risus ipsum, volutpat "
            "eu erat id, congue venenatis urna. Fusce a fermentum tortor, sed facilisis quam. Donec quam lectus, "
            "rhoncus in dignissim ut, elementum vitae turpis.");
        // The application's orange.
        data.image = tinted(placeholderFramePicture(), QColor::fromRgbF(1.0, 0.5, 0.0));
        return data;
    }();
    return placeholder;
}
