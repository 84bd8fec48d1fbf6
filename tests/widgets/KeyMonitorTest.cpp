/*
 * Clicks keys on a focused widget and checks who receives them: the content's keyDown, the
 * window's keyDown or the widget itself. Each possible receiver writes to its own list, so a key
 * that was steered and a key that was delivered normally can be told apart. While a KeyMonitor
 * exists, it takes the navigation keys out of normal delivery and offers them to the window's
 * content, then to the window. WindowFixture builds the shown, active window that most of the
 * tests need, with the focus already on its key taker.
 */
#include "widgets/KeyMonitor.h"
#include "widgets/KeyDownHandler.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A focusable widget that notes the keys it receives itself.
class KeyTaker : public QWidget {
public:
    explicit KeyTaker(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<int> received;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest presses the modifiers of a click first.
        if (event->key() != Qt::Key_Shift)
            received.push_back(event->key());
        // An accepted key press stops here; an ignored one would be passed on to the parent
        // widget.
        event->accept();
    }
};

class HandlingContent : public QWidget, public KeyDownHandler {
public:
    std::vector<int> handled;
    void keyDown(QKeyEvent& event) override { handled.push_back(event.key()); }
};

class HandlingWindow : public QMainWindow, public KeyDownHandler {
public:
    std::vector<int> handled;
    void keyDown(QKeyEvent& event) override { handled.push_back(event.key()); }
};

// A project-like window: a central widget holding a focused key taker and a line edit.
template <typename Content> struct WindowFixture {
    HandlingWindow window;
    // The order of the members matters: content must exist before the taker and the field, which
    // take it as their parent. setCentralWidget then hands content to the window, which deletes
    // all three with itself.
    Content* content = new Content;
    KeyTaker* taker = new KeyTaker(content);
    QLineEdit* field = new QLineEdit(content);

    WindowFixture()
    {
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(taker);
        layout->addWidget(field);
        window.setCentralWidget(content);
        window.show();
        QApplication::setActiveWindow(&window);
        // An ASSERT macro returns from the function on failure and cannot be used in a
        // constructor, hence EXPECT here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, scaledMs(30000)));
        taker->setFocus();
    }
};

} // namespace

TEST(KeyMonitor, steersTheFourNavigationKeysToTheContentFirst)
{
    KeyMonitor monitor;
    ASSERT_TRUE(monitor.isInstalled());
    EXPECT_EQ(monitor.forKeyCodes(), (std::vector<quint16> { 53, 48, 116, 121 }));

    WindowFixture<HandlingContent> fixture;
    for (Qt::Key key : { Qt::Key_Escape, Qt::Key_Tab, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_A, Qt::Key_Return })
        QTest::keyClick(fixture.taker, key);
    // Shift does not exempt a key from steering: this click is the second PageDown in the list
    // expected from the content.
    QTest::keyClick(fixture.taker, Qt::Key_PageDown, Qt::ShiftModifier);

    EXPECT_EQ(fixture.content->handled,
        (std::vector<int> { Qt::Key_Escape, Qt::Key_Tab, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown }));
    // The window handles keys too, but must stay empty: a key goes to one handler, not to both.
    EXPECT_TRUE(fixture.window.handled.empty());
    // Only the keys that were not steered reach the focused widget.
    EXPECT_EQ(fixture.taker->received, (std::vector<int> { Qt::Key_A, Qt::Key_Return }));
    EXPECT_TRUE(fixture.taker->hasFocus()) << "Tab was consumed, not used to move the focus";
}

TEST(KeyMonitor, fallsBackToTheWindowWhenTheContentHasNoHandling)
{
    KeyMonitor monitor;
    WindowFixture<QWidget> fixture;
    QTest::keyClick(fixture.taker, Qt::Key_PageDown);
    EXPECT_EQ(fixture.window.handled, std::vector<int> { Qt::Key_PageDown });
    EXPECT_TRUE(fixture.taker->received.empty());
}

TEST(KeyMonitor, leavesKeysAloneWithoutHandlerWhileTypingOrOnceReleased)
{
    // A plain window: nobody handles the keys.
    {
        // The inner scope ends this monitor before the one below is made, so the later checks
        // depend on a single monitor.
        KeyMonitor monitor;
        QWidget window;
        auto* taker = new KeyTaker(&window);
        window.show();
        taker->setFocus();
        QTest::keyClick(taker, Qt::Key_Escape);
        EXPECT_EQ(taker->received, std::vector<int> { Qt::Key_Escape });
    }

    WindowFixture<HandlingContent> fixture;
    // Held by pointer so that the monitor can be destroyed halfway through the test while the
    // window lives on.
    auto monitor = std::make_unique<KeyMonitor>();
    // A text field keeps its own Escape and Tab.
    fixture.field->setFocus();
    QTest::keyClick(fixture.field, Qt::Key_Escape);
    QTest::keyClick(fixture.field, Qt::Key_Tab);
    EXPECT_TRUE(fixture.content->handled.empty());
    EXPECT_FALSE(fixture.field->hasFocus()) << "Tab moved the focus on as usual";

    // Released, the monitor steers nothing.
    fixture.taker->setFocus();
    monitor.reset();
    QTest::keyClick(fixture.taker, Qt::Key_PageUp);
    EXPECT_TRUE(fixture.content->handled.empty());
    // The same kind of key that was steered while a monitor existed now arrives at the focused
    // widget as an ordinary key press.
    EXPECT_EQ(fixture.taker->received, std::vector<int> { Qt::Key_PageUp });
}

TEST(KeyMonitor, takesASteeredKeyBeforeAShortcutOnIt)
{
    KeyMonitor monitor;
    WindowFixture<HandlingContent> fixture;
    int shortcutActivations = 0;
    // Qt tries shortcuts before it delivers a key press to the focused widget, so the monitor has
    // to step in earlier than both for the count to stay 0.
    QShortcut shortcut(QKeySequence(Qt::Key_Escape), &fixture.window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutActivations; });

    QTest::keyClick(fixture.taker, Qt::Key_Escape);
    EXPECT_EQ(fixture.content->handled, std::vector<int> { Qt::Key_Escape });
    EXPECT_EQ(shortcutActivations, 0);
}

TEST(KeyMonitor, handleKeyDownRoutesForTheActiveWindow)
{
    KeyMonitor monitor;
    WindowFixture<HandlingContent> fixture;
    // These events are handed over directly and name no target widget, so the route depends on the
    // fixture's window being the active one. The result tells whether the key was taken: true for
    // PageUp, false for the letter, which leaves no trace in the content's list.
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    EXPECT_TRUE(monitor.handleKeyDown(pageUp));
    EXPECT_FALSE(monitor.handleKeyDown(letter));
    EXPECT_EQ(fixture.content->handled, std::vector<int> { Qt::Key_PageUp });
}
