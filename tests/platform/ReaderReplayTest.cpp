/*
 * Feeds stored inputs to the readers of keyed archives, property lists and the defaults file; each
 * must be answered with a value or a refusal, and what the defaults reader accepts must survive
 * being written and read again.
 */
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaultsFile.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzers' seeds and every input they failed on, through the readers as the fuzzers feed them.
TEST(ReaderReplay, KeyedArchivesAndPropertyListsAnswerEveryFuzzedInput)
{
    // Both readers get the inputs of both sets, whichever of the two a set is named after.
    for (const char* reader : { "keyed-unarchiver", "property-list" }) {
        replayFuzzInputs(reader, [](const QByteArray& bytes) {
            KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::foundationClasses();
            allowed.insert(QStringLiteral("NSIndexSet"));
            (void)KeyedUnarchiver::unarchivedObject(bytes, allowed);
            return PropertyList::fromData(bytes).hasValue();
        });
    }
}

TEST(ReaderReplay, TheDefaultsFileAnswersEveryFuzzedInputAndWritesBackWhatItRead)
{
    replayFuzzInputs("user-defaults", [](const QByteArray& bytes) {
        const auto values = UserDefaultsFile::read(bytes);
        if (!values)
            return false;
        const auto again = UserDefaultsFile::read(UserDefaultsFile::toBytes(*values));
        EXPECT_TRUE(again);
        // EXPECT_TRUE does not stop the lambda, so valueOr stands in when the second read has
        // failed.
        EXPECT_EQ(again.valueOr({}).keys(), values->keys());
        return true;
    });
}
