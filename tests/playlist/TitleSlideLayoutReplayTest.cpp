#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

// The fuzzer's seeds and every input it failed on, read as a layout and as a preset file's style.
TEST(TitleSlideLayoutReplay, TheLayoutAndStyleReadersAnswerEveryFuzzedInput)
{
    replayFuzzInputs("title-slide-layout", [](const QByteArray& bytes) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (!document.isObject())
            return false;
        const QVariantMap dictionary = document.object().toVariantMap();
        const auto layout = PlaylistTitleSlideLayout::initFromDictionary(dictionary, {});
        const auto style = PlaylistTitleSlideStyle::initFromDictionary(dictionary, true, {});
        if (layout) {
            // What was read writes back as it reads.
            const auto again = PlaylistTitleSlideLayout::initFromDictionary(layout->dictionary(false), {});
            EXPECT_TRUE(again && again->items().size() == layout->items().size());
            return true;
        }
        return PlaylistTitleSlideStyle::backgroundPicture(style).has_value();
    });
}
