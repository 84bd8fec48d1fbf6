// The scheme editor window: the add-button items, the two toggles kept for the next window, the inspector
// selector, saving and the question before an edited board closes.

#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/NSToolbarItemToggle.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/ui/HighlightschemeSearchReplaceController.h"
#include "scheme/ui/HighlightschemeView.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

using SchemeKeys = PreferenceIdentifier::Highlight;

// Both toggles' preferences are removed before and after each test, so every window starts from
// the defaults unless the test itself changes them. Alerts are recorded and answered with the
// button numbered `answer`, which a test sets before the action that raises the question.
struct SchemeEditorWindow : ::testing::Test {
    void SetUp() override
    {
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeSnap));
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeShowAllAutomations));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            // `answer` is read when the press runs, not when the alert opens, and the press is
            // dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert, this] { alert.pressButton(answer); });
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeSnap));
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeShowAllAutomations));
    }
    // A new board in its window, as the splash window's command leaves it.
    std::shared_ptr<HighlightschemeDocument> open()
    {
        auto document = std::make_shared<HighlightschemeDocument>();
        document->makeWindowControllers();
        document->showWindows();
        document->finishLoading();
        // The controller is checked for null before its window is asked for, so the wait also
        // covers a window that is not made yet.
        EXPECT_TRUE(waitUntil([&] {
            auto* controller = SkinnedHighlightschemeWindows::windowController(*document);
            return controller && controller->window()->isVisible();
        }));
        return document;
    }
    static HighlightschemeWindowController& controller(HighlightschemeDocument& document)
    {
        return *SkinnedHighlightschemeWindows::windowController(document);
    }
    static QAction* item(HighlightschemeDocument& document, const char* name)
    {
        // Searches below the toolbar only, by object name, and gives null when no action there has
        // that name.
        return controller(document).toolbar()->findChild<QAction*>(QString::fromLatin1(name));
    }

    QStringList alertTexts;
    int answer = 0;
};

TEST_F(SchemeEditorWindow, EachAddItemAddsOneSelectedButtonOfItsKindInOneStep)
{
    auto document = open();
    const std::pair<const char*, HighlightButtonType> kinds[] = { { "highlightButton", HighlightButtonType::Highlight },
        { "eventButton", HighlightButtonType::Event }, { "timedEventButton", HighlightButtonType::TimedEvent },
        { "toggleButton", HighlightButtonType::Toggle }, { "visualButton", HighlightButtonType::Visual } };
    auto& scheme = *document->highlightscheme();
    for (const auto& [name, type] : kinds) {
        SCOPED_TRACE(name);
        const std::size_t before = scheme.storedHighlightButtons().size();
        ASSERT_NE(item(*document, name), nullptr);
        item(*document, name)->trigger();
        spinEventLoop(5); // each command is one event, and one undo group
        ASSERT_EQ(scheme.storedHighlightButtons().size(), before + 1);
        EXPECT_EQ(scheme.storedHighlightButtons().back()->type(), type);
        // List equality demands that the new button is the whole selection: the one added in the
        // round before must have been deselected.
        EXPECT_EQ(
            scheme.selectedHighlightButtons(), Highlightscheme::ButtonList { scheme.storedHighlightButtons().back() });
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("add button"));
    }
    // Free places of the grid, column by column.
    EXPECT_EQ(scheme.storedHighlightButtons()[1]->position(), QPointF(10, 45));
    // Five adds and one undo leave four buttons. Had the event loop not run between the triggers,
    // they could have shared a group and one undo would take back more.
    document->undoManager()->undo();
    EXPECT_EQ(scheme.storedHighlightButtons().size(), 4u);
    document->close();
}

TEST_F(SchemeEditorWindow, TogglesAreKeptForTheNextWindow)
{
    auto first = open();
    HighlightschemeView* canvas = controller(*first).canvas();
    EXPECT_TRUE(canvas->snap());
    EXPECT_FALSE(canvas->showAllAutomations());
    EXPECT_TRUE(controller(*first).btnSnap()->state());
    controller(*first).btnSnap()->trigger();
    controller(*first).btnShowAutomations()->trigger();
    EXPECT_FALSE(canvas->snap());
    EXPECT_TRUE(canvas->showAllAutomations());

    auto second = open();
    EXPECT_FALSE(controller(*second).canvas()->snap());
    EXPECT_TRUE(controller(*second).canvas()->showAllAutomations());
    EXPECT_FALSE(controller(*second).btnSnap()->state());
    EXPECT_TRUE(controller(*second).btnShowAutomations()->state());
    // Twice gives the setting back.
    controller(*second).btnSnap()->trigger();
    // The fallback is false, so true can only come from a stored value.
    EXPECT_TRUE(Preferences::get(SchemeKeys::HighlightschemeSnap, false).toBool());
    first->close();
    second->close();
}

TEST_F(SchemeEditorWindow, EditNameOfAnotherBoardLeavesTheSelectorAlone)
{
    auto first = open();
    auto second = open();
    // Segment 3 is enabled and checked by hand to give the selector a position other than 0, the
    // one the notification leads to.
    controller(*first).btnInspector()->button(3)->setEnabled(true);
    controller(*first).btnInspector()->button(3)->setChecked(true);
    // The object passed along is the board's scheme; by it a window tells its own board's
    // notification from another's.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::inspectorEditName), second->highlightscheme().get());
    // Something that must not happen has no condition to wait for, so the loop simply runs for a
    // while; the counterpart below can wait for segment 0.
    spinEventLoop(10);
    EXPECT_EQ(controller(*first).btnInspector()->checkedId(), 3);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::inspectorEditName), first->highlightscheme().get());
    ASSERT_TRUE(waitUntil([&] { return controller(*first).btnInspector()->checkedId() == 0; }));
    first->close();
    second->close();
}

TEST_F(SchemeEditorWindow, AnEditedBoardAsksBeforeItCloses)
{
    QTemporaryDir folder;
    auto document = open();
    item(*document, "eventButton")->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->isDocumentEdited(); }));
    // Cancel keeps the window.
    answer = 2;
    // The close goes through the window and not through document->close(), so that the question is
    // part of the path under test.
    controller(*document).window()->close();
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    // The count rises before the alert's button is pressed, so the loop has to run on until the
    // cancel has been handled.
    spinEventLoop(20);
    EXPECT_FALSE(document->isClosed());
    EXPECT_TRUE(controller(*document).window()->isVisible());

    // Saved first, then closed; the file holds the board.
    const QString path = folder.filePath(QStringLiteral("Board.Qorlhighlightscheme"));
    bool saved = false;
    document->saveAs(path, [&saved](const std::optional<Error>& error) { saved = !error; });
    ASSERT_TRUE(saved);
    // This answer would be pressed only if a question came up again; the unchanged count of texts
    // shows that none did.
    answer = 1;
    controller(*document).window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->isClosed(); }));
    EXPECT_EQ(alertTexts.size(), 1); // nothing left to save: no question
    const auto contents = HighlightschemeFile::readFile(path);
    ASSERT_TRUE(contents);
    // Buttons are stored as an object, not an array. A missing or other value would turn into an
    // empty object and fail the count of 1.
    EXPECT_EQ(contents->dictionary.value(QStringLiteral("buttons")).toObject().size(), 1);
}

TEST_F(SchemeEditorWindow, TheSearchButtonOpensThePanelAndIsTintedWhileTheBoardIsSearched)
{
    auto document = open();
    QAction* search = item(*document, "searchReplace");
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isEnabled());
    search->trigger();
    auto* panel = controller(*document).searchReplaceHover();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->document(), document.get());
    EXPECT_TRUE(panel->isVisible());
    // Opening the panel is not yet a search; the property turns true with find() and false with
    // reset().
    EXPECT_FALSE(search->property("searching").toBool());
    panel->searchField()->setText(QStringLiteral("Goal"));
    panel->find();
    EXPECT_TRUE(search->property("searching").toBool());
    // A second opening replaces the panel and shows the same search.
    search->trigger();
    // The old panel's address is only compared here, since the panel itself may already be gone.
    ASSERT_TRUE(waitUntil([&] { return controller(*document).searchReplaceHover() != panel; }));
    panel = controller(*document).searchReplaceHover();
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("Goal"));
    panel->reset();
    EXPECT_FALSE(search->property("searching").toBool());
    document->close();
}

} // namespace

// The first save of a new board opens its panel in the documents folder, wherever Quorlane was started from.
TEST_F(SchemeEditorWindow, TheFirstSaveOpensItsPanelInTheDocumentsFolder)
{
    QTemporaryDir startedFrom;
    // The working directory belongs to the whole process, so it is kept here and put back as soon
    // as the panel is found.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom.path()));
    auto document = open();
    // Empty means that the callback has not run, false that it reported no save; a plain bool
    // could not tell the two apart.
    std::optional<bool> saved;
    controller(*document).saveDocument([&](bool done) { saved = done; });
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The call to save gives no handle on the panel, so it is looked for among the top-level
        // widgets, and only a visible one counts.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                panel = found;
        }
        return panel != nullptr;
    }));
    QDir::setCurrent(before);
    // Both sides become absolute paths, so a folder given in relative form still compares equal;
    // as std::string gtest prints them readably.
    EXPECT_EQ(panel->directory().absolutePath().toStdString(),
        QDir(Functions::userDocumentsFolder()).absolutePath().toStdString());
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    EXPECT_TRUE(document->fileUrl().isEmpty());
    document->close();
}
