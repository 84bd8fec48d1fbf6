/*
 * Drives two real exports through the export window's rows and buttons, one paused and resumed,
 * the other failed and retried. The fixture points the settings at a temporary store and installs
 * the window; its helpers turn a row into its place in that window, to read or click the row's
 * button. Both rows export the same composition, and the state seen on the button is checked
 * beside the row's own status and error. Exports advance while the test waits, so a state that
 * comes later is waited for, while what a click changes at once is checked straight after it.
 */
#include "export/ExportSerialGroups.h"
#include "export/QorlExportRow.h"
#include "export/VideoExporter.h"
#include "export/ui/ExportWindowController.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "media/PlayerItem.h"
#include "platform/UserDefaults.h"
#include "services/PowerManager.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "tests/common/TestSupport.h"
#include "tests/export/ExportTestComposition.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Long enough that an export is still running when it is paused.
QString queueControlsVideo()
{
    // The noise changes from picture to picture, so the encoder can reuse little of the one
    // before; 8 s at 24 per second gives it 192 such pictures to work through.
    return MediaFixtures::generated(QStringLiteral("queue-controls-320x240-8s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=24:d=8,noise=alls=60:allf=t", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p" });
}


} // namespace

struct ExportQueueControlsTest : ::testing::Test {
    // Declared before the defaults, so destroyed after them: the folder outlives the fixture's
    // hold on the store kept in it.
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;

    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        // The temporary store becomes the standard one before any preference is registered or set.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        Preferences::set(QStringLiteral("exportQuality"), QStringLiteral("HD 720"));
        Preferences::set(QStringLiteral("exportWithAudio"), false);
        ExportWindowController::install();
    }
    void TearDown() override
    {
        // GoogleTest runs this even when SetUp skipped or an assertion ended the test early, so
        // the window may be missing and rows may still be exporting.
        if (ExportWindowController* window = ExportWindowController::shared()) {
            // A copy of the list, so the loop holds even if cancelling a row changes the window's
            // own.
            const auto rows = window->rows();
            for (const auto& row : rows)
                row->cancel();
        }
        // Cancelled exports get time to leave the queue before the standard defaults are put back
        // and the folder is removed.
        waitUntil([] { return exportSerialGroup().count() == 0; }, 60000);
        UserDefaults::setStandardForTesting(nullptr);
    }

    static ExportWindowController& window()
    {
        EXPECT_TRUE(waitUntil([] { return ExportWindowController::shared() != nullptr; }));
        return *ExportWindowController::shared();
    }
    static int indexOf(const std::shared_ptr<ExportRow>& row)
    {
        const auto& rows = window().rows();
        // A row the window does not list gives the number of rows, not -1.
        return int(std::find(rows.begin(), rows.end(), row) - rows.begin());
    }
    static QString symbolOf(const std::shared_ptr<ExportRow>& row)
    {
        const auto& model = window().model();
        // Column 5 is the one clicks go to as well; its user role carries the symbol's name, empty
        // when the row offers no action.
        return model.data(model.index(indexOf(row), 5), Qt::UserRole).toString();
    }
    static void clickButtonOf(const std::shared_ptr<ExportRow>& row) { window().click(indexOf(row), 5); }
};

// A running export pauses where it is and goes on to a whole file; a failed one (its folder missing) is retried
// from the window once the folder is there and writes a whole file too. With QUORLANE_SCREENSHOT_DIR set, the
// window with a failed and a paused row is written there as "export-queue-controls.png".
TEST_F(ExportQueueControlsTest, RunningRowsPauseAndResumeAndFailedRowsRetry)
{
    const QString source = queueControlsVideo();
    ASSERT_FALSE(source.isEmpty());
    auto composition = compositionOfMovie(source);
    const double duration = composition->duration().seconds();
    auto rowFor = [&](const QString& path) {
        auto row = QorlExportRow::create(path, PlayerItem::create(*composition), nullptr, composition);
        row->start();
        return row;
    };

    const QString laterFolder = root.filePath(QStringLiteral("later"));
    const QString retried = QDir(laterFolder).filePath(QStringLiteral("Second half.mov"));
    // The folder is not made yet, so this export cannot open its file.
    auto failed = rowFor(retried);
    ASSERT_TRUE(waitUntil([&] { return failed->error; }, 60000));
    EXPECT_EQ(symbolOf(failed), QStringLiteral("arrow.uturn.backward"));

    const QString paused = root.filePath(QStringLiteral("First half.mov"));
    auto running = rowFor(paused);
    ASSERT_TRUE(waitUntil(
        [&] { return running->status() == QStringLiteral("Exporting") && running->progressPercentage() > 0; }, 60000));
    EXPECT_EQ(symbolOf(running), QStringLiteral("pause.fill"));
    clickButtonOf(running);
    EXPECT_TRUE(running->isPaused);
    EXPECT_EQ(running->status(), QStringLiteral("Paused"));
    EXPECT_EQ(symbolOf(running), QStringLiteral("play-fill"));
    // The row reads as paused from the click on, but the exporter comes to rest later; the sleep
    // hold and progress are checked only after that.
    ASSERT_TRUE(waitUntil([&] { return running->videoExporter && running->videoExporter->isHeldByPause(); }, 30000));
    EXPECT_FALSE(running->holdsSleep());
    // The session's own count, which the row's progress follows a tick later.
    ASSERT_NE(running->videoExporter->exportSession(), nullptr);
    const float progressAtPause = running->videoExporter->exportSession()->progress();
    EXPECT_LT(progressAtPause, 1.0f);
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window().resize(760, 220);
        window().show();
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(window().grab().save(QDir(shots).filePath(QStringLiteral("export-queue-controls.png"))));
    }
    // Held at the pause, the export has not moved on.
    EXPECT_TRUE(running->videoExporter->isHeldByPause());
    EXPECT_EQ(running->videoExporter->exportSession()->progress(), progressAtPause);

    clickButtonOf(running);
    EXPECT_FALSE(running->isPaused);
    EXPECT_TRUE(running->holdsSleep());
    EXPECT_EQ(symbolOf(running), QStringLiteral("pause.fill"));
    // An error ends the wait too, so a failed export shows in the status check instead of using up
    // the two minutes.
    ASSERT_TRUE(waitUntil([&] { return running->done || running->error; }, 120000));
    EXPECT_EQ(running->status(), QStringLiteral("Done"));
    auto written = MediaAsset::load(paused);
    ASSERT_TRUE(bool(written));
    // For the 8 s source, about 7.8 to 8.2 s passes; a file cut short at the pause would not.
    EXPECT_NEAR((*written)->duration().seconds(), duration, 0.2);

    ASSERT_TRUE(QDir().mkpath(laterFolder));
    clickButtonOf(failed);
    // The click must clear the old error at once, or the next wait would end on it before the
    // retry had run.
    EXPECT_FALSE(failed->error);
    ASSERT_TRUE(waitUntil([&] { return failed->done || failed->error; }, 120000));
    EXPECT_EQ(failed->status(), QStringLiteral("Done"));
    EXPECT_EQ(symbolOf(failed), QString());
    written = MediaAsset::load(retried);
    ASSERT_TRUE(bool(written));
    EXPECT_NEAR((*written)->duration().seconds(), duration, 0.2);
    EXPECT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
}
