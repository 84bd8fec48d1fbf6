/*
 * Pins the digest and hex helpers to fixed results, and checks that input which cannot be read
 * gives nullopt and not an empty or partial value.
 */
#include "services/DataExtensions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
    // The length is given because the literal starts with a zero byte, where a C string would end.
    const QByteArray zeroFF("\x00\xff", 2);
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    // Empty text holds no pairs and gives empty bytes, which differs from nullopt. One bad last
    // pair refuses the whole text, and "+f", " f" and "0x" are forms a lenient number parser such
    // as strtol would accept.
    for (const Case& c : { Case { "00ff", zeroFF }, Case { "00FF", zeroFF }, Case { "", QByteArray() },
             Case { "0ff", std::nullopt }, Case { "g0", std::nullopt }, Case { "00ff00ff0g", std::nullopt },
             Case { "+f", std::nullopt }, Case { " f", std::nullopt }, Case { "0x", std::nullopt } })
        EXPECT_EQ(dataFromHexString(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(DataExtensions, FileDigestIsTheSha256OfTheWholeFileReadInPieces)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file closes as the lambda returns, so its bytes are flushed before the digest reads
    // them.
    const auto written = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };
    EXPECT_EQ(sha256HexOfFile(written("abc", "abc")),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(sha256HexOfFile(written("empty", QByteArray())),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // Across the 1 MiB pieces: the same digest as the bytes in one go.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so the pieces differ and a
    // swapped or repeated one changes the digest. The 17 extra bytes leave a short last piece.
    for (qsizetype index = 0; index < large.size(); ++index)
        large[index] = char(index * 131 % 251);
    EXPECT_EQ(sha256HexOfFile(written("large", large)), hexString(sha256(large)));
    EXPECT_EQ(sha256HexOfFile(folder.filePath("missing")), std::nullopt);
    // A folder cannot be digested and gives nullopt, like a missing file.
    EXPECT_EQ(sha256HexOfFile(folder.path()), std::nullopt);
}

} // namespace
