/*
 * Runs the combine and the SportsCode conversion commands from the start window's menu to the
 * opened result. A test triggers a menu action by its object name, fills in the file panels that
 * appear, waits for the command's window to report its end, and then asks the shared document
 * controller for the document at the expected path. SetUp swaps in temporary defaults and an alert
 * responder before it creates the application delegate, and TearDown undoes this in an order that
 * keeps the responder alive while documents close. The responder collects alert texts in `alerts`;
 * both tests print them on failure and expect none at the end.
 */
#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/SportsCodeImportCommand.h"
#include "app/ui/CombineProjectsWindowController.h"
#include "app/ui/ConvertPackageWindowController.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "platform/UserDefaults.h"
#include "project/PlaylistDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include "tests/project/CombineSupport.h"
#include "widgets/QorlTableView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Polls until a visible file dialog of this object name exists, and returns null if the wait runs
// out. It looks among the top-level widgets and among the application object's children, as a
// dialog may be reached either way. Hidden dialogs are passed over, so one left from an earlier
// round is not taken for the new one.
QFileDialog* combineConvertPanel(const char* name)
{
    QFileDialog* panel = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name) && widget->isVisible())
                panel = qobject_cast<QFileDialog*>(widget);
        }
        for (QFileDialog* dialog : qApp->findChildren<QFileDialog*>(QLatin1String(name))) {
            if (dialog->isVisible())
                panel = dialog;
        }
        return panel != nullptr;
    });
    return panel;
}

// Clicks through the dialog's button box, so it needs Qt's own widget dialog and not a native one.
// A failed assertion here returns from this helper only; the calling test runs on.
void combineConvertPress(QFileDialog& panel, QDialogButtonBox::StandardButton which)
{
    auto* buttons = panel.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(which), nullptr);
    buttons->button(which)->click();
}

// The application as the analyst meets it: the start window's menu, the panels, the windows.
struct CombineConvertEndToEnd : ::testing::Test {
    QTemporaryDir temporary;
    // Its initialiser reads `temporary`, which therefore has to stay declared above it.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    // Texts of the alerts answered so far, without the progress sheet that the responder lets run.
    QStringList alerts;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        endSharedDocumentController();
        // The temporary store has to be in place before the defaults are registered and the two
        // settings written, or these would go to the standard store. The delegate is created last
        // and so starts with them set.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
            qint64(GeneralConditionsViewController::currentVersion));
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        // Presses the first button of an alert, so that none holds up the test. The lambda
        // captures the fixture, which is why TearDown has to remove it before the fixture is
        // destroyed.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            // The stand-alone export's progress sheet runs on until its parts are cut.
            if (alert.text() == QLatin1String("Creating standalone playlist"))
                return;
            alerts.append(alert.text());
            alert.pressButton(0);
        });
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        if (auto* controller = QorlDocumentController::shared()) {
            // Iterates over a copy, because closing a document can change the controller's own
            // list during the loop.
            for (const auto& document : std::vector(controller->documents()))
                document->close();
        }
        delegate.reset();
        // Removed only after the documents and the delegate are gone, so an alert raised while
        // they close still gets an answer.
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }
    // Looks the action up by object name, so titles can change without touching the tests. The
    // splash window's menu button must have its menu by now.
    void trigger(const char* item)
    {
        SplashViewController* splash = delegate->splashWindowController()->contentViewController();
        QAction* action = splash->applicationMenuButton()->menu()->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    // Waits up to a minute for the document at `path`. The result is null when none opened or when
    // it is not a T, and the raw pointer does not keep the document alive.
    template <class T> T* openedDocument(const QString& path)
    {
        T* document = nullptr;
        waitUntil(
            [&] {
                document = qobject_cast<T*>(QorlDocumentController::shared()->documentForUrl(path).get());
                return document != nullptr;
            },
            60000);
        return document;
    }
};

} // namespace

TEST_F(CombineConvertEndToEnd, threePackagesChosenInTheMenuAreReorderedCombinedAndOpened)
{
    const QString folder = temporary.filePath("projects");
    QStringList packages;
    for (const char* name : { "a", "b", "c" }) {
        packages << QDir(folder).filePath(QString(name) + ".Qorlproject");
        combinetest::writeSource(packages.last(), { { "Main" } });
    }
    trigger("combineProjects");
    QFileDialog* panel = combineConvertPanel("combineProjectsPanel");
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(folder);
    auto* list = panel->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The panel's list sorts its rows by name once it has read the folder.
    ASSERT_TRUE(waitUntil([&] {
        // Three rows with a first and c last leave only b for the middle, so that row needs no
        // check. Selecting before the rows are there would pick fewer packages.
        const QModelIndex root = list->rootIndex();
        return list->model()->rowCount(root) == 3
            && list->model()->index(0, 0, root).data().toString() == QLatin1String("a.Qorlproject")
            && list->model()->index(2, 0, root).data().toString() == QLatin1String("c.Qorlproject");
    }));
    list->selectAll();
    combineConvertPress(*panel, QDialogButtonBox::Open);

    CombineProjectsWindowController* window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        window = delegate->combineProjectsWindowController();
        return window && window->window()->isVisible();
    })) << alerts.join('\n').toStdString();
    QStringList names;
    for (const QString& url : window->urls())
        names << QFileInfo(url).fileName();
    EXPECT_EQ(names, (QStringList { "a.Qorlproject", "b.Qorlproject", "c.Qorlproject" }));
    // The last package dragged to the top.
    std::unique_ptr<QMimeData> dragged(window->writeRows({ 2 }));
    // Row 2 is dropped above row 0, not onto it, which turns a, b, c into c, a, b.
    ASSERT_TRUE(window->validateDrop(window->tableView(), dragged.get(), 0, false));
    ASSERT_TRUE(window->acceptDrop(dragged.get(), 0));

    // The spy is made before the click, so the signal cannot be missed however soon it comes.
    QSignalSpy finished(window, &CombineProjectsWindowController::combineFinished);
    window->combineBtn()->click();
    QFileDialog* save = combineConvertPanel("combineSavePanel");
    ASSERT_NE(save, nullptr);
    save->setDirectory(temporary.path());
    // Typed without a suffix; the project is looked up below as Season.Qorlproject, so the suffix
    // has to be added on the way.
    save->findChild<QLineEdit*>("fileNameEdit")->setText("Season");
    combineConvertPress(*save, QDialogButtonBox::Save);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 120000)) << alerts.join('\n').toStdString();
    // The signal's first argument says whether combining succeeded.
    ASSERT_TRUE(finished.front().front().toBool()) << alerts.join('\n').toStdString();
    EXPECT_EQ(window->combineBtn()->text(), "Open");
    // The same button opens the result once combining is done, and the window then hides itself.
    window->combineBtn()->click();

    auto* project = openedDocument<ProjectDocument>(temporary.filePath("Season.Qorlproject"));
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(window->window()->isVisible());
    // The document can be there before its timeline has loaded, and describing it earlier could
    // show an empty one.
    ASSERT_TRUE(waitUntil([&] { return !project->timelineIsLoading(); }));
    // The packages' videos are strung together in one angle, not laid side by side as three. The
    // highlights show it: they keep a length of 10 and start 60 apart, at 10, 70 and 130.
    ASSERT_EQ(project->angles()->items.size(), 1u);
    EXPECT_EQ(project->angles()->items[0]->videos().size(), 3u);
    EXPECT_EQ(
        projecttest::describe(*project->timeline()), "row Attack #c80000\n  10-20 [] \n  70-80 [] \n  130-140 [] ");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

// Takes one SCVideo package through both conversions, once to a project and once to a standalone
// playlist, and opens both results.
TEST_F(CombineConvertEndToEnd, anSCVideoPackageBecomesAProjectAndAStandalonePlaylistThatOpenAndPlay)
{
    const QString package = temporary.filePath("Cup final.SCVideo");
    // The package is a folder, with the video below Video/cam and the timeline file at its top.
    QDir().mkpath(package + "/Video/cam");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), package + "/Video/cam/part.mp4"));
    // One row with one instance from 0.5 to 1.5 seconds, so a project has one highlight and a
    // playlist one entry to check.
    const QJsonObject root { { "timeline",
        QJsonObject { { "rows",
            QJsonArray { QJsonObject { { "name", "Attack" }, { "color", "#00FF00" },
                { "instances", QJsonArray { QJsonObject { { "startTime", 0.5 }, { "endTime", 1.5 } } } } } } } } } };
    ASSERT_TRUE(writeTestFile(package + "/final.SCTimeline", QJsonDocument(root).toJson()));

    for (const bool standalone : { false, true }) {
        trigger(standalone ? "convertSportsCodeToStandalonePlaylist" : "convertSportsCodeToProject");
        QFileDialog* open = combineConvertPanel("sportsCodeOpenPanel");
        ASSERT_NE(open, nullptr);
        open->setDirectory(temporary.path());
        open->selectFile(package);
        combineConvertPress(*open, QDialogButtonBox::Open);
        QFileDialog* save = combineConvertPanel("sportsCodeSavePanel");
        ASSERT_NE(save, nullptr) << alerts.join('\n').toStdString();
        auto* quality = save->findChild<QComboBox*>("videoQuality");
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->count(), 4);
        // The panel proposes the package's name without its suffix. The test saves under that
        // name, and the two results can share a folder because their suffixes differ.
        EXPECT_EQ(save->findChild<QLineEdit*>("fileNameEdit")->text(), "Cup final");
        save->setDirectory(temporary.path());
        combineConvertPress(*save, QDialogButtonBox::Save);

        ConvertPackageWindowController* window = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The window is asked for anew at each poll, since it may not exist yet. An
                // enabled Open button is taken as the end of the conversion, for which three
                // minutes are allowed.
                window = SportsCodeImportCommand::progressWindow();
                return window && window->openBtn()->isEnabled();
            },
            180000))
            << alerts.join('\n').toStdString();
        window->openBtn()->click();
        if (!standalone) {
            auto* project = openedDocument<ProjectDocument>(temporary.filePath("Cup final.Qorlproject"));
            ASSERT_NE(project, nullptr);
            ASSERT_TRUE(waitUntil([&] { return !project->timelineIsLoading(); }));
            // The colour comes back in lower case: #00FF00 in the package, #00ff00 here.
            EXPECT_EQ(projecttest::describe(*project->timeline()), "row Attack #00ff00\n  0.5-1.5 [] ");
            project->mainVideo()->resumePlayback();
            // A position beyond 0.2 seconds shows that the converted video really plays, not only
            // that the project opened.
            EXPECT_TRUE(waitUntil([&] { return project->mainVideo()->currentTime() > 0.2; }));
        } else {
            auto* playlist = openedDocument<PlaylistDocument>(temporary.filePath("Cup final.Qorlstandaloneplaylist"));
            ASSERT_NE(playlist, nullptr);
            // playlist() can still be null while the file loads, so it is tested first and read
            // only after the wait.
            ASSERT_TRUE(waitUntil([&] { return playlist->playlist() && !playlist->playlistIsLoading(); }));
            ASSERT_EQ(playlist->playlist()->highlights().size(), 1u);
            // The playlist entry takes its name from the timeline row it was cut from.
            EXPECT_EQ(playlist->playlist()->highlights().front()->name(), "Attack");
        }
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}
