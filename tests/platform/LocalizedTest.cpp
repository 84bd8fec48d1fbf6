/*
 * Formats text from printf-style patterns and typed arguments, directly and through the lookup of
 * translatable text, and checks that a thrown error keeps its code and message.
 */
#include "platform/Error.h"
#include "platform/Localized.h"

#include <gtest/gtest.h>

TEST(Localized, formatsPrintfStyle)
{
    struct Case {
        const char* format;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    // An argument brings its own type, which the conversion need not match: %d prints the QString
    // "5" as 5, and %c turns 65 into A. `%2$@` picks the second argument wherever it stands in the
    // text.
    const std::vector<Case> cases = {
        {"%@ highlights", {QString("Goals")}, "Goals highlights"},
        {"%d of %ld", {3, 12L}, "3 of 12"},
        {"%.2f s", {1.5}, "1.50 s"},
        {"%lu%%", {42UL}, "42%"},
        {"%2$@ before %1$@", {QString("one"), QString("two")}, "two before one"},
        {"%03d", {7}, "007"},
        {"%@ and %@", {QString("only")}, "only and %@"}, // missing argument: kept as written
        {"50 %% off %y", {}, "50 % off %y"},              // not a conversion: kept
        {"%s/%d", {"text", QString("5")}, "text/5"},     // text converted for %d
        {"%c", {65}, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatString(c.format, c.arguments).toStdString(), c.expected) << c.format;
}

TEST(Localized, returnsTheTextWithoutATranslationAndFormatsArguments)
{
    EXPECT_EQ(localized("Add row", "Undo action name"), "Add row");
    // The second argument is a note on the text and does not reach the result.
    EXPECT_EQ(localized("%@ of %d", "Counter", QString("Goal"), 3), "Goal of 3");
}

namespace {
enum class SampleError { notFound, unreadable };
// The throw below hands over just a code; its message is expected to be this function's text.
QString localizedDescription(SampleError code)
{
    return code == SampleError::notFound ? QStringLiteral("The file was not found.")
                                         : QStringLiteral("The file could not be read.");
}
} // namespace

TEST(Error, carriesCodeAndMessage)
{
    try {
        throw CodedError<SampleError>(SampleError::unreadable);
    } catch (const Error& error) {
        EXPECT_EQ(error.localizedDescription(), "The file could not be read.");
        EXPECT_STREQ(error.what(), "The file could not be read.");
        EXPECT_EQ(dynamic_cast<const CodedError<SampleError>&>(error).code(), SampleError::unreadable);
    }
}
