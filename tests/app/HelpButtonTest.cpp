// The help buttons of the windows: each opens the application's built manual at the topic of its window.

#include "app/ui/AngleEditorWindowController.h"
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/CombineProjectsWindowController.h"
#include "app/ui/ConvertPackageWindowController.h"
#include "app/ui/FieldColorWizardWindowController.h"
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMatchOverlay.h"
#include "app/ui/HelpMenuViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/MultiProjectReportsWindowController.h"
#include "app/ui/PreferencesWindowController.h"
#include "app/ui/ReportWindowController.h"
#include "app/ui/SplashWindowController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/TitleSlidesWindowController.h"
#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/HeskUploadProjectWindowController.h"
#include "export/ui/ExportWindowController.h"
#include "imports/ui/CSVImportWindowController.h"
#include "playlist/ui/StandalonePlaylistFilterWindowController.h"
#include "project/ProjectDocument.h"
#include "reports/ReportDocument.h"
#include "scheme/HighlightschemeDocument.h"
#include "services/CSV.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/common/TestSupport.h"
#include "timeline/ui/EventViewerWindow.h"
#include "timeline/ui/GlobalSearchWindow.h"
#include "widgets/HelpButton.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds each window that has a help button, presses the button and checks which topic the manual
// then shows. Every table row supplies an anchor and a function that returns a MadeWindow, whose
// owner keeps the controller and its document alive while the widget is in use. The topic is read
// from the current entry of the help window's menu, and the heading's place is worked out from the
// PDF page's layout. The help window is found through HelpWindowController::openWindow, so it has
// to be deleted between rows and after each test, or an old topic could be taken for a new one.
struct HelpButtons : ::testing::Test {
    // Declared before the defaults, which take their path from it; members are destroyed in
    // reverse order, so the folder also outlives them.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        // Answers an alert that comes up during a test, so a modal one does not wait for a click.
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { alert.dismiss(); });
    }
    void TearDown() override
    {
        // A help window left open would be found by the next test. It goes before the defaults are
        // reset, so the test's own are still in place while it closes.
        if (HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane))
            delete help;
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    // The shown topic's heading is where the manual's view begins, unless the view cannot scroll that far.
    static void expectHeadingAtTheTop(HelpWindowController& help)
    {
        const QModelIndex entry = help.menuViewController()->menuView()->currentIndex();
        // The entry gives the heading's page and its position on that page in points, not in
        // pixels.
        const int page = entry.data(int(QPdfBookmarkModel::Role::Page)).toInt();
        const QPointF location = entry.data(int(QPdfBookmarkModel::Role::Location)).toPointF();
        HelpMainViewController* main = help.mainViewController();
        const auto rects = main->matchOverlay()->pageRects();
        // at() below would throw for a page without a rectangle. A failed ASSERT here leaves this
        // function alone, and the caller goes on to its next row.
        ASSERT_TRUE(rects.count(page));
        const QSizeF points = main->pdfView()->document()->pagePointSize(page);
        // Scales points to pixels and adds the page's top. With a page 800 points high drawn 1600
        // pixels high, a heading 100 points down lies 200 pixels below the top of the page.
        const qreal y = rects.at(page).top() + location.y() * rects.at(page).height() / points.height();
        const int height = main->pdfView()->viewport()->height();
        const QScrollBar* scroll = main->pdfView()->verticalScrollBar();
        // Two pixels of slack for rounding in the scaling and scrolling.
        EXPECT_GE(y, -2) << "page " << page;
        // In a view 800 pixels high the heading must lie above 200. At the end of the scroll range
        // the view can go no further, so there it is enough that the heading is visible, above
        // 800.
        if (scroll->value() < scroll->maximum())
            EXPECT_LT(y, height / 4.0) << "page " << page;
        else
            EXPECT_LT(y, height) << "page " << page;
    }

    // Empty when no help window is open, and also when the menu has no current entry, since an
    // invalid index yields no data.
    static QString shownTopic()
    {
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        if (!help)
            return {};
        return help->menuViewController()->menuView()->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString();
    }
};

// A window made as the application makes it; `owner` keeps what the window needs alive.
struct MadeWindow {
    // A shared_ptr<void> made from a typed one keeps the original deleter, so one field can own
    // any controller or document. `window` is not owned and is valid only as long as its owner
    // lives.
    std::shared_ptr<void> owner;
    QWidget* window = nullptr;
};

// For controllers that hold their window apart from themselves; `keep` is the document or board
// that the controller was given as a plain pointer or reference.
template <typename Controller>
MadeWindow controlled(std::shared_ptr<Controller> controller, std::shared_ptr<void> keep = {})
{
    QWidget* window = controller->window();
    // The pair destroys its second member first, so the controller goes before the document it
    // refers to.
    return { std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<Controller>>>(keep, controller), window };
}

} // namespace

TEST_F(HelpButtons, EveryWindowWithAChapterOpensTheBuiltManualAtItsTopic)
{
    // The button relies on an opener registered elsewhere; without one every row would fail for
    // the same reason, so the test stops here.
    ASSERT_TRUE(HelpButton::hasOpener());
    // `anchor` is used twice: as the exact anchor of the button and as text to be found in the
    // topic's title. `make` is a function so that a window is built when its row is reached, not
    // when the table is.
    struct Row {
        const char* window;
        const char* anchor;
        std::function<MadeWindow()> make;
    };
    // Each call makes a new document, so no row sees what another did to its project.
    const auto project = [] {
        auto document = std::make_shared<ProjectDocument>();
        return document;
    };
    const Row rows[] = {
        { "start window", "The start window", [] { return controlled(std::make_shared<SplashWindowController>()); } },
        { "board editor", "Make a tagging board",
            [] {
                // The controller gets a bare pointer, so the board is also passed as `keep`;
                // otherwise it would be gone once this function returned.
                auto board = std::make_shared<HighlightschemeDocument>();
                return controlled(std::make_shared<HighlightschemeWindowController>(board.get()), board);
            } },
        { "capture setup", "Set up the cameras",
            [] { return controlled(std::make_shared<CaptureDeviceSelectionWindowController>()); } },
        { "project window", "Tag and edit highlights",
            [&] {
                auto document = project();
                return controlled(std::make_shared<MainWindowController>(document.get()), document);
            } },
        { "global search", "Search in all projects",
            [] {
                // This window is itself the widget, so it serves as both owner and window without
                // controlled().
                auto window = std::make_shared<GlobalSearchWindow>();
                return MadeWindow { window, window.get() };
            } },
        { "field colours", "Field colours",
            [&] {
                auto document = project();
                return controlled(std::make_shared<FieldColorWizardWindowController>(document.get()), document);
            } },
        { "field colour selector", "Field colours",
            [&] {
                auto document = project();
                return controlled(std::make_shared<AngleVideoFieldColorsWindowController>(document.get()), document);
            } },
        { "combine projects", "Combine projects",
            [] { return controlled(std::make_shared<CombineProjectsWindowController>()); } },
        { "package conversion", "Convert another tool's package",
            [] { return controlled(std::make_shared<ConvertPackageWindowController>()); } },
        { "stand-alone playlist", "Standalone playlists",
            [] { return controlled(std::make_shared<StandalonePlaylistWindowController>()); } },
        { "playlist filter sheet", "Standalone playlists",
            [] {
                auto sheet = std::make_shared<StandalonePlaylistFilterWindowController>(std::nullopt);
                return MadeWindow { sheet, sheet.get() };
            } },
        { "title slides", "Design title slides",
            [] { return controlled(std::make_shared<TitleSlidesWindowController>()); } },
        { "angle editor", "Two angles and layouts",
            [&] {
                auto document = project();
                return controlled(std::make_shared<AngleEditorWindowController>(document.get()), document);
            } },
        { "layout editor", "Make a layout of your own",
            [] { return controlled(std::make_shared<AngleLayoutEditorWindowController>()); } },
        { "export queue", "The export queue",
            [] {
                // The one queue window, made by the first row shown.
                ExportWindowController::showAndAddRow(nullptr);
                // The result of the wait is not used: if the queue window does not appear,
                // shared() is null and the loop's check reports it. The owner stays empty because
                // the window belongs to the application and not to this row.
                waitUntil([] { return ExportWindowController::shared() != nullptr; });
                return MadeWindow { nullptr, ExportWindowController::shared() };
            } },
        { "report designer", "Design a report",
            [] {
                auto report = std::make_shared<ReportDocument>();
                return controlled(std::make_shared<ReportWindowController>(report.get()), report);
            } },
        { "reports over projects", "Reports over several projects",
            [] { return controlled(std::make_shared<MultiProjectReportsWindowController>()); } },
        { "timeline import", "Import a timeline",
            [&] {
                auto document = project();
                // One header line and one event, "Goal" from 1 to 5. The CSV is handed over as a
                // shared pointer, while the document goes by reference and so has to be kept as
                // well.
                auto csv = std::make_shared<CSV>(CSV::fromText(QStringLiteral("Row,Start,End\nGoal,1,5\n")));
                return controlled(std::make_shared<CSVImportWindowController>(*document, csv), document);
            } },
        { "cloud upload", "Link the account and upload",
            [] { return controlled(std::make_shared<HeskUploadProjectWindowController>()); } },
        { "cloud download", "Download projects",
            [] { return controlled(std::make_shared<HeskDownloadProjectWindowController>()); } },
        { "preferences", "Preferences",
            [] { return controlled(std::make_shared<PreferencesWindowController>()); } },
        { "event viewer", "The event viewer",
            [&] {
                auto document = project();
                auto viewer = EventViewerWindow::show(*document, {});
                // The document is first in the pair and so is destroyed after the viewer. A null
                // viewer gives a null window, which the loop reports.
                return MadeWindow { std::make_shared<std::pair<std::shared_ptr<ProjectDocument>,
                                        std::shared_ptr<EventViewerWindow>>>(document, viewer),
                    viewer ? viewer->window() : nullptr };
            } },
        { "review window", "The review window",
            [] {
                // The folder is declared first so that it is removed last, after the window whose
                // project file lies in it.
                struct Review {
                    QTemporaryDir folder;
                    DrawingWindow window;
                };
                auto review = std::make_shared<Review>();
                review->window.open(review->folder, review->folder.filePath(QStringLiteral("Help.Qorlproject")));
                return MadeWindow { review,
                    review->window.windowController ? review->window.windowController->window() : nullptr };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        // Made inside the loop, so what it owns is released before the next row builds its window.
        MadeWindow made = row.make();
        ASSERT_NE(made.window, nullptr);
        HelpButton* button = nullptr;
        // findChildren searches the whole tree, including dialogs parented to this window. The
        // comparison keeps buttons whose top-level window is the one under test.
        for (HelpButton* found : made.window->findChildren<HelpButton*>()) {
            if (found->window() == made.window)
                button = found;
        }
        ASSERT_NE(button, nullptr) << "no help button";
        EXPECT_EQ(button->anchor(), QString::fromLatin1(row.anchor));
        made.window->show();
        // Acts on the press, before any release.
        QTest::mousePress(button, Qt::LeftButton);
        const QString topic = shownTopic();
        // A title may hold more than the anchor: "3. The Start Window" would match "The start
        // window".
        EXPECT_TRUE(topic.contains(QString::fromLatin1(row.anchor), Qt::CaseInsensitive))
            << "the manual shows \"" << topic.toStdString() << "\"";
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->window()->isVisible());
        // Gives the manual time to lay out its pages and scroll before positions are measured.
        spinEventLoop(50);
        expectHeadingAtTheTop(*help);
        made.window->hide();
        // The next row must open the manual afresh. Two neighbouring rows share "Field colours",
        // so with the old window left open the second would pass even if its button did nothing.
        delete help;
    }
}

TEST_F(HelpButtons, TheIssueFormAndAnAlertWithATopicOpenTheManualThere)
{
    QString topic;
    bool hadButton = false;
    // Replaces the fixture's responder and runs while the modal call below is waiting. It writes
    // to this test's locals through references, and TearDown removes it.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        hadButton = alert.helpButton() != nullptr;
        if (alert.helpButton())
            QTest::mousePress(alert.helpButton(), Qt::LeftButton);
        topic = shownTopic();
        // Read the topic first, then press "Ok", the alert's sole button, which lets the modal
        // call return.
        alert.pressButton(0);
    });
    SkinnedAlerts alerts;
    alerts.runModalAlertWithHelp(QStringLiteral("The report could not be sent."), { QStringLiteral("Ok") },
        AlertStyle::warning, QStringLiteral("Crash and issue reports"));
    EXPECT_TRUE(hadButton);
    // Compared in full here, where the windows' test accepts a title that merely contains the
    // anchor.
    EXPECT_EQ(topic, QStringLiteral("Crash and issue reports"));
    // Without a topic an alert has no help button.
    alerts.runModalAlert(QStringLiteral("Plain"), { QStringLiteral("Ok") }, AlertStyle::warning, std::nullopt);
    // The flag was true after the first alert, so false here also proves that the responder ran
    // for the second.
    EXPECT_FALSE(hadButton);
}
