#include "tests/common/FuzzInputs.h"
#include "video/AngleVideoFieldColor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The field-colour fuzzer's seeds and every input it failed on, loaded as the file beside a video, saved and loaded
// again with the same colours.
TEST(FieldColorReplay, EveryFuzzedInputLoadsOrIsRefused)
{
    QTemporaryDir folder;
    replayFuzzInputs("field-color", [&](const QByteArray& bytes) {
        const QString path = folder.filePath("input.fieldColor");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const auto colors = AngleVideoFieldColor::load(path);
        if (!colors)
            return false;
        const QString again = folder.filePath("again.fieldColor");
        EXPECT_TRUE(colors->save(again));
        const auto reloaded = AngleVideoFieldColor::load(again);
        EXPECT_TRUE(reloaded && reloaded->items == colors->items);
        return true;
    });
}
