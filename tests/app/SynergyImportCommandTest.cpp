/*
 * Drives the Synergy import through its real panels, from the menu action of the start window to
 * the finished playlist window. The fixture builds an application delegate on private defaults and
 * collects alert texts, and a helper makes an export folder with short generated clips and a
 * table. Each test triggers the action, finds the panels by object name, answers them and then
 * checks alerts, files or the opened document. Panels and windows appear from the event loop, so
 * the helpers poll for them, and the test defaults must be in place before the delegate is made.
 */
#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives null when no such panel shows in time, since the result of the wait is dropped; callers
// therefore assert on the pointer before using it.
QFileDialog* shownPanel(const char* name)
{
    QFileDialog* panel = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Visibility matters as well as the name: one test opens the folder panel twice, and a
            // closed first panel that still exists must not be taken for the second.
            if (widget->objectName() == QLatin1String(name) && widget->isVisible())
                panel = qobject_cast<QFileDialog*>(widget);
        }
        return panel != nullptr;
    });
    return panel;
}

// A failed assertion here leaves only this function, not the calling test, and is also why it must
// return void.
void press(QFileDialog& panel, QDialogButtonBox::StandardButton which)
{
    auto* buttons = panel.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(which), nullptr);
    buttons->button(which)->click();
}

// The command as the coach meets it: from the start window's menu, the export folder, the save panel and the new
// playlist's window.
struct SynergyImportCommand : ::testing::Test {
    QTemporaryDir temporary;
    // Must stay declared after the temporary folder, because its initialiser asks that folder for
    // a path.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QStringList alerts;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        // The order counts: an earlier shared controller is ended first, then the test defaults
        // become standard, and only then are preferences registered and set, so that they land in
        // the temporary file.
        endSharedDocumentController();
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
            qint64(GeneralConditionsViewController::currentVersion));
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        // Answers each alert at once with its first button, so that none waits for a user. It
        // writes into this fixture, which is why TearDown takes it away again.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            alert.pressButton(0);
        });
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        if (auto* controller = QorlDocumentController::shared()) {
            // Walks over a copy of the list, because closing a document can change the
            // controller's own list during the loop.
            for (const auto& document : std::vector(controller->documents()))
                document->close();
        }
        // The delegate goes before the responder and the defaults, so an alert raised while it is
        // torn down is still answered.
        delegate.reset();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Three clips made by ffmpeg with their table; the first line names the game, the last has a damaged clock.
    QString exportFolder()
    {
        const QString root = temporary.filePath("Synergy");
        QDir().mkpath(root + "/video");
        QFile csv(root + "/Export.csv");
        EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
        // The clock 0:10 must come out as second 10. The last clock ends in the letter O instead
        // of a zero, so it looks right but is no number.
        csv.write("Game,Title,Synergy String,Clock\nHome v Away,Drive,Offense > PnR,0:10\n"
                  "Home v Away,Post,Offense > Post,0:40\nHome v Away,Break,Transition,1:1O\n");
        csv.close();
        // One clip lies in a subfolder, so the count of three in the save panel's title is reached
        // only if subfolders are searched too.
        for (const QString& place :
            { QStringLiteral("1.mp4"), QStringLiteral("video/2.mp4"), QStringLiteral("3.mp4") }) {
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg",
                { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=10:d=2", "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", root + '/' + place });
            // When the program cannot be started or takes too long, the wait returns false and the
            // exit code is not asked for.
            EXPECT_TRUE(ffmpeg.waitForFinished(scaledMs(60000)) && ffmpeg.exitCode() == 0);
        }
        return root;
    }
    void trigger()
    {
        SplashViewController* splash = delegate->splashWindowController()->contentViewController();
        QAction* action = splash->applicationMenuButton()->menu()->findChild<QAction*>("synergyImport");
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
};

TEST_F(SynergyImportCommand, aFolderWithoutItsTableIsRefusedAndCancelWritesNothing)
{
    trigger();
    QFileDialog* folderPanel = shownPanel("synergyFolderPanel");
    ASSERT_NE(folderPanel, nullptr);
    EXPECT_EQ(folderPanel->windowTitle(), "Select the Synergy import folder.");
    // This folder exists but holds no table at any depth, because the export folder is made only
    // after the refusal.
    folderPanel->selectFile(temporary.path());
    press(*folderPanel, QDialogButtonBox::Open);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList { "Invalid Synergy import folder selected." });

    const QString root = exportFolder();
    trigger();
    folderPanel = shownPanel("synergyFolderPanel");
    ASSERT_NE(folderPanel, nullptr);
    folderPanel->selectFile(root);
    press(*folderPanel, QDialogButtonBox::Open);
    QFileDialog* savePanel = shownPanel("synergySavePanel");
    ASSERT_NE(savePanel, nullptr);
    EXPECT_EQ(savePanel->windowTitle(),
        "Select the location to save the standalone playlist with 3 imported videos from Synergy.");
    press(*savePanel, QDialogButtonBox::Cancel);
    // That nothing gets written cannot be waited for as a condition, so a late write is given a
    // fixed time to show itself.
    spinEventLoop(200);
    // Hidden entries are listed too, so a half-built playlist under a dotted name would be
    // noticed. Only the export folder and the defaults file may remain.
    const QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), (QSet<QString> { "Synergy", "defaults.plist" }));
}

TEST_F(SynergyImportCommand, threeClipsBecomeAnOpenPlaylistNamedAfterTheGame)
{
    const QString root = exportFolder();
    trigger();
    QFileDialog* folderPanel = shownPanel("synergyFolderPanel");
    ASSERT_NE(folderPanel, nullptr);
    folderPanel->selectFile(root);
    press(*folderPanel, QDialogButtonBox::Open);
    QFileDialog* savePanel = shownPanel("synergySavePanel");
    ASSERT_NE(savePanel, nullptr);
    auto* name = savePanel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // The suggestion comes from the Game column of the table, not from the folder, which is called
    // Synergy.
    EXPECT_EQ(name->text(), "Home v Away");
    // Only the folder is changed and the suggested name is kept. The target below carries an
    // extension that the test never typed.
    savePanel->setDirectory(temporary.path());
    press(*savePanel, QDialogButtonBox::Save);

    const QString target = temporary.filePath("Home v Away.Qorlstandaloneplaylist");
    PlaylistDocument* playlist = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Looked up afresh on each pass. Until the document is open the pointer is null, and
            // the checks after it stop there.
            playlist = qobject_cast<PlaylistDocument*>(QorlDocumentController::shared()->documentForUrl(target).get());
            return playlist && playlist->playlist() && !playlist->playlistIsLoading()
                && playlist->playlist()->highlights().size() == 3;
        },
        60000))
        << alerts.join('\n').toStdString();
    // Keeps the calls of front and back below from running on an empty list.
    ASSERT_EQ(playlist->playlist()->highlights().size(), 3u);
    const auto& first = playlist->playlist()->highlights().front();
    EXPECT_EQ(first->name(), "Drive");
    EXPECT_EQ(first->start(), 10);
    ASSERT_TRUE(first->standaloneAngles);
    // The clip was made 2 seconds long at 10 pictures a second, so the tolerance of 0.2 allows two
    // pictures.
    EXPECT_NEAR(first->standaloneAngles->duration(), 2, 0.2);
    // Its window shows.
    EXPECT_TRUE(waitUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle().contains("Home v Away"))
                return true;
        }
        return false;
    }));
    // The damaged clock is said, naming the table; its clip starts at 0.
    EXPECT_EQ(alerts,
        QStringList { "“Export.csv” was read in part. 1 clip's clock could not be read, so it starts at 0:00: Break." });
    EXPECT_EQ(playlist->playlist()->highlights().back()->start(), 0);
    // Saves a picture of the window only when the variable names a folder; an ordinary run skips
    // this.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        spinEventLoop(500);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle().contains("Home v Away")) {
                EXPECT_TRUE(widget->grab().save(QDir(shots).filePath("synergy-playlist.png")));
            }
        }
    }
}

} // namespace
