/*
 * Sends key presses and releases to a hot key field in an active window and checks the text it
 * shows, the key code and flags it holds, and what it tells its delegate. A key is recorded on the
 * release that follows its own press, and each recording or clearing by key gives one report.
 * Setting a hot key from code gives none. The fixture holds the window, the focused field and a
 * recording delegate, so a test compares the field's state with the list of reports.
 */
#include "widgets/HotKeyField.h"
#include "platform/KeyCodes.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using Flag = KeyCodes::Flag;

namespace {

// Keeps every report in order. An entry without a value means the field told that there is no hot
// key, which differs from an empty list, where nothing was told.
class RecordingDelegate : public HotKeyFieldDelegate {
public:
    std::vector<std::optional<HotKey>> changes;
    void hotKeyDidChange(HotKeyField&, const std::optional<HotKey>& hotKey) override { changes.push_back(hotKey); }
};

// A window with the field and a second field after it, the field focused.
class HotKeyFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second field gives the focus somewhere to go, so a test can tell whether a key moved
        // it.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        field->setHotKeyDelegate(&delegate);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget gets keyboard focus only in the active window, so setFocus() has to wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, scaledMs(30000)));
        field->setFocus();
    }

    // Declared first because the two fields below take it as parent while the members are
    // initialised; as their parent it also deletes them.
    QWidget window;
    HotKeyField* field = new HotKeyField(&window);
    QLineEdit* next = new QLineEdit(&window);
    RecordingDelegate delegate;
};

// One key as Qt delivers it, followed by the text, key code and flags the field must derive from
// it.
struct RecordedCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    quint16 keyCode;
    quint64 flags;
};

} // namespace

TEST_F(HotKeyFieldTest, recordsKeysWithTheirModifiersAndEndsEditing)
{
    // Qt's Control stands for Command and its Meta for Control, so Meta+Alt+1 must read "⌃ + ⌥ +
    // 1". Some flags come from the key itself: Up pressed with Control and Shift also carries
    // Function and NumericPad. The digit 1 appears twice, as the keypad modifier alone selects a
    // different key code.
    const RecordedCase cases[] = {
        { Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "⌘ + ⇧ + A", KeyCodes::Key::A,
            Flag::Command | Flag::Shift },
        { Qt::Key_1, Qt::MetaModifier | Qt::AltModifier, "⌃ + ⌥ + 1", KeyCodes::Key::Digit1,
            Flag::Control | Flag::Option },
        { Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, "⌘ + ⇧ + ↑ (up) (keypad)", KeyCodes::Key::UpArrow,
            Flag::Command | Flag::Shift | Flag::Function | Flag::NumericPad },
        { Qt::Key_F5, Qt::NoModifier, "F5", KeyCodes::Key::F5, Flag::Function },
        { Qt::Key_1, Qt::KeypadModifier, "1 (keypad)", KeyCodes::Key::Keypad1, Flag::NumericPad },
        { Qt::Key_Space, Qt::NoModifier, "Spacebar", KeyCodes::Key::Space, 0 },
        { Qt::Key_Return, Qt::NoModifier, "↵ (return)", KeyCodes::Key::Return, 0 },
    };
    for (const RecordedCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Recording the previous case gave up the focus, so it is taken again, and the old reports
        // are dropped to make the count below belong to this case.
        field->setFocus();
        delegate.changes.clear();
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(field->keyCode(), c.keyCode);
        EXPECT_EQ(field->modifierFlags(), c.flags);
        ASSERT_EQ(delegate.changes.size(), 1u);
        ASSERT_TRUE(delegate.changes[0].has_value());
        EXPECT_EQ(delegate.changes[0]->stringValue(), QString::fromUtf8(c.text));
        EXPECT_EQ(delegate.changes[0]->keyCode(), c.keyCode);
        EXPECT_EQ(delegate.changes[0]->modifierFlags(), c.flags);
        EXPECT_FALSE(field->hasFocus());
    }
}

TEST_F(HotKeyFieldTest, typedCharactersNeverEnterTheField)
{
    QTest::keyPress(field, Qt::Key_X);
    EXPECT_TRUE(field->text().isEmpty()) << "the press empties, only the release records";
    QTest::keyRelease(field, Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("X"));

    // Pasting is another way for text to get in. The field still shows "X" from above, so the
    // empty text also proves that the old recording is no longer shown.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    field->setFocus();
    field->paste();
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(HotKeyFieldTest, deleteClearsAndTellsThatThereIsNoHotKey)
{
    for (Qt::Key key : { Qt::Key_Backspace, Qt::Key_Delete }) {
        // Each round needs a hot key to remove, since the first key has already emptied the field.
        field->setHotKey(HotKey(QStringLiteral("⌘ + K"), KeyCodes::Key::K, Flag::Command));
        field->setFocus();
        delegate.changes.clear();
        QTest::keyClick(field, key);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(field->keyCode());
        EXPECT_FALSE(field->modifierFlags());
        EXPECT_FALSE(field->hotKey());
        ASSERT_EQ(delegate.changes.size(), 1u);
        // Clearing is reported too, as one entry without a value.
        EXPECT_FALSE(delegate.changes[0].has_value());
        EXPECT_FALSE(field->hasFocus());
    }
}

TEST_F(HotKeyFieldTest, escapeIsRefusedUnlessAllowed)
{
    field->setHotKey(HotKey(QStringLiteral("K"), KeyCodes::Key::K, 0));
    // While Escape is not allowed, the key leaves the stored hot key untouched and the delegate
    // hears nothing.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("K"));
    EXPECT_EQ(field->keyCode(), KeyCodes::Key::K);
    EXPECT_TRUE(delegate.changes.empty());

    field->setAllowEscapeKey(true);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("ESC"));
    EXPECT_EQ(field->keyCode(), KeyCodes::Key::Escape);
    // The count covers both presses, so the single report belongs to the allowed one.
    ASSERT_EQ(delegate.changes.size(), 1u);
}

TEST_F(HotKeyFieldTest, tabAndShiftTabAreRecordedInsteadOfMovingTheFocus)
{
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), QStringLiteral("⇥ (tab)"));
    EXPECT_EQ(field->modifierFlags(), 0u);
    // Unlike the other keys recorded above, Tab leaves the focus in the field, so the next key can
    // be sent without focusing again.
    EXPECT_TRUE(field->hasFocus());

    // Qt delivers Shift+Tab as a key of its own, Key_Backtab. The field must turn it back into the
    // Tab key code with the Shift flag.
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("⇧ + ⇥ (tab)"));
    EXPECT_EQ(field->keyCode(), KeyCodes::Key::Tab);
    EXPECT_EQ(field->modifierFlags(), Flag::Shift);
    EXPECT_TRUE(field->hasFocus());
    // One report per key, not one for the press and another for the release.
    EXPECT_EQ(delegate.changes.size(), 2u);
}

TEST_F(HotKeyFieldTest, windowShortcutsDoNotTakeTheKeysBeingRecorded)
{
    int saves = 0;
    // Control+S belongs to the window here and would normally fire before the focused widget sees
    // the key press. The field has to claim it first: the counter stays 0 and the key is recorded
    // as "⌘ + S".
    QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(&save, &QShortcut::activated, [&] { ++saves; });
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(field->text(), QStringLiteral("⌘ + S"));
}

TEST_F(HotKeyFieldTest, storedHotKeyIsShownAndReadBackWithoutTellingTheDelegate)
{
    const HotKey stored(QStringLiteral("⌃ + 5 (keypad)"), KeyCodes::Key::Keypad5, Flag::Control);
    field->setHotKey(stored);
    EXPECT_EQ(field->text(), QStringLiteral("⌃ + 5 (keypad)"));
    const std::optional<HotKey> read = field->hotKey();
    ASSERT_TRUE(read);
    // Key and text are compared separately, so a field that kept the key but lost the stored
    // wording would fail on the next line.
    EXPECT_TRUE(read->isSameKey(stored));
    EXPECT_EQ(read->stringValue(), stored.stringValue());

    // Passing no value empties the field as the delete keys do, but silently: the list of reports
    // must still be empty after both calls.
    field->setHotKey(std::nullopt);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->hotKey());
    EXPECT_TRUE(delegate.changes.empty());
}

TEST_F(HotKeyFieldTest, aReleaseWithoutItsPressInTheFieldRecordsNothing)
{
    // The Return that closed an alert over the field: its press went to the alert.
    QTest::keyRelease(field, Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(delegate.changes.empty());
    // A release counts only for the key that was pressed. Letting go of B while A is down records
    // nothing and must not forget A, whose own release then gives the one report.
    QTest::keyPress(field, Qt::Key_A);
    QTest::keyRelease(field, Qt::Key_B);
    EXPECT_TRUE(delegate.changes.empty());
    QTest::keyRelease(field, Qt::Key_A);
    ASSERT_EQ(delegate.changes.size(), 1u);
    EXPECT_EQ(delegate.changes[0]->keyCode(), KeyCodes::Key::A);
}
