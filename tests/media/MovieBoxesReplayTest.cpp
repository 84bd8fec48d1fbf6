#include "media/MovieDataReferences.h"
#include "tests/common/FuzzInputs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The movie-box fuzzer's seeds and every input it failed on, walked for the first video track's data references:
// the seeds are one self-contained movie and one that keeps its samples elsewhere.
TEST(MovieBoxesReplay, EveryFuzzedInputIsReadOrRefused)
{
    QTemporaryDir folder;
    replayFuzzInputs("movie-boxes", [&](const QByteArray& bytes) {
        const QString path = folder.filePath("input.mov");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return firstVideoTrackHasExternalData(path).hasValue();
    });
    const auto read = [](const char* seed) {
        return firstVideoTrackHasExternalData(sourceDir() + "/fuzz/corpus/movie-boxes/" + seed);
    };
    EXPECT_EQ(read("self-contained.mov").valueOr(true), false);
    EXPECT_EQ(read("reference.mov").valueOr(false), true);
}
