/*
 * Pins down two AES-256-CBC layers and the digest helpers against fixed vectors, then checks the
 * keys the application resolves at run time. AES puts a fresh 16-byte IV in front of its cipher
 * text and reports failures through an AESError, while AESWithIV works on raw bytes under an IV
 * the caller supplies. The tests use each layer to check the other: cipher text made with
 * AESWithIV is prefixed with its IV and read by AES, and AES output is split and recomputed with
 * AESWithIV.
 */
#include "platform/UserDefaults.h"
#include "services/AES.h"
#include "services/AESWithIV.h"
#include "services/DataExtensions.h"
#include "services/DocumentCipherKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/services/PreferencesTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A key of the tests' own; the product's keys never appear here.
const QString testKey = QStringLiteral("0123456789ABCDEF0123456789abcdef");
const QByteArray fixedIV = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QString fixedPlain = QString::fromUtf8("{\"title\":\"Eckball Ü\"}");
// openssl enc -aes-256-cbc -K <hex of testKey> -iv 000102…0f, for the 22 UTF-8 bytes of fixedPlain.
const QByteArray fixedCipher = QByteArray::fromHex("fa0280633fc5d6a2b26f2833b85a20c1b4d5f16f57cfd68f4a7df3b3b03faeb2");

// Dereferences the optional unchecked, which holds only while testKey keeps exactly 32 characters.
AES testCipher()
{
    return *AES::withKeyString(testKey);
}

// Uses EXPECT because gtest's ASSERT macros need a void function. A failed encryption therefore
// comes back as an empty array, and callers that slice the result should check its size first.
QByteArray encrypted(const QString& text)
{
    AESError error {};
    const std::optional<QByteArray> data = testCipher().encrypt(text, &error);
    EXPECT_TRUE(data.has_value()) << int(error);
    return data.value_or(QByteArray());
}
} // namespace

TEST(AES, ReadsTheFixedLayoutOfAnotherImplementation)
{
    const std::optional<QString> text = testCipher().decrypt(fixedIV + fixedCipher);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, fixedPlain);
}

TEST(AES, WritesTheIVThenTheCipherTextOfThatIV)
{
    const QByteArray data = encrypted(fixedPlain);
    // The 22 bytes are padded with 10 more to reach 32, after the 16-byte IV. This must be an
    // ASSERT, since first(16) and sliced(16) below require that length.
    ASSERT_EQ(data.size(), 16 + 32);
    // Re-encipher under the IV it chose: the rest of the file must be exactly that cipher text.
    const auto withIV = AESWithIV::withKey(testKey, data.first(16));
    ASSERT_TRUE(withIV.has_value());
    EXPECT_EQ(withIV->crypt(fixedPlain.toUtf8(), CipherOperation::encrypt), data.sliced(16));
}

TEST(AES, SizesAndRoundTrips)
{
    // Padding is always added, even to text that already fills its blocks: 0 and 15 bytes both
    // give 16 + 16 = 32, but 16 bytes need a second block, giving 16 + 32 = 48. 1000 bytes round
    // up to 63 blocks, or 1008. The multi-byte text counts by its UTF-8 length, 25 bytes, hence
    // 32.
    struct Case {
        QString text;
        qsizetype size;
    };
    const Case cases[] = {
        { QString(), 32 },
        { QString(15, u'a'), 32 },
        { QString(16, u'a'), 48 },
        { QString::fromUtf8("Ü€ — 😀 multi-byte"), 16 + 32 },
        { QString(1000, u'x'), 16 + 1008 },
    };
    for (const Case& c : cases) {
        const QByteArray data = encrypted(c.text);
        EXPECT_EQ(data.size(), c.size) << c.text.size();
        EXPECT_EQ(testCipher().decrypt(data), c.text);
    }
}

TEST(AES, SameTextTwiceGivesDifferentBytes)
{
    const QByteArray first = encrypted(QStringLiteral("board"));
    const QByteArray second = encrypted(QStringLiteral("board"));
    EXPECT_NE(first, second);
    // Differing IVs are what make equal texts encrypt differently; a constant IV would reveal that
    // two files hold the same content.
    EXPECT_NE(first.first(16), second.first(16));
    EXPECT_EQ(testCipher().decrypt(second), QStringLiteral("board"));
}

TEST(AES, KeyTextMustHaveThirtyTwoCharacters)
{
    for (const QString& key : { QString(31, u'k'), QString(33, u'k'), QString() }) {
        // Preset to a different error, so the check below passes only if the call really wrote its
        // reason.
        AESError error = AESError::decryptionFailed;
        EXPECT_FALSE(AES::withKeyString(key, &error).has_value());
        EXPECT_EQ(error, AESError::invalidKeySize);
    }
    // Characters are counted as the user sees them: 32 of them, more bytes, which AES-256 cannot take.
    const QString wide = QString(31, u'k') + QString::fromUtf8("é");
    // The factory accepts this key because it counts characters; the byte length only matters once
    // the key is used, so the failure surfaces in encrypt.
    const auto cipher = AES::withKeyString(wide);
    ASSERT_TRUE(cipher.has_value());
    AESError error {};
    EXPECT_FALSE(cipher->encrypt(QStringLiteral("x"), &error).has_value());
    EXPECT_EQ(error, AESError::encryptionFailed);
}

TEST(AES, DamagedOrForeignInputFailsWithTheReason)
{
    const QByteArray good = encrypted(QStringLiteral("a read-only report"));
    QByteArray lastBlockChanged = good;
    // XOR with a nonzero value changes the byte whatever it was, which matters because the random
    // IV makes the cipher text differ on every run.
    lastBlockChanged[lastBlockChanged.size() - 1] = char(lastBlockChanged.back() ^ 0x5a);
    const auto otherKey = AES::withKeyString(QStringLiteral("fedcba9876543210FEDCBA9876543210"));
    ASSERT_TRUE(otherKey.has_value());

    struct Case {
        const char* name;
        // Held by reference, so the ciphers must be locals that outlive the array.
        const AES& cipher;
        QByteArray data;
    };
    const AES cipher = testCipher();
    // The 18-byte text gives 48 bytes in all. Dropping 5 leaves 27 after the IV, not a whole
    // number of blocks. Dropping 16 leaves one intact block ending in the "o" of "repo", 0x6f,
    // which is no valid padding length for a 16-byte block.
    const Case cases[] = {
        { "empty", cipher, QByteArray() },
        { "shorter than an IV", cipher, QByteArray(15, 'x') },
        { "IV only", cipher, fixedIV },
        { "truncated inside a block", cipher, good.chopped(5) },
        { "one block missing", cipher, good.chopped(16) },
        { "last block changed", cipher, lastBlockChanged },
        { "wrong key", *otherKey, good },
    };
    for (const Case& c : cases) {
        AESError error = AESError::invalidKeySize;
        EXPECT_FALSE(c.cipher.decrypt(c.data, &error).has_value()) << c.name;
        // Either reason is accepted: garbled plaintext usually breaks the padding, but padding can
        // fit by chance, leaving the UTF-8 conversion to reject the bytes.
        EXPECT_TRUE(error == AESError::decryptionFailed || error == AESError::dataToStringFailed) << c.name;
    }
}

TEST(AES, BytesThatAreNotUTF8AreRefused)
{
    // AES::encrypt takes only text, so the invalid bytes have to be enciphered through AESWithIV.
    // Key, IV and padding are all correct here, which leaves the conversion to text as the one
    // step that can fail.
    const auto withIV = AESWithIV::withKey(testKey, fixedIV);
    ASSERT_TRUE(withIV.has_value());
    const auto cipherText = withIV->crypt(QByteArray("\xff\xfe\xc3", 3), CipherOperation::encrypt);
    ASSERT_TRUE(cipherText.has_value());
    AESError error {};
    EXPECT_FALSE(testCipher().decrypt(fixedIV + *cipherText, &error).has_value());
    EXPECT_EQ(error, AESError::dataToStringFailed);
}

TEST(AESWithIV, RoundTripsAndMatchesTheFixedVector)
{
    const auto cipher = AESWithIV::withKey(testKey, fixedIV);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(cipher->crypt(fixedPlain.toUtf8(), CipherOperation::encrypt), fixedCipher);
    EXPECT_EQ(cipher->crypt(fixedCipher, CipherOperation::decrypt), fixedPlain.toUtf8());
    const QByteArray binary = QByteArray::fromHex("00ff10ee20dd");
    // The inner optional is passed straight on: if encryption failed, the empty optional would
    // make decryption fail too, and the comparison with it. The leading zero byte shows that data
    // is not cut off as a C string would be.
    EXPECT_EQ(cipher->crypt(cipher->crypt(binary, CipherOperation::encrypt), CipherOperation::decrypt), binary);
}

TEST(AESWithIV, RefusesBadKeysIVsAndInput)
{
    EXPECT_FALSE(AESWithIV::withKey(testKey, QByteArray(15, 'i')).has_value());
    EXPECT_FALSE(AESWithIV::withKey(testKey, QByteArray(17, 'i')).has_value());
    EXPECT_FALSE(AESWithIV::withKey(QString(31, u'k'), QByteArray(17, 'i')).has_value());
    // An unpaired surrogate brings the key to 32 UTF-16 units but has no valid UTF-8 form. The IV
    // is valid here, so the refusal can only come from the key.
    EXPECT_FALSE(AESWithIV::withKey(QString(31, u'k') + QChar(0xd800), fixedIV).has_value());

    const auto cipher = AESWithIV::withKey(testKey, fixedIV);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_FALSE(cipher->crypt(std::nullopt, CipherOperation::decrypt).has_value());
    EXPECT_FALSE(cipher->crypt(fixedCipher.chopped(1), CipherOperation::decrypt).has_value());
    // Empty cipher text is never valid, because even an empty plaintext encrypts to one full block
    // of padding.
    EXPECT_FALSE(cipher->crypt(QByteArray(), CipherOperation::decrypt).has_value());
}

TEST(Digests, KnownVectors)
{
    EXPECT_EQ(
        hexString(sha256("abc")), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(hexString(sha256(QByteArray())),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(hexString(md5("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(hexString(md5(QByteArray())), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Each byte must give two lowercase digits; dropping leading zeros would shorten 00 and 0f and
    // make digests ambiguous.
    EXPECT_EQ(hexString(QByteArray::fromHex("00ab0f")), QStringLiteral("00ab0f"));
    EXPECT_EQ(hexString(QByteArray()), QString());
}

// Compared without printing: the keys must never reach test output.
TEST(DocumentCipherKeys, DefaultsAreUsableKeysAndTheSettingOverridesThem)
{
    const ScopedSettingsStore settings;
    // The defaults are read before the setting is written, so report can serve as the reference
    // value at the end.
    const QString scheme = DocumentCipherKeys::highlightscheme();
    const QString report = DocumentCipherKeys::report();
    const QString login = DocumentCipherKeys::heskLoginReply();
    EXPECT_TRUE(AES::withKeyString(scheme).has_value());
    EXPECT_TRUE(AES::withKeyString(report).has_value());
    EXPECT_TRUE(AESWithIV::withKey(login, fixedIV).has_value());
    EXPECT_TRUE(scheme != report && report != login && scheme != login);

    const QString name = PreferenceIdentifier::Cipher::ReportReadOnlyCipherKey;
    Preferences::set(name, testKey);
    // The result is stored so that the setting is removed before anything is asserted. The last
    // check then shows that removal brings the default back, so the override is not kept after its
    // setting is gone.
    const bool overridden = DocumentCipherKeys::report() == testKey;
    Preferences::remove(name);
    EXPECT_TRUE(overridden);
    EXPECT_TRUE(DocumentCipherKeys::report() == report);
}
