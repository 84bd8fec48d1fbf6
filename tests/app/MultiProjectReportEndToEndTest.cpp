// A multi-project report made as an analyst makes one: the start window's command, two project packages and a report
// file dropped on the window, one project hidden, saved and opened again.

#include "app/ui/ApplicationMenus.h"
#include "tests/app/MultiProjectReportSupport.h"

#include <QMenu>
#include <QSplitter>

namespace {

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='MultiProjectReportScreenshots.DISABLED_*'
struct MultiProjectReportScreenshots : MultiProjectReports { };

// Looks the command up by its object name, so a changed title fails the text check and not the
// search. The documents are searched straight after the trigger, without waiting, and the first
// multi-project report found is returned: it is the new one only while no other is open. Null when
// the command is missing or opened none.
std::shared_ptr<MultiProjectReportDocument> madeFromTheStartMenu()
{
    std::unique_ptr<QMenu> menu(ApplicationMenus::startWindowMenu(nullptr));
    QAction* command = menu->findChild<QAction*>(QStringLiteral("openMultiProjectReportBuilder"));
    EXPECT_TRUE(command);
    if (!command)
        return nullptr;
    EXPECT_EQ(command->text(), QStringLiteral("New Multi-Project Report"));
    command->trigger();
    for (const auto& open : DocumentController::shared().documents())
        if (auto multi = std::dynamic_pointer_cast<MultiProjectReportDocument>(open))
            return multi;
    return nullptr;
}

} // namespace

// The counts follow the packages: 3 Reds attacks and 2 Blues attacks give 5, and hiding the Blues
// leaves 3, before the save and again after reopening.
TEST_F(MultiProjectReports, TheStartMenuMakesAReportOverDroppedProjectsThatIsSavedAndOpenedAgain)
{
    const QString reds = matchPackage("Reds", "Reds", 3);
    const QString blues = matchPackage("Blues", "Blues", 2);
    const QString report = attackReport();
    const auto document = madeFromTheStartMenu();
    ASSERT_TRUE(document);
    auto* window = windowOf(*document);
    ASSERT_TRUE(window && window->window()->isVisible());

    ASSERT_TRUE(dropFiles(window->menuViewController()->dropView(), { reds, blues }));
    // An accepted drop does not mean the packages have been read, so both the listing and the
    // loading are waited for.
    ASSERT_TRUE(waitUntil([&] { return document->projects().size() == 2 && document->allProjectsLoaded(); }));
    ASSERT_TRUE(dropFiles(window->mainViewController()->reportView(), { report }));
    ASSERT_TRUE(countIs(*document, 5)) << "the label counts the attacks of both";
    EXPECT_EQ(window->mainViewController()->tabBar()->tabText(0), QStringLiteral("Attacks"));

    QTreeWidget* outline = window->menuViewController()->outlineView();
    // Row 1 is the Blues package, dropped second; the hide command works on the selected row.
    outline->topLevelItem(1)->setSelected(true);
    window->menuViewController()->useHideProject();
    EXPECT_TRUE(countIs(*document, 3));

    const QString file = folder.filePath("Season.QorlmultiProjectReport");
    bool saved = false;
    // An error leaves the flag false, so a failed save shows up as the wait below running out.
    document->saveAs(file, [&](const std::optional<Error>& error) { saved = !error; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    window->window()->close();
    // The document has to be closed before the file is opened again, so that what is checked next
    // was read from the file.
    ASSERT_TRUE(waitUntil([&] { return document->isClosed(); }));

    const auto again = open(file);
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return again->allProjectsLoaded(); }));
    EXPECT_EQ(again->reports(), QStringList({ report }));
    ASSERT_EQ(again->projects().size(), 2u);
    // The hidden state is kept in the file, in the order the projects were dropped.
    EXPECT_FALSE(again->projects()[1]->isEnabled());
    EXPECT_TRUE(countIs(*again, 3));
}

TEST_F(MultiProjectReportScreenshots, DISABLED_TheWindowWithThreeProjects)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    const QString file = reportFile("Season",
        { matchPackage("Reds", "Reds", 6), matchPackage("Blues", "Blues", 4), matchPackage("Greens", "Greens", 5) },
        { attackReport() });
    const auto document = open(file);
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitUntil([&] { return document->allProjectsLoaded(); }));
    // 6 + 4 + 5 attacks, so the picture is taken only once the label shows the total over the
    // three projects.
    ASSERT_TRUE(countIs(*document, 15));
    auto* window = windowOf(*document);
    window->menuViewController()->outlineView()->topLevelItem(0)->setSelected(true);
    window->window()->resize(1100, 560);
    // Lets the selection and the new size be laid out and painted before the grab.
    spinEventLoop(500);
    EXPECT_TRUE(window->window()->grab().save(QDir(shots).filePath(QStringLiteral("multi-project-report.png"))));
}
