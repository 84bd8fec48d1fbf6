#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

// The fuzzer's seeds (both layouts and the enciphered form) and every input it failed on, loaded into a board and
// written back out.
TEST(HighlightschemeReplay, EveryFuzzedInputLoadsOrIsRefused)
{
    replayFuzzInputs("highlightscheme", [](const QByteArray& bytes) {
        const auto contents = HighlightschemeFile::parse(bytes);
        if (!contents)
            return false;
        auto scheme = Highlightscheme::create();
        std::optional<bool> loaded;
        HighlightschemeFile::load(scheme, contents->dictionary, nullptr, [&loaded](bool done) { loaded = done; });
        EXPECT_TRUE(waitUntil([&] { return loaded.has_value(); }));
        if (loaded.value_or(false)) {
            EXPECT_TRUE(HighlightschemeFile::parse(HighlightschemeFile::jsonData(*scheme)));
        }
        return loaded.value_or(false);
    });
}
