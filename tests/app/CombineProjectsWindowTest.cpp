/*
 * Tests the combine window and the conversion window on their own, without the application's menu
 * or delegate. The combine tests fill the list with setUrls(), reorder it through the drag and
 * drop methods, and call saveLocationChosen() where a user would answer the save panel. From there
 * a target is either refused with a warning and a new panel, or combining runs until
 * combineFinished is emitted. The last test covers the conversion window's two buttons and the
 * callbacks they run.
 */
#include "app/ui/CombineProjectsWindowController.h"
#include "app/ui/ConvertPackageWindowController.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/project/CombineSupport.h"

#include "widgets/QorlTableView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Package folders with the given timeline files (their content is never read here).
QStringList combineWindowPackages(const QTemporaryDir& folder, int count)
{
    // Package p0 holds t0.json, p1 holds t1.json and so on, so a test can see whether a timeline
    // stayed with its package. A count of zero gives an empty list.
    QStringList urls;
    for (int index = 0; index < count; ++index) {
        const QString package = folder.filePath(QStringLiteral("p%1.Qorlproject").arg(index));
        QDir().mkpath(package);
        writeTestFile(package + QStringLiteral("/t%1.json").arg(index), "{}");
        urls << package;
    }
    return urls;
}

// Drops folder and last suffix, so /x/p2.Qorlproject becomes p2.
QStringList combineWindowNames(const QStringList& urls)
{
    QStringList names;
    for (const QString& url : urls)
        names << QFileInfo(url).completeBaseName();
    return names;
}

} // namespace

// Rows 0 and 1 go above row 4. As both are taken out from before the target, they land at 2 and 3:
// p0 p1 p2 p3 p4 becomes p2 p3 p0 p1 p4.
TEST(CombineProjectsWindow, draggingRowsAboveAnotherMovesThemWithTheirTimelinesAndSelectsThem)
{
    QTemporaryDir folder;
    CombineProjectsWindowController controller;
    controller.setUrls(combineWindowPackages(folder, 5));
    std::unique_ptr<QMimeData> rows(controller.writeRows({ 0, 1 }));

    // Only rows of this list, and only above a row.
    EXPECT_FALSE(controller.validateDrop(controller.tableView(), rows.get(), 4, true));
    EXPECT_FALSE(controller.validateDrop(nullptr, rows.get(), 4, false));
    // Plain text that looks like row numbers is not a drag of this list. acceptDrop() has to
    // refuse it by itself, without relying on an earlier validateDrop().
    QMimeData other;
    other.setText("0,1");
    EXPECT_FALSE(controller.validateDrop(controller.tableView(), &other, 4, false));
    EXPECT_FALSE(controller.acceptDrop(&other, 4));
    ASSERT_TRUE(controller.validateDrop(controller.tableView(), rows.get(), 4, false));

    ASSERT_TRUE(controller.acceptDrop(rows.get(), 4));
    EXPECT_EQ(combineWindowNames(controller.urls()), (QStringList { "p2", "p3", "p0", "p1", "p4" }));
    QList<int> selected;
    for (const QModelIndex& index : controller.tableView()->selectionModel()->selectedRows())
        selected << index.row();
    // The selection model promises no order for its rows, so they are sorted before comparing.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int> { 2, 3 }));
    QStringList timelines;
    for (const auto& name : controller.timelineNames())
        timelines << name.value_or("-");
    EXPECT_EQ(timelines, (QStringList { "t2", "t3", "t0", "t1", "t4" }));
    // The visible table must have moved as well, not only the list behind urls().
    EXPECT_EQ(controller.tableView()->item(0, 0)->text(), "p2");
}

// A target is refused when it is a listed package itself and also when it lies inside one; the
// loop tries one of each.
TEST(CombineProjectsWindow, savingOverOrIntoAListedPackageWarnsAndAsksAgain)
{
    QTemporaryDir folder;
    CombineProjectsWindowController controller;
    const QStringList urls = combineWindowPackages(folder, 2);
    controller.setUrls(urls);
    controller.showWindow();
    // Answers an alert by its first button and keeps the texts and the count for the checks below.
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    for (const QString& target : { urls[0], urls[1] + "/inside.Qorlproject" }) {
        controller.saveLocationChosen(target);
        ASSERT_TRUE(waitUntil([&] { return answers.shown > 0; }));
        // Reset so that the next round waits for its own alert and does not pass on this one.
        answers.shown = 0;
        EXPECT_TRUE(answers.texts.last().startsWith("You can not save over one of the selected projects"));
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // After the warning the save panel comes up again, which gives the user another
            // choice.
            panel = controller.window()->findChild<QFileDialog*>("combineSavePanel");
            return panel != nullptr;
        }));
        EXPECT_FALSE(controller.isDone());
        EXPECT_FALSE(controller.combinedFileLocation());
        panel->reject();
        // Deleted at once, because the next round's findChild() could otherwise return this old
        // panel.
        delete panel;
    }
}

// Through the window: three packages, reordered, combined, Done with Open; the check box's state is kept.
TEST(CombineProjectsWindow, threePackagesCombineInTheOrderShownAndEndDone)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    QStringList urls;
    for (const char* name : { "a", "b", "c" }) {
        urls << folder.filePath(QString(name) + ".Qorlproject");
        combinetest::writeSource(urls.last(), { { "Main" } });
    }
    CombineProjectsWindowController controller;
    controller.setUrls(urls);
    controller.showWindow();
    // With the box unchecked the source packages must survive, which is checked at the end of the
    // run.
    controller.removeOriginal()->setChecked(false);
    std::unique_ptr<QMimeData> rows(controller.writeRows({ 2 }));
    ASSERT_TRUE(controller.acceptDrop(rows.get(), 0));
    EXPECT_EQ(combineWindowNames(controller.urls()), (QStringList { "c", "a", "b" }));

    QSignalSpy finished(&controller, &CombineProjectsWindowController::combineFinished);
    const QString target = folder.filePath("Combined project.Qorlproject");
    // Given without the suffix; combinedFileLocation() must later return the name with it.
    controller.saveLocationChosen(folder.filePath("Combined project"));
    // These checks run straight after the call and see the busy state, so combining must not have
    // ended inside saveLocationChosen().
    EXPECT_FALSE(controller.tableView()->isVisible());
    EXPECT_FALSE(controller.combineBtn()->isEnabled());
    EXPECT_EQ(controller.progress()->maximum(), 8);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 120000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_TRUE(controller.isDone());
    EXPECT_EQ(controller.progressHeader()->text(), "Done!");
    EXPECT_EQ(controller.combineBtn()->text(), "Open");
    EXPECT_FALSE(controller.cancelBtn()->isEnabled());
    EXPECT_EQ(controller.combinedFileLocation().value_or(""), target);

    auto opened = projecttest::open(target);
    ASSERT_NE(opened.document, nullptr);
    // The three sources are alike and are placed one behind the other, so the highlight at 10-20
    // appears again 60 and 120 later.
    EXPECT_EQ(projecttest::describe(*opened.document->timeline()),
        "row Attack #c80000\n  10-20 [] \n  70-80 [] \n  130-140 [] ");
    for (const QString& url : urls)
        EXPECT_TRUE(QFileInfo::exists(url));
    opened.document->close();

    // Brings a finished window back to the list, ready for another run.
    controller.resetState();
    EXPECT_TRUE(controller.tableView()->isVisibleTo(controller.window()));
    EXPECT_EQ(controller.combineBtn()->text(), "Combine");
    // A second controller reads the state the first one stored. The last line unchecks the box
    // again, so the checked state is not left behind for later tests.
    controller.removeOriginal()->setChecked(true);
    CombineProjectsWindowController again;
    EXPECT_TRUE(again.removeOriginal()->isChecked());
    again.removeOriginal()->setChecked(false);
}

TEST(ConvertPackageWindow, eachButtonRunsTheActionInPlaceThenCloses)
{
    ConvertPackageWindowController controller;
    controller.showWindow();
    // click() does nothing on a disabled button, so it is enabled first. No callback is set yet,
    // and the window must close all the same.
    controller.openBtn()->setEnabled(true);
    controller.openBtn()->click();
    EXPECT_FALSE(controller.window()->isVisible());

    QStringList ran;
    controller.openCallback = [&] { ran << "first"; };
    controller.cancelCallback = [&] { ran << "cancel"; };
    controller.showWindow();
    // Replaced while the window is showing: the button runs the callback in place at the click, so
    // "first" must not appear in the list.
    controller.openCallback = [&] { ran << "replaced"; };
    controller.openBtn()->click();
    EXPECT_FALSE(controller.window()->isVisible());
    controller.showWindow();
    controller.cancelBtn()->click();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(ran, (QStringList { "replaced", "cancel" }));
}
