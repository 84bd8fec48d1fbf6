/*
 * Checks the conversion between four-character texts and 32-bit codes in both directions,
 * including the texts that are refused and the codes that give no clean text.
 */
#include "media/FourCharCode.h"

#include <gtest/gtest.h>

TEST(FourCharCode, textsOfFourAsciiLettersRoundTrip)
{
    for (const char* text : { "avc1", "soun", "hvc1", "a b!" }) {
        const auto code = fourCharCode(QString::fromLatin1(text));
        ASSERT_TRUE(code) << text;
        EXPECT_EQ(fourCharCodeString(*code), QString::fromLatin1(text));
    }
    // The first character is the highest byte: 'a' is 0x61.
    EXPECT_EQ(fourCharCode("avc1"), 0x61766331u);
}

TEST(FourCharCode, onlyFourOneByteCharactersMakeACode)
{
    // Counting only characters or only bytes would let one through: "avé1" has four characters but
    // five UTF-8 bytes, "éé" four bytes but two characters.
    for (const QString& text : { QString("avc"), QString("avc1x"), QString(), QString::fromUtf8("av\u00e91"),
             QString::fromUtf8("\u00e9\u00e9") })
        EXPECT_FALSE(fourCharCode(text)) << text.toStdString();
}

TEST(FourCharCode, textStopsAtTheFirstZeroByteAndLosesOuterBlanks)
{
    EXPECT_EQ(fourCharCodeString(0), QString());
    EXPECT_EQ(fourCharCodeString(0x6d703420), "mp4"); // "mp4 "
    EXPECT_EQ(fourCharCodeString(0x20097820), "x"); // " \tx "
    EXPECT_EQ(fourCharCodeString(0x61006263), "a"); // 'a', 0, 'b', 'c'
    EXPECT_EQ(fourCharCodeString(0x0a616263), "\nabc"); // line breaks stay
    // Bytes that are not UTF-8 become replacement characters.
    const QString text = fourCharCodeString(0x61ff6263);
    // The number of replacement characters is left open; only the neighbours must survive.
    EXPECT_TRUE(text.startsWith('a'));
    EXPECT_TRUE(text.contains(QChar(0xfffd)));
    EXPECT_TRUE(text.endsWith("bc"));
}
