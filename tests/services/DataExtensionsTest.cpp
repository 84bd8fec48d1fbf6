#include "services/DataExtensions.h"

#include <gtest/gtest.h>

namespace {

TEST(DataExtensions, Md5NamesBytesWith32LowerCaseDigits)
{
    EXPECT_EQ(md5HexString(QByteArray()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5HexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const QString digest = md5HexString(QByteArray(100000, '\xff'));
    EXPECT_EQ(digest.size(), 32);
    EXPECT_EQ(digest, digest.toLower());
}

TEST(DataExtensions, HexTextGivesBytesOnlyWhenEveryPairIsHex)
{
    const QByteArray zeroFF("\x00\xff", 2);
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    for (const Case& c : { Case { "00ff", zeroFF }, Case { "00FF", zeroFF }, Case { "", QByteArray() },
             Case { "0ff", std::nullopt }, Case { "g0", std::nullopt }, Case { "00ff00ff0g", std::nullopt },
             Case { "+f", std::nullopt }, Case { " f", std::nullopt }, Case { "0x", std::nullopt } })
        EXPECT_EQ(dataFromHexString(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

} // namespace
