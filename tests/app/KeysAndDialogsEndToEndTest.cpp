// Escape and Ctrl+W as a Linux desktop user presses them: Escape cancels a panel or a sheet when none of its
// controls takes the key, Ctrl+W closes the window in front through its own close checks.

#include "app/ui/AboutWindowController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/PreferencesWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/ModalResponse.h"
#include "scheme/HighlightschemeDocument.h"
#include "tests/app/SavedProjectWindow.h"
#include "widgets/ApplicationShortcuts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct KeysAndDialogs : SavedProjectWindow {
    ApplicationShortcuts shortcuts;

    // Presses the keys where the focus is in the window, as the keyboard would.
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focus, key, modifiers);
        spinEventLoop(20);
    }
};

TEST_F(KeysAndDialogs, EscapeCancelsPanelsAndSheetsAndCtrlWClosesTheWindowInFrontAskingFirstWhenEdited)
{
    // About and the preferences, the focus in one of the preference fields.
    AboutWindowController about;
    about.showWindow();
    ASSERT_TRUE(about.window()->isVisible());
    press(about.window(), Qt::Key_Escape);
    EXPECT_FALSE(about.window()->isVisible());

    PreferencesWindowController preferences;
    preferences.showWindow();
    if (auto* field = preferences.window()->findChild<QLineEdit*>())
        field->setFocus();
    press(preferences.window(), Qt::Key_Escape);
    EXPECT_FALSE(preferences.window()->isVisible());

    // A sheet on the project window ends as cancelled; the project window itself stays.
    SkinnedWindowController sheet;
    auto* content = new QWidget;
    (new QVBoxLayout(content))->addWidget(new QLineEdit(content));
    sheet.setWindow(content);
    std::optional<int> answered;
    sheet.beginSheet(window(), [&](int response) { answered = response; });
    ASSERT_TRUE(content->isVisible());
    content->findChild<QLineEdit*>()->setFocus();
    press(content, Qt::Key_Escape);
    EXPECT_EQ(answered, ModalResponse::stop);
    EXPECT_FALSE(content->isVisible());
    EXPECT_TRUE(window()->isVisible());

    // Ctrl+W: windows without a Close item of their own.
    about.showWindow();
    press(about.window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(about.window()->isVisible());
    HelpWindowController* help = HelpWindowController::show(HelpType::Quorlane);
    help->showWindow();
    ASSERT_TRUE(waitUntil([&] { return help->window()->isVisible(); }));
    QPointer<QWidget> helpWindow(help->window());
    press(helpWindow, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(!helpWindow || !helpWindow->isVisible());

    // An edited board asks first: Cancel keeps it open, Don't Save lets it close.
    auto board = std::make_shared<HighlightschemeDocument>();
    board->makeWindowControllers();
    board->showWindows();
    board->finishLoading();
    // The window goes once it closes: watched, not held.
    QPointer<QWidget> editor = SkinnedHighlightschemeWindows::windowController(*board)->window();
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    board->updateChangeCount(Document::ChangeType::changeDone);
    ASSERT_TRUE(board->isDocumentEdited());
    alerts.clear();
    answer = 2; // Cancel
    press(editor, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    spinEventLoop(50);
    EXPECT_TRUE(editor->isVisible());
    alerts.clear();
    answer = 1; // Don't Save
    press(editor, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
}

} // namespace
