#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlideStyle.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The title-slide layout of a playlist item and a preset file's style: the JSON read as a layout, and as a style
// with embedded pictures, then both written back out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "title_slide_layout_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QVariantMap dictionary = document.object().toVariantMap();
    if (const auto layout = PlaylistTitleSlideLayout::initFromDictionary(dictionary, {}))
        (void)QJsonDocument(QJsonObject::fromVariantMap(layout->dictionary(false))).toJson();
    const auto style = PlaylistTitleSlideStyle::initFromDictionary(dictionary, true, {});
    (void)QJsonDocument(QJsonObject::fromVariantMap(PlaylistTitleSlideStyle::dictionary(style, true))).toJson();
    return 0;
}
