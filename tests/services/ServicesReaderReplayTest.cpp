/*
 * Replays kept inputs through the readers of pasted images, database JSON columns, a fetched
 * address and angle layout files. replayFuzzInputs hands the bytes to a lambda, which checks what
 * must hold for whatever input it gets and returns whether the bytes could be read.
 */
#include "services/AngleLayoutFile.h"
#include "services/DatabaseJsonColumns.h"
#include "services/ImageExtensions.h"
#include "services/SystemInformation.h"
#include "tests/common/FuzzInputs.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// The seeds and kept reproducers of the readers of this layer's fuzzers, read as the application reads them.

TEST(PastedImageReplay, EveryFuzzedInputGivesPicturesOrNone)
{
    QTemporaryDir folder;
    replayFuzzInputs("pasted-image", [&](const QByteArray& bytes) {
        QMimeData pasted;
        pasted.setData("image/png", bytes);
        const auto fromData = readImage(&pasted);
        const QString path = folder.filePath("dropped.png");
        QFile file(path);
        // The same path serves every input, so the file is truncated; otherwise a shorter input
        // would keep the tail of a longer one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing writes out the buffered bytes before readImage opens the file by its URL.
        file.close();
        QMimeData dropped;
        dropped.setUrls({ QUrl::fromLocalFile(path) });
        const auto fromFile = readImage(&dropped);
        EXPECT_EQ(fromData.has_value(), fromFile.has_value()) << "pasted and dropped read alike";
        return fromData && fromFile;
    });
}

TEST(DatabaseJsonColumnsReplay, EveryFuzzedInputReadsOrIsNothing)
{
    replayFuzzInputs("database-json-columns", [](const QByteArray& bytes) {
        return DatabaseJsonColumns::rect(bytes).has_value() && DatabaseJsonColumns::hotKey(bytes).has_value();
    });
    // The replay checks no values, so one known column is compared number by number.
    const auto rect = DatabaseJsonColumns::rect(R"({"x":10,"y":20.5,"width":640,"height":360})");
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, QRectF(10, 20.5, 640, 360));
}

TEST(SystemInformationReplay, EveryFuzzedAnswerCompletesOnce)
{
    replayFuzzInputs("system-information", [](const QByteArray& bytes) {
        // The completion must run exactly once and before fetchJSONCompletion returns, since it
        // writes to these locals by reference.
        int calls = 0;
        std::optional<QString> address;
        fetchJSONCompletion(bytes, 200, false, [&](std::optional<QString> ip) {
            ++calls;
            address = ip;
        });
        EXPECT_EQ(calls, 1);
        return address.has_value();
    });
}

TEST(AngleLayoutFileReplay, EveryFuzzedFileIsALayoutNothingOrAReason)
{
    replayFuzzInputs("angle-layout-file", [](const QByteArray& bytes) {
        const auto read = AngleLayoutFile::parse(bytes);
        if (!read) {
            // A rejected file must come with a reason.
            EXPECT_FALSE(read.error().isEmpty());
            return false;
        }
        // Bytes that parse may still not describe a layout. That is no failure here, and a layout
        // without positions likewise counts as not read.
        const auto layout = AngleLayoutPreset::fromDictionary(*read);
        return layout && !layout->positions.empty();
    });
}
