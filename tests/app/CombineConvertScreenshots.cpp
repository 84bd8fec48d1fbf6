/*
 * Fills the combine window with example packages, runs one real conversion, and saves a picture of
 * each of the two windows as a PNG file in the folder named by an environment variable.
 */
#include "app/SportsCodeImportCommand.h"
#include "app/ui/CombineProjectsWindowController.h"
#include "app/ui/ConvertPackageWindowController.h"

#include "tests/media/MediaFixtures.h"
#include "tests/project/CombineSupport.h"
#include "widgets/QorlTableView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='CombineConvertScreenshots.DISABLED_*'
TEST(CombineConvertScreenshots, DISABLED_TheCombineWindowAndTheConversionWindow)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // Without a target folder the test stops here, before anything is written.
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    QTemporaryDir folder;
    QStringList packages;
    for (const char* name : { "Derby 2-1", "Cup semi-final", "Cup final" }) {
        // These packages lie under the home directory, not in `folder`, so the temporary
        // directory's clean-up does not reach them.
        packages << QDir::homePath() + QStringLiteral("/Documents/Season/%1.Qorlproject").arg(name);
        QDir().mkpath(packages.last());
        for (const char* timeline : { "Timeline", "Second half" })
            writeTestFile(packages.last() + "/" + timeline + ".json", "{}");
    }
    {
        // The inner scope destroys the combine window before the conversion starts.
        CombineProjectsWindowController combine;
        combine.setUrls(packages);
        combine.showWindow();
        combine.tableView()->selectRow(1);
        // Gives the window half a second to be laid out and painted before it is grabbed.
        spinEventLoop(500);
        EXPECT_TRUE(combine.window()->grab().save(QDir(shots).filePath("combine-projects.png")));
        combine.closeWindow();
    }

    const QString package = folder.filePath("Cup final.SCVideo");
    QDir().mkpath(package + "/Video/cam");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), package + "/Video/cam/part.mp4"));
    const QJsonObject root { { "timeline",
        QJsonObject { { "rows", QJsonArray { QJsonObject { { "name", "Attack" }, { "color", "#FF0000" } } } } } } };
    ASSERT_TRUE(writeTestFile(package + "/final.SCTimeline", QJsonDocument(root).toJson()));
    // Called directly, without the menu and the file panels; the window it reports in is then
    // fetched from progressWindow().
    SportsCodeImportCommand::convert(package, false, folder.filePath("Cup final"), 1);
    auto* window = SportsCodeImportCommand::progressWindow();
    ASSERT_NE(window, nullptr);
    // The picture is to show the finished state, which the enabled Open button marks.
    ASSERT_TRUE(waitUntil([&] { return window->openBtn()->isEnabled(); }, 180000));
    spinEventLoop(500);
    EXPECT_TRUE(window->window()->grab().save(QDir(shots).filePath("convert-package.png")));
    window->cancelBtn()->click();
}
