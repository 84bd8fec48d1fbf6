/*
 * Checks how a key binding matches key presses, compares with other bindings, names its key and
 * survives archiving. Matching is tried both with raw key codes and flags and with Qt key events
 * built here. For archiving, a small wrapper class delegates to the binding's own coding, and one
 * helper sends it through archiver and unarchiver. Handwritten XML archives enter at the second
 * half of that path, which lets the tests feed in field types that the archiver wouldn't write.
 */
#include "services/HotKey.h"

#include "platform/KeyCodes.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {
using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

// Carries a hot key through the archiver, so that its own coding is what gets written and read.
class ArchivedHotKey final : public KeyedCoding {
public:
    // The handwritten archives spell out this same name as their class name, so a change here has
    // to be made there too, or they no longer decode.
    static constexpr const char* className = "HotKeyTest.ArchivedHotKey";

    explicit ArchivedHotKey(HotKey hotKey)
        : hotKey(std::move(hotKey))
    {
    }
    // Called by the unarchiver through the class registry, hence the fixed name and the shared
    // pointer.
    static std::shared_ptr<ArchivedHotKey> decode(KeyedUnarchiver& coder)
    {
        return std::make_shared<ArchivedHotKey>(HotKey::decode(coder));
    }
    QString keyedClassName() const override { return QString::fromLatin1(className); }
    void encodeWithCoder(KeyedArchiver& coder) const override { hotKey.encodeWithCoder(coder); }

    HotKey hotKey;
};

// The registry is shared by the whole process and several tests come through here, so the class is
// registered only on first use. If decoding fails, the failure is recorded and a recognisable
// substitute with key code 0xFFFF is returned, so the caller can carry on without dereferencing an
// empty result.
HotKey roundTrip(const QByteArray& data)
{
    auto& registry = KeyedClassRegistry::shared();
    if (!registry.isRegistered(ArchivedHotKey::className))
        registry.registerClass<ArchivedHotKey>(ArchivedHotKey::className);
    auto object = KeyedUnarchiver::unarchivedObjectOfClass<ArchivedHotKey>(data, { ArchivedHotKey::className });
    if (!object)
        ADD_FAILURE() << object.error().localizedDescription().toStdString();
    return object ? (*object)->hotKey : HotKey(QStringLiteral("decoding failed"), 0xFFFF, 0);
}

// Writes the binding with its own encodeWithCoder and passes the bytes to the overload above.
HotKey roundTrip(const HotKey& hotKey)
{
    return roundTrip(KeyedArchiver::archivedData(std::make_shared<ArchivedHotKey>(hotKey)).value());
}

// An archive in the layout stored bindings have: numbers are objects referred to by UID.
QByteArray archive(const char* fields, const char* objects)
{
    // The object list holds $null at 0, the wrapper at 1 and its class at 2, so the first extra
    // object is UID 3. The fields land inside the wrapper's dictionary, the extra objects at the
    // end of the list. Both are substituted in one arg call, so a percent sign in the first text
    // isn't taken for a placeholder of the second.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>$archiver</key><string>NSKeyedArchiver</string>"
        "<key>$version</key><integer>100000</integer>"
        "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>"
        "<key>$objects</key><array><string>$null</string>"
        "<dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict>%1</dict>"
        "<dict><key>$classname</key><string>HotKeyTest.ArchivedHotKey</string><key>$classes</key>"
        "<array><string>HotKeyTest.ArchivedHotKey</string><string>NSObject</string></array></dict>"
        "%2</array></dict></plist>")
        .arg(QString::fromUtf8(fields), QString::fromUtf8(objects))
        .toUtf8();
}

// A reference to an entry of the object list, counted from 0.
QString uid(int value)
{
    return QStringLiteral("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(value);
}

// The event carries only a Qt key and modifiers, no native key code, so the match has to translate
// from Qt's values.
bool matchesPress(const HotKey& hotKey, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return hotKey.matches(event);
}
} // namespace

TEST(HotKey, theEmptyBindingNeverMatches)
{
    const HotKey empty;
    EXPECT_EQ(empty.stringValue(), QString());
    EXPECT_EQ(empty.keyCode(), 0);
    EXPECT_EQ(empty.modifierFlags(), 0u);
    // Key::A is key code 0, the same number an empty binding reports. Comparing codes and flags
    // alone would therefore make every unset binding fire on A.
    EXPECT_FALSE(empty.matches(Key::A, 0));
    EXPECT_FALSE(matchesPress(empty, Qt::Key_A));
    EXPECT_FALSE(HotKey(std::nullopt, Key::A, 0).matches(Key::A, 0)); // no text
    EXPECT_FALSE(HotKey(QStringLiteral("A"), std::nullopt, 0).matches(Key::A, 0)); // no key
    EXPECT_TRUE(HotKey(QStringLiteral("A"), Key::A, 0).matches(Key::A, 0));
    EXPECT_TRUE(HotKey(QString(), Key::S, 0).matches(Key::S, 0)); // only the empty text with key 0 is empty
}

TEST(HotKey, modifiersMustMatchExactly)
{
    const HotKey commandS(QStringLiteral("⌘ + S"), Key::S, Flag::Command);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool matches;
    };
    // Qt's Control modifier stands for Command here and Meta doesn't. An additional Shift or Alt
    // is as much a mismatch as a missing Control.
    const Case cases[] = {
        { Qt::ControlModifier, true },
        { {}, false },
        { Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::ControlModifier | Qt::AltModifier, false },
        { Qt::MetaModifier, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPress(commandS, Qt::Key_S, c.modifiers), c.matches) << c.modifiers.toInt();
    EXPECT_FALSE(matchesPress(commandS, Qt::Key_D, Qt::ControlModifier));
    EXPECT_FALSE(matchesPress(commandS, Qt::Key_Adiaeresis, Qt::ControlModifier));

    // Caps Lock and the device-dependent low bits are ignored; Shift is not.
    EXPECT_TRUE(commandS.matches(Key::S, Flag::Command | Flag::CapsLock | 0x108));
    // Ignoring Caps Lock must not hide another modifier that is down at the same time.
    EXPECT_FALSE(commandS.matches(Key::S, Flag::Command | Flag::CapsLock | Flag::Shift));
}

TEST(HotKey, keyPressesOfArrowsFunctionAndKeypadKeysMatchBindingsRecordedOnTheMac)
{
    // Flags as the Mac's key events carry them.
    EXPECT_TRUE(HotKey(QStringLiteral("↑ (up) (keypad)"), Key::UpArrow, Flag::Function | Flag::NumericPad)
                    .matches(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, {})));
    // The Qt event has no modifiers at all, yet the binding with its Function flag matches: the
    // flag comes with the key and isn't something the user holds down.
    EXPECT_TRUE(
        HotKey(QStringLiteral("F5"), Key::F5, Flag::Function).matches(QKeyEvent(QEvent::KeyPress, Qt::Key_F5, {})));
    // The flags are the numeric pad bit, 0x200000, plus a device-dependent low bit, 0x100, which
    // plays no part in matching.
    const HotKey multiply(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0x200100);
    EXPECT_TRUE(matchesPress(multiply, Qt::Key_Asterisk, Qt::KeypadModifier));
    EXPECT_FALSE(matchesPress(multiply, Qt::Key_Asterisk, Qt::ShiftModifier)); // Shift+8 of the main block
}

TEST(HotKey, aKeypadTextAddsTheNumericPadBitOnlyInTheStoredConstructor)
{
    // The word is spelled with a capital here and in lower case elsewhere, so the text is
    // recognised regardless of case.
    const HotKey stored(QStringLiteral("* (Keypad)"), Key::KeypadMultiply, 0);
    EXPECT_EQ(stored.modifierFlags(), Flag::NumericPad);
    EXPECT_TRUE(matchesPress(stored, Qt::Key_Asterisk, Qt::KeypadModifier));

    // The numeric pad bit is already set, so the value stays as it was, low bit included. Without
    // the word in the text nothing is added, even though the key code is a keypad key.
    EXPECT_EQ(HotKey(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0x200100).modifierFlags(), 0x200100u);
    EXPECT_EQ(HotKey(QStringLiteral("*"), Key::KeypadMultiply, 0).modifierFlags(), 0u);
    EXPECT_EQ(HotKey::recorded(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0).modifierFlags(), 0u);
}

TEST(HotKey, sameKeyComparesKeyCodesAndModifiersNotTexts)
{
    const HotKey a(QStringLiteral("A"), Key::A, Flag::Shift);
    EXPECT_TRUE(a.isSameKey(HotKey(QStringLiteral("other text"), Key::A, Flag::Shift | Flag::CapsLock)));
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), Key::A, 0)));
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), Key::S, Flag::Shift)));
    // A missing key differs from Key::A, even though that key's code is 0.
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), std::nullopt, Flag::Shift)));
    EXPECT_TRUE(HotKey(std::nullopt, std::nullopt, 0).isSameKey(HotKey(QStringLiteral("x"), std::nullopt, 0)));
}

TEST(HotKey, displayStringNamesTheKeyWithoutModifiers)
{
    // The name follows from the key code: "ESC" becomes "Escape", and an empty text still gives
    // "LeftArrow". With no key code the result is empty, whatever the text says.
    EXPECT_EQ(HotKey(QStringLiteral("⇧ + A"), Key::A, Flag::Shift).displayString(), "A");
    EXPECT_EQ(HotKey(QStringLiteral("ESC"), Key::Escape, 0).displayString(), "Escape");
    EXPECT_EQ(HotKey(QString(), Key::LeftArrow, 0).displayString(), "LeftArrow");
    EXPECT_EQ(HotKey(QString(), Key::UpArrow, 0).displayString(), "UpArrow");
    EXPECT_EQ(HotKey(QString(), Key::Digit7, Flag::Shift).displayString(), "7");
    EXPECT_EQ(HotKey(QStringLiteral("A"), std::nullopt, 0).displayString(), "");
}

TEST(HotKey, archiveRoundTripKeepsTheThreeFieldsAsTheyWere)
{
    // The flags must come back bit for bit, including the low bit of 0x200100 that matching
    // ignores.
    const HotKey hotKeys[] = {
        HotKey(QStringLiteral("⌘ + ⇧ + S"), Key::S, Flag::Command | Flag::Shift),
        HotKey(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0x200100),
        HotKey::recorded(QStringLiteral("1 (keypad)"), Key::Keypad1, 0), // decoding adds no keypad bit
        HotKey(QStringLiteral("ESC"), Key::Escape, 0),
    };
    for (const HotKey& hotKey : hotKeys) {
        const HotKey decoded = roundTrip(hotKey);
        EXPECT_EQ(decoded.stringValue(), hotKey.stringValue());
        EXPECT_EQ(decoded.keyCode(), hotKey.keyCode());
        EXPECT_EQ(decoded.modifierFlags(), hotKey.modifierFlags());
    }
}

TEST(HotKey, archivedNumbersAreObjectsAsInStoredBindings)
{
    const auto data = KeyedArchiver::archivedData(
        std::make_shared<ArchivedHotKey>(HotKey(QStringLiteral("⇥ (tab)"), Key::Tab, Flag::Shift)));
    // The archive is opened as a plain property list because a round trip can't show the layout:
    // inline numbers decode as well, so it would pass either way.
    const auto plist = PropertyList::fromData(data.value());
    ASSERT_TRUE(plist) << plist.error().localizedDescription().toStdString();
    const QVariantList objects = plist->toMap().value(QStringLiteral("$objects")).toList();
    EXPECT_TRUE(objects.contains(QVariant(qint64(Key::Tab))));
    EXPECT_TRUE(objects.contains(QVariant(qint64(Flag::Shift))));
    EXPECT_TRUE(objects.contains(QVariant(QStringLiteral("⇥ (tab)"))));
}

TEST(HotKey, decodingFillsMissingOrMistypedFieldsWithTheEmptyBinding)
{
    // Absent fields are not written; they read back as the empty text and key code 0, which never matches.
    const HotKey noKey = roundTrip(HotKey(std::nullopt, std::nullopt, Flag::Shift));
    EXPECT_EQ(noKey.stringValue(), QString());
    EXPECT_EQ(noKey.keyCode(), 0);
    EXPECT_EQ(noKey.modifierFlags(), Flag::Shift);
    // Key code and flags both equal the stored ones here. The press is still refused, because
    // empty text with key code 0 means unset.
    EXPECT_FALSE(noKey.matches(0, Flag::Shift));

    struct Case {
        QString fields;
        const char* objects;
        QString text;
        quint16 keyCode;
        quint64 flags;
    };
    // The first two rows are valid: 131072 is 0x20000 and 1048576 is 0x100000. After them come
    // values that fall back to empty or 0: a number as text, a string as key code, 70000, which
    // exceeds 16 bits and isn't wrapped to 4464, a negative flag value, the fraction 12.5 and a
    // boolean. The whole real 131072 is still accepted as flags.
    const Case cases[] = {
        // As stored bindings hold them: every value an object.
        { "<key>stringValue</key>" + uid(3) + "<key>keyCode</key>" + uid(4) + "<key>modifierFlags</key>" + uid(5),
            "<string>⇥ (tab)</string><integer>48</integer><integer>131072</integer>", "⇥ (tab)", 48, 0x20000 },
        // Inline numbers read too.
        { "<key>keyCode</key><integer>36</integer><key>modifierFlags</key><integer>1048576</integer>", "", "", 36,
            0x100000 },
        { "<key>stringValue</key><integer>7</integer><key>keyCode</key>" + uid(3), "<string>A</string>", "", 0, 0 },
        { "<key>keyCode</key><integer>70000</integer><key>modifierFlags</key><integer>-1</integer>", "", "", 0, 0 },
        { "<key>keyCode</key><real>12.5</real><key>modifierFlags</key><real>131072</real>", "", "", 0, 0x20000 },
        { "<key>keyCode</key><true/>", "", "", 0, 0 },
    };
    for (const Case& c : cases) {
        const HotKey decoded = roundTrip(archive(c.fields.toUtf8().constData(), c.objects));
        EXPECT_EQ(decoded.stringValue(), c.text) << c.fields.toStdString();
        EXPECT_EQ(decoded.keyCode(), c.keyCode) << c.fields.toStdString();
        EXPECT_EQ(decoded.modifierFlags(), c.flags) << c.fields.toStdString();
    }
}
