/*
 * Runs export rows through the shared export window and checks what the window, the dock bars, the
 * sleep holds and the notifications make of them. The fixture gives a test its own settings store
 * and empties the window before and after it, because the window, DockProgress, PowerManager and
 * UserNotifications are shared by the whole process. Changes to a row reach the table through the
 * event loop, so the tests wait or spin before they look. Counters run on from test to test and
 * are therefore compared with a value read beforehand or waited down to zero first.
 */
#include "export/DockProgress.h"
#include "export/ExportRow.h"
#include "export/ExportSerialGroups.h"
#include "export/QorlExportRow.h"
#include "export/ui/ExportWindowController.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/PlayerItem.h"
#include "platform/UserDefaults.h"
#include "services/PowerManager.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "services/UserNotifications.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A row that records the order it is cancelled in.
class RecordingRow : public ExportRow {
public:
    // The journal is borrowed, so it must exist for as long as cancel() can be called on the row.
    // With a null journal the row cancels without recording anything.
    RecordingRow(QString title, std::vector<QString>* journal)
        : m_title(std::move(title))
        , m_journal(journal)
    {
    }
    QString name() const override { return m_title; }
    void cancel() override
    {
        // The title is noted before the base class acts, so the journal keeps the order of the
        // calls whatever cancelling then does to the window.
        if (m_journal)
            m_journal->push_back(m_title);
        ExportRow::cancel();
    }

private:
    QString m_title;
    std::vector<QString>* m_journal;
};

struct ExportRowsTest : ::testing::Test {
    // Declared before the store, so it is destroyed after it: the store's file lies in this
    // folder.
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;

    // The store has to be in place before the defaults are registered and the window is installed,
    // or both would work on whichever store was standard before.
    void SetUp() override
    {
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        ExportWindowController::install();
        clearWindow();
    }
    void TearDown() override
    {
        clearWindow();
        // A job still in the serial group may read the settings, so the group has to drain before
        // the test's store is withdrawn.
        waitUntil([] { return exportSerialGroup().count() == 0; });
        UserDefaults::setStandardForTesting(nullptr);
    }
    static void clearWindow()
    {
        // Rows are added through queued work; spinning first lets a late one arrive, so that it is
        // cleared as well.
        spinEventLoop(20);
        if (ExportWindowController* window = ExportWindowController::shared()) {
            // A copy of the list: stopping a row can take it out of the window's own list, which
            // would upset a loop running over that.
            const auto rows = window->rows();
            for (const auto& row : rows) {
                row->done = true;
                row->stop();
            }
        }
        spinEventLoop(20);
    }
    // The shared window can still be null until the event loop has run, hence the wait before it
    // is used.
    static ExportWindowController& window()
    {
        EXPECT_TRUE(waitUntil([] { return ExportWindowController::shared() != nullptr; }));
        return *ExportWindowController::shared();
    }
    // Spins after adding, so the row is in the table on return. The caller's pointer keeps the row
    // alive after the window has let go of it.
    std::shared_ptr<RecordingRow> addRow(const QString& title, std::vector<QString>* journal = nullptr)
    {
        auto row = std::make_shared<RecordingRow>(title, journal);
        ExportWindowController::showAndAddRow(row);
        spinEventLoop(10);
        return row;
    }
    // A running total: take its value before a change and compare the difference. It needs the
    // window to exist, so add a row first.
    static int cellReloads() { return ExportWindowController::shared()->model().cellReloads; }
    static QString cellText(int row, int column)
    {
        const auto& model = ExportWindowController::shared()->model();
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
};

TEST_F(ExportRowsTest, PercentagesAndTheFinishedRowsProgress)
{
    auto row = addRow("percent");
    // Percentages are cut off, not rounded: 0.999 gives 99, and 100 appears at exactly 1. The last
    // value leaves the row at 50 for the checks that follow.
    for (auto [value, percent] : { std::pair { 0.999f, 99 }, { 1.0f, 100 }, { 0.5f, 50 } }) {
        row->setProgress(value);
        EXPECT_EQ(row->progressPercentage(), percent) << value;
    }
    // Infinity has no percentage, so the 50 of the last usable value stays.
    row->setProgress(std::numeric_limits<float>::infinity());
    EXPECT_EQ(row->progressPercentage(), 50);
    ASSERT_TRUE(waitUntil([&] { return cellText(0, 4) == "50%"; }));
    // A done row only ever goes to 1; that call updates nothing else.
    row->done = true;
    row->setProgress(0.3f);
    EXPECT_EQ(row->progress(), 1.0f);
    EXPECT_EQ(row->progressPercentage(), 50);
}

TEST_F(ExportRowsTest, OneReloadPerChangeAndNoneForUnknownRowsOrColumns)
{
    auto row = addRow("reloads");
    spinEventLoop(10);
    const int before = cellReloads();
    row->setStatus("Exporting");
    row->setStatus("Exporting");
    // Waiting for at least one reload and then spinning catches both errors: a reload that never
    // comes, and a second one that comes late.
    ASSERT_TRUE(waitUntil([&] { return cellReloads() >= before + 1; }));
    spinEventLoop(10); // and no second one
    EXPECT_EQ(cellReloads(), before + 1);
    // The same percentage twice reloads its cell once.
    row->setProgress(0.421f);
    // Both values cut off to 42, so the cell's text is the same and the second call asks for no
    // reload.
    row->setProgress(0.425f);
    ASSERT_TRUE(waitUntil([&] { return cellReloads() >= before + 2; }));
    spinEventLoop(10); // and no second one
    EXPECT_EQ(cellReloads(), before + 2);
    // This row was never added to the window, so a reload asked for it finds no table row and
    // changes nothing.
    RecordingRow stranger("stranger", nullptr);
    ExportWindowController::reloadRow(&stranger, "status");
    ExportWindowController::reloadRow(row.get(), "no such column");
    spinEventLoop(10);
    EXPECT_EQ(cellReloads(), before + 2);
}

TEST_F(ExportRowsTest, DockBarsRedrawOnlyForVisibleSteps)
{
    auto row = addRow("download");
    row->setStatus("Downloading");
    // The redraw decision compares with the last drawn progress, which an earlier test may have
    // left anywhere; from 0 the steps below are known.
    DockProgress::lastDownloadProgress = 0;
    spinEventLoop(10);
    int redraws = DockProgress::redrawCount();
    // A redraw that is due comes (in its time); one that is not is not there once the queued work ran.
    auto redrawn = [&] {
        // Moves the baseline on after the wait, so the next check counts from this redraw. It
        // gives false when no redraw comes in time.
        const bool moved = waitUntil([&] { return DockProgress::redrawCount() != redraws; });
        redraws = DockProgress::redrawCount();
        return moved;
    };
    auto notRedrawn = [&] {
        spinEventLoop(10);
        return DockProgress::redrawCount() == redraws;
    };
    row->setProgress(0.300f);
    EXPECT_TRUE(redrawn());
    // 0.305 is 0.005 past the last drawn 0.300, too small a step to show; 0.320 is 0.020 past it
    // and redraws.
    row->setProgress(0.305f);
    EXPECT_TRUE(notRedrawn());
    row->setProgress(0.320f);
    EXPECT_TRUE(redrawn());
    // Reaching 1 redraws once more and puts both stored values back to 0, so the next download
    // starts from an empty bar.
    row->setProgress(1.0f);
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(DockProgress::downloadProgress.load(), 0.0);
    EXPECT_EQ(DockProgress::lastDownloadProgress.load(), 0.0);
}

TEST_F(ExportRowsTest, DeleteKeyCancelsSelectedRowsFromTheHighestDownAndRemoveFinishedTakesOnlyDoneRows)
{
    std::vector<QString> cancelled;
    std::vector<std::shared_ptr<RecordingRow>> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(addRow(QString::number(i), &cancelled));
    ExportWindowController& controller = window();
    ASSERT_EQ(controller.rows().size(), 5u);
    QItemSelectionModel* selection = controller.tableView()->selectionModel();
    // Selected in rising order but cancelled as 4, 3, 1. Going down keeps the remaining indexes
    // right: taking out row 1 first would move row 3 to index 2.
    for (int i : { 1, 3, 4 })
        selection->select(controller.model().index(i, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    controller.deleteSelectedRows();
    EXPECT_EQ(cancelled, (std::vector<QString> { "4", "3", "1" }));
    ASSERT_EQ(controller.rows().size(), 2u);
    EXPECT_EQ(controller.rows()[0]->name(), "0");
    EXPECT_EQ(controller.rows()[1]->name(), "2");

    cancelled.clear();
    // No row is done yet, so nothing may be cancelled.
    controller.removeFinished();
    EXPECT_TRUE(cancelled.empty());
    // The row titled "2" sits at window index 1 by now. With "5" added the window holds 0, 2, 5,
    // and clearing the finished one leaves 0, 5.
    rows[2]->done = true;
    rows.push_back(addRow("5", &cancelled));
    controller.removeFinished();
    EXPECT_EQ(cancelled, (std::vector<QString> { "2" }));
    ASSERT_EQ(controller.rows().size(), 2u);
    EXPECT_EQ(controller.rows()[1]->name(), "5");
}

TEST_F(ExportRowsTest, PauseButtonFollowsTheRowAndIgnoresRowsThatCannotPause)
{
    auto row = addRow("pausing");
    ExportWindowController& controller = window();
    auto symbol = [&] { return controller.model().data(controller.model().index(0, 5), Qt::UserRole).toString(); };
    // canPause is still false here, so the click must leave the row running.
    controller.click(0, 5);
    EXPECT_FALSE(row->isPaused);
    row->canPause = true;
    EXPECT_EQ(symbol(), "pause.fill");
    controller.click(0, 5);
    EXPECT_TRUE(row->isPaused);
    EXPECT_EQ(symbol(), "play-fill");
    controller.click(0, 5);
    EXPECT_EQ(symbol(), "pause.fill");
    // An error replaces the pause symbol although canPause is still true, and done in turn
    // outranks the error: the symbol goes empty and a click no longer pauses.
    row->error = true;
    EXPECT_EQ(symbol(), "arrow.uturn.backward");
    row->done = true;
    controller.click(0, 5);
    EXPECT_FALSE(row->isPaused);
    EXPECT_EQ(symbol(), "");
    // Clicks outside the cells do nothing.
    controller.click(-1, 5);
    // The table has one row, so row 7 lies past its end, as column 9 lies past the last column.
    controller.click(7, 6);
    controller.click(0, 9);
    EXPECT_EQ(controller.rows().size(), 1u);
}

TEST_F(ExportRowsTest, RowWithoutPlayerItemFailsAtOnceAndKeepsItsHoldUntilRemoved)
{
    // The count covers the whole process; starting from 0 makes the 1 below this row's own hold.
    ASSERT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    auto row = QorlExportRow::create(root.filePath("Match 12.mov"), nullptr, nullptr);
    EXPECT_EQ(row->name(), "Match 12");
    EXPECT_EQ(row->icon(), "film");
    row->start();
    EXPECT_TRUE(waitUntil([&] { return row->error; }));
    EXPECT_EQ(row->status(), "No player item");
    EXPECT_EQ(PowerManager::holdCount(), 1);
    // The failure alone did not give the hold back; cancelling does, and takes the row off the
    // window too.
    row->cancel();
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    EXPECT_TRUE(window().rows().empty());
}


TEST_F(ExportRowsTest, RealExportsEndDoneCancelledOrFailedWithOneSleepHoldEach)
{
    SKIP_WITHOUT_FFMPEG();
    ASSERT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    auto composition = compositionOfMovie(MediaFixtures::mp4WithAudio());
    auto startRow = [&](const QString& path) {
        // Every run gets a player item of its own, while the composition is shared between them.
        auto row = QorlExportRow::create(path, PlayerItem::create(*composition), nullptr, composition);
        row->start();
        return row;
    };

    // Done: percentages on the way, the banner, the hold given back.
    auto done = startRow(root.filePath("Match 12.mov"));
    EXPECT_EQ(done->name(), "Match 12");
    EXPECT_TRUE(waitUntil([&] { return done->done; }, 60000));
    EXPECT_EQ(done->status(), "Done");
    EXPECT_EQ(done->progressPercentage(), 100);
    EXPECT_EQ(UserNotifications::lastTitle(), "Finished exporting");
    EXPECT_TRUE(QFile::exists(root.filePath("Match 12.mov")));
    EXPECT_EQ(done->playerItem, nullptr);

    // Cancelled while running: off the window, "Cancelled", no banner.
    UserNotifications::post("marker");
    auto cancelled = startRow(root.filePath("cancelled.mov"));
    // Lets the job get under way, so that the cancel meets a running export and not one still
    // waiting to start.
    spinEventLoop(50);
    cancelled->cancel();
    EXPECT_TRUE(waitUntil([&] { return cancelled->status() == "Cancelled"; }));
    // The finished first row is still listed; just the cancelled one has gone. The marker would
    // have been replaced as last title had a banner been posted.
    EXPECT_EQ(window().rows().size(), 1u);
    EXPECT_EQ(UserNotifications::lastTitle(), "marker");

    // Failed (no folder to write into): the error, the banner; removing it later gives back no second hold.
    auto failed = startRow(root.filePath("missing/folder/out.mov"));
    EXPECT_TRUE(waitUntil([&] { return failed->error; }));
    EXPECT_EQ(UserNotifications::lastTitle(), "Error exporting");
    EXPECT_EQ(UserNotifications::lastBody(), "Could not export: out");
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    // The test takes a hold of its own. Were cancelling the failed row to release a second time,
    // the count would drop from 1 to 0.
    PowerManager::preventSleep();
    failed->cancel();
    // Releases can come with a delay, so the spin is long enough for a late one to show before the
    // count is read.
    spinEventLoop(1300);
    EXPECT_EQ(PowerManager::holdCount(), 1);
    PowerManager::allowSleep();
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
}

} // namespace
