// The help as a user reaches it from a project window: its help button, the manual at the window's chapter, and a
// search painted over the pages.

#include "app/AppDelegate.h"
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMatchOverlay.h"
#include "app/ui/HelpMenuViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedAlert.h"
#include "project/ProjectDocument.h"
#include "project/ui/SkinnedProjectWindows.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "widgets/HelpButton.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPdfBookmarkModel>
#include <QPdfView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Drives the help through real widgets: a saved project is opened in its window, its help button
// is clicked, and the manual is searched from the help window's own field. SetUp builds the
// defaults, the delegate and the document in that order and waits for the window; TearDown takes
// them down in reverse, with the help window going first. openHelpAndSearch carries the shared
// path up to a finished search, so each test starts from found matches. Alerts are answered
// automatically and their texts kept, which lets a test prove that none appeared.
struct HelpEndToEnd : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<ProjectDocument> document;
    QStringList alerts;

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        // An alert left unanswered would hold up the test, so the first button is pressed at once
        // and the text is kept for the check at the end.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            alert.pressButton(0);
        });
        delegate = std::make_unique<AppDelegate>();
        document = std::make_shared<ProjectDocument>();
        // saveAs gives back something that tests true on failure, hence ASSERT_FALSE. A failed
        // assertion here skips the test body but TearDown still runs, which is why it checks the
        // document for null.
        ASSERT_FALSE(projecttest::saveAs(*document, temporary.filePath(QStringLiteral("Match.Qorlproject"))));
        document->makeWindowControllers();
        document->showWindows();
        // window() may still be null at this point, so it is tested on every poll before its
        // visibility.
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
    }
    void TearDown() override
    {
        // The help window does not go away with the document, and it would otherwise stay open for
        // the next test.
        if (HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane))
            delete help;
        if (document) {
            document->close();
            // Pending events of the closing windows run while the document is still held here.
            spinEventLoop(20);
            document.reset();
        }
        delegate.reset();
        // The responder captures this fixture, so it must be gone before the fixture is destroyed.
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Gives null when the document is gone or has no main window controller yet, so it can be
    // polled during start-up.
    QMainWindow* window() const
    {
        MainWindowController* controller = document ? SkinnedProjectWindows::mainWindowController(*document) : nullptr;
        return controller ? controller->mainWindow() : nullptr;
    }

    // Presses the project window's help button and searches the manual from the help window's field; `shown`
    // gets the topic the button opened.
    HelpWindowController* openHelpAndSearch(const QString& text, QString* shown = nullptr)
    {
        HelpButton* button = window()->findChild<HelpButton*>();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        EXPECT_NE(help, nullptr);
        if (!help)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return help->window()->isVisible(); }));
        // Read before the search, because showing a match moves the menu's selection to the topic
        // that holds it.
        if (shown)
            *shown = help->menuViewController()->menuView()->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString();
        QTest::keyClicks(help->searchField(), text);
        QTest::keyClick(help->searchField(), Qt::Key_Return);
        // The search runs across turns of the event loop; matches are complete only once
        // isSearching() turns false.
        EXPECT_TRUE(waitUntil([&] { return !help->mainViewController()->isSearching(); }));
        return help;
    }
};

} // namespace

TEST_F(HelpEndToEnd, TheProjectWindowsHelpButtonOpensItsChapterAndASearchIsPainted)
{
    QString opened;
    HelpWindowController* help = openHelpAndSearch(QStringLiteral("highlight"), &opened);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(opened, "Tag and edit highlights");
    HelpMainViewController* main = help->mainViewController();
    ASSERT_GT(main->instances().size(), 10u);
    EXPECT_EQ(main->searchResults()->count(), int(main->instances().size()));
    // The first match is shown, and painted where the view shows it.
    ASSERT_TRUE(waitUntil([&] { return !main->matchOverlay()->visibleMatchRects().empty(); }));
    ASSERT_TRUE(waitUntil([&] {
        // front() is valid here because the wait above has already seen a visible match. Scrolling
        // to it may take further turns, so its whole rectangle must lie inside the viewport before
        // pixels are read.
        const QRectF first = main->matchOverlay()->visibleMatchRects().front();
        return QRectF(main->pdfView()->viewport()->rect()).contains(first);
    }));
    // Over the word itself: the page's dark letters show through the orange.
    spinEventLoop(300);
    const QRect painted = main->matchOverlay()->visibleMatchRects().front().toRect();
    // Grabbing the viewport rather than the overlay gives page and highlight together, as the user
    // sees them.
    const QImage shown = main->pdfView()->viewport()->grab().toImage();
    int letters = 0;
    int orange = 0;
    for (int y = painted.top(); y <= painted.bottom(); ++y) {
        for (int x = painted.left(); x <= painted.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            // qGray runs from 0 for black to 255 for white. An orange such as (255, 150, 0) gives
            // 162, so the highlight itself is not counted as a letter.
            letters += qGray(pixel.rgb()) < 110 ? 1 : 0;
            // White paper has a blue of 255 and fails the second test, so bare page does not count
            // as painted.
            orange += pixel.red() > 200 && pixel.blue() < 190 ? 1 : 0;
        }
    }
    // For a match of 40 by 12 pixels this asks for more than 40 dark pixels and, below, more than
    // 120 orange ones: a quarter of the area, which leaves room for the letters.
    EXPECT_GT(letters, painted.width()) << "no letters under the painted match";
    EXPECT_GT(orange, painted.width() * painted.height() / 4) << "the match is not painted";
    // The finished search leaves match 0 current, so one step must land on 1.
    main->goToNext();
    EXPECT_EQ(main->currentSearchResultIndex(), 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

// The picture for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='HelpEndToEnd.DISABLED_*'
TEST_F(HelpEndToEnd, DISABLED_HelpSearchHighlights)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An unset variable reads as an empty string and stops the test before anything is written.
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    HelpWindowController* help = openHelpAndSearch(QStringLiteral("timeline"));
    ASSERT_NE(help, nullptr);
    help->window()->resize(1100, 760);
    help->mainViewController()->goToNext();
    // Lets the resize and the jump to the second match reach the screen before the picture is
    // taken.
    spinEventLoop(600);
    EXPECT_TRUE(help->window()->grab().save(QDir(folder).filePath(QStringLiteral("help-search-highlights.png"))));
}
