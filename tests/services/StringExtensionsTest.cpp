/*
 * Checks the text helpers, from localized formatting, truncation and substrings to sorting,
 * regular expressions and dates in fixed formats. Lengths and offsets count whole characters as a
 * reader sees them, not UTF-16 units. Input that is out of range or does not match gives an empty
 * result instead of an error. Several tests loop over a table, where a new case is one more row.
 */
#include "services/StringExtensions.h"
#include "services/DateExtensions.h"
#include "services/LocalizedString.h"

#include <QRegularExpression>

#include <ctime>

#include <gtest/gtest.h>

TEST(LocalizedString, runsEveryTextThroughTheFormatter)
{
    // The text is formatted even without arguments, so a literal percent sign must be doubled.
    EXPECT_EQ(localizedString("100%%", "Percentage"), "100%");
    EXPECT_EQ(localizedString("Delete %@?", "Question", FormatArgument(QString("Row 1"))), "Delete Row 1?");
    // An empty optional leaves %d in the text, while %% still becomes a single percent sign.
    EXPECT_EQ(localizedString("%d%%", "Percentage", std::optional<FormatArgument>()), "%d%");
    EXPECT_EQ(localizedString("%d%%", "Percentage", std::optional<FormatArgument>(40)), "40%");
}

TEST(StringExtensions, truncates)
{
    struct Case {
        QString text;
        int n;
        TruncateMode mode;
        bool withEllipsis;
        QString expected;
    };
    // The ellipsis is not counted in n: cutting to 5 at the tail gives "abcde…". Text of at most n
    // characters stays as it is, and an n of zero or less gives nothing. The middle mode puts in
    // an ellipsis even when withEllipsis is false, and an odd n gives the front the extra
    // character: 5 becomes 3 + 2, "abc…gh".
    const std::vector<Case> cases = {
        { "abcdefgh", 0, TruncateMode::tail, true, "" },
        { "abcdefgh", -3, TruncateMode::head, true, "" },
        { "abcde", 5, TruncateMode::head, true, "abcde" },
        { "abcde", 5, TruncateMode::middle, true, "abcde" },
        { "abcde", 5, TruncateMode::tail, true, "abcde" },
        { "abcdefgh", 5, TruncateMode::tail, true, "abcde…" },
        { "abcdefgh", 5, TruncateMode::head, false, "defgh" },
        { "abcdefgh", 5, TruncateMode::head, true, "…defgh" },
        { "abcdefgh", 5, TruncateMode::middle, false, "abc…gh" },
        // Combining marks and emoji sequences count as one character and are never split.
        { "e\u0301e\u0301e\u0301e\u0301", 2, TruncateMode::tail, false, "e\u0301e\u0301" },
        { "👍🏽👍🏽👍🏽", 1, TruncateMode::head, false, "👍🏽" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncated(c.text, c.n, c.mode, c.withEllipsis), c.expected) << c.text.toStdString() << " " << c.n;
    const QString long40 = truncated(QString(50, u'x'), 40, TruncateMode::middle, false);
    EXPECT_EQ(long40, QString(20, u'x') + "…" + QString(20, u'x'));
}

TEST(StringExtensions, cleansText)
{
    EXPECT_FALSE(hasNonWhitespace(""));
    EXPECT_FALSE(hasNonWhitespace("  \n\r\n\t "));
    EXPECT_TRUE(hasNonWhitespace("  a "));
    // Breaks and tabs are dropped without a space in their place, so the words on either side
    // join.
    EXPECT_EQ(removingLineBreaksAndTabs("first\r\nsecond\r\n\tthird\n"), "firstsecondthird");
    EXPECT_EQ(removingLineBreaksAndTabs("keeps  spaces"), "keeps  spaces");
}

TEST(StringExtensions, cutsTokensBetweenDelimiters)
{
    struct Case {
        QString text;
        QChar opening;
        QChar closing;
        QStringList expected;
    };
    // A second opening before the closing starts the token again, so "[x[y]" gives "y" and "1.2.3
    // " gives "3". A closing without an opening, or an opening never closed, gives no token, but
    // an adjacent pair gives an empty one.
    const std::vector<Case> cases = {
        { "a [b] c [d]", '[', ']', { "b", "d" } },
        { "[x[y]", '[', ']', { "y" } },
        { "[]", '[', ']', { "" } },
        { "no brackets] here", '[', ']', {} },
        { "[open", '[', ']', {} },
        { "1.2.3 ", '.', ' ', { "3" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.text, c.opening, c.closing), c.expected) << c.text.toStdString();
}

TEST(StringExtensions, substringsCountCharacters)
{
    const QString text = "a👍🏽bcd"; // the emoji with its modifier is one character of four UTF-16 units
    EXPECT_EQ(characterCount(text), 5);
    // The last argument is a length here, but an end offset that is itself left out in
    // substringFromOffsetToOffset: length 2 from 1 and offsets 1 to 3 give the same text.
    EXPECT_EQ(substring(text, 1, 2), "👍🏽b");
    EXPECT_EQ(substringFromOffset(text, 2), "bcd");
    EXPECT_EQ(substringToOffset(text, 2), "a👍🏽");
    EXPECT_EQ(substringFromOffsetToOffset(text, 1, 3), "👍🏽b");
    // Turns a character offset into a UTF-16 index: one unit for "a" and four for the emoji make
    // 5.
    EXPECT_EQ(indexAtOffset(text, 2), 5);
    // Outside the text: clamped, and an end before the start gives nothing.
    EXPECT_EQ(substring(text, 3, 100), "cd");
    EXPECT_EQ(substringFromOffsetToOffset(text, 3, 1), "");
    EXPECT_EQ(substringFromOffset(text, 99), "");
}

TEST(StringExtensions, hashesAndMeasures)
{
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Text measures depend on the fonts of the machine, so sizes are compared with each other and
    // not with fixed numbers.
    EXPECT_GT(textSize("Goal"), textSize("G"));
    EXPECT_DOUBLE_EQ(textSize(""), 10.0);
    const QString words = "one two three four five six seven eight nine ten";
    // The narrow width wraps the words onto more lines, which makes the text taller.
    EXPECT_GT(boundingHeight(words, 40), boundingHeight(words, 4000));
}

TEST(StringExtensions, sortsNamesWithNumbersByValue)
{
    QStringList names { "Row 10", "row 3", "Row 2", "Attack", "Row 1" };
    sortLocalizedStandard(names);
    // Digits compare as numbers, so 2 comes before 10, and case does not separate the names: by
    // character code "row 3" would come last.
    EXPECT_EQ(names, (QStringList { "Attack", "Row 1", "Row 2", "row 3", "Row 10" }));
    EXPECT_LT(localizedStandardCompare("Row 2", "Row 10"), 0);
}

TEST(RegexHelpers, givesEveryGroupOfEveryMatch)
{
    const auto matches = regexMatches("v1.2 and v3", "v(\\d+)(?:\\.(\\d+))?");
    ASSERT_EQ(matches.size(), 2);
    // Entry 0 is the whole match and the groups follow.
    EXPECT_EQ(matches[0], (QStringList { "v1.2", "1", "2" }));
    // The optional group did not take part: still one entry per group.
    EXPECT_EQ(matches[1], (QStringList { "v3", "3", "" }));

    const QRegularExpression expression("(a)(b)?(c)");
    const auto match = expression.match("ac");
    // The bounds 1 and 4 give groups 1 to 3, with an empty text for the one that took no part.
    EXPECT_EQ(regexCaptures(match, 1, 4), (QStringList { "a", "", "c" }));
}

TEST(RegexHelpers, invalidPatternOrNoMatchGivesNothing)
{
    // The first two patterns are invalid and the third just finds nothing; the caller gets the
    // same empty list for both.
    EXPECT_TRUE(regexMatches("text", "(unclosed").isEmpty());
    EXPECT_TRUE(regexMatches("text", "[z-a]").isEmpty());
    EXPECT_TRUE(regexMatches("text", "\\d").isEmpty());
}

TEST(DateExtensions, parsesFixedFormatsInGMT)
{
    const auto day = dateFromDayString("2017-01-01");
    ASSERT_TRUE(day);
    // This is midnight in GMT, so the result does not depend on the machine's time zone.
    EXPECT_EQ(day->toSecsSinceEpoch(), 1483228800);
    EXPECT_EQ(day->timeSpec(), Qt::UTC);

    const auto moment = dateFromString("2021-06-30 23:59:58");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->toUTC(), QDateTime(QDate(2021, 6, 30), QTime(23, 59, 58), Qt::UTC));

    // The quotes mark T as literal text in the format.
    const auto withMilliseconds = dateFromString("2020-02-29T08:05:01.250", "yyyy-MM-dd'T'HH:mm:ss.SSS");
    ASSERT_TRUE(withMilliseconds);
    EXPECT_EQ(withMilliseconds->time(), QTime(8, 5, 1, 250));
}

TEST(DateExtensions, textThatDoesNotMatchGivesNothing)
{
    // The whole text must match and the day must exist: month 13, 30 February and a time after the
    // day all fail.
    for (const QString text : { "", "2017-13-01", "2017-02-30", "01-01-2017", "yesterday", "2017-01-01 12:00" })
        EXPECT_FALSE(dateFromDayString(text)) << text.toStdString();
    EXPECT_FALSE(dateFromString("2017-01-01"));
    EXPECT_FALSE(dateFromString("2017-01-01 25:00:00"));
}

TEST(DateExtensions, midnightLostToDaylightSavingStaysMidnightGMT)
{
    // In São Paulo 15 October 2017 began at 01:00 local time.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library read TZ again; without it the old zone could stay in use.
    tzset();
    const auto day = dateFromDayString("2017-10-15");
    // qgetenv returns a null array for a variable that was not set, which tells it apart from one
    // set to an empty text.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    // The zone is restored before the checks, because a failing ASSERT_TRUE leaves the test at
    // once and later tests would run in the wrong zone.
    tzset();
    ASSERT_TRUE(day);
    EXPECT_EQ(*day, QDateTime(QDate(2017, 10, 15), QTime(0, 0), Qt::UTC));
}
