/*
 * Runs the application's document controller against a temporary folder and its own preferences,
 * covering opening, duplicating, importing, saving under a new name and the start window. The
 * fixture makes its own controller the shared one and answers alerts with their first button while
 * noting the texts. Tests either call the controller and look at its callback and document list,
 * or find the real Qt dialogs on screen and operate them like a user. Opening and closing go
 * partly through the event loop, so documents, windows and dialogs are awaited. Each test works on
 * copies of the fixture files and closes the projects it opened before TearDown destroys the
 * controller.
 */
#include "app/QorlDocumentController.h"
#include "app/SportsCodeImportCommand.h"
#include "app/SynergyImportCommand.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/UserDefaults.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeWindows.h"
#include "scheme/ui/ToolView.h"
#include "services/Functions.h"
#include "services/Preferences.h"
#include "tests/app/PanelFolderSupport.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {
struct SharedController : ::testing::Test {
    QTemporaryDir temporary;
    // Built from the temporary folder's path, so it has to be declared after that member. Members
    // are initialised in the order of their declaration.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QDir folder;
    std::unique_ptr<QWidget> splash;
    std::unique_ptr<QorlDocumentController> controller;

    // The order matters: preferences first, then the splash window, then the controller that uses
    // both.
    void SetUp() override
    {
        // Put in place before the defaults are registered, so the test neither reads nor changes
        // the preferences of the person running it.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        // The temporary path may lead through a symbolic link. Its canonical form lets the tests
        // compare it directly with the paths that documents and panels report.
        folder = QDir(QDir(temporary.path()).canonicalPath());
        splash = std::make_unique<QWidget>();
        // The controller recognises the start window by this object name. The splash test confirms
        // it by comparing splashWindow() with this widget.
        splash->setObjectName("splashWindow");
        // A shared controller left from earlier has to go first, since the new one must become the
        // one that shared() returns.
        endSharedDocumentController();
        controller = std::make_unique<QorlDocumentController>();
        ASSERT_EQ(QorlDocumentController::shared(), controller.get());
        // Errors that reach the user are answered and counted.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            // The first button is pressed while the alert is being presented, so an alert does not
            // hold up a test. Tests that need another answer install their own responder.
            alert.pressButton(0);
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        // The controller goes while the temporary preferences are still the standard ones, so
        // whatever it stores on its way out stays in the test's own file.
        controller.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Makes a package called name from the sample project and returns its full path. Files at the
    // top level are copied and subfolders are not. QFile::copy does not overwrite, so each name
    // should be used once per test.
    QString copyFixture(const QString& name)
    {
        const QString source = fixturesDir() + "/packages/Sample.Qorlproject";
        const QString target = folder.filePath(name);
        QDir().mkpath(target);
        for (const QString& entry : QDir(source).entryList(QDir::Files))
            QFile::copy(source + "/" + entry, target + "/" + entry);
        return target;
    }
    static QString describe(DocumentError code) { return localizedDescription(code); }

    QStringList alerts;
};

// The project the controller has open, once it shows in its window; null otherwise.
ProjectDocument* shownProject(QorlDocumentController& controller)
{
    ProjectDocument* project = nullptr;
    // The project and its window are looked up again at each poll, because the document may join
    // the list well before its window is visible.
    waitUntil([&] {
        // Takes the first document in the list, so the helper suits tests that have a single
        // project open.
        project = controller.documents().empty() ? nullptr
                                                 : qobject_cast<ProjectDocument*>(controller.documents().front().get());
        MainWindowController* window = project ? SkinnedProjectWindows::mainWindowController(*project) : nullptr;
        return window && window->mainWindow()->isVisible();
    });
    return project;
}
} // namespace

TEST_F(SharedController, splashIsShownExactlyWhileNothingIsOpen)
{
    EXPECT_EQ(controller->splashWindow(), splash.get());
    // The first update is asked for explicitly, because so far no document has been added or
    // removed that could set it off.
    controller->updateSplashVisibility();
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));

    // A plain Document is enough here, as the splash depends on whether something is open and not
    // on its kind.
    auto document = std::make_shared<Document>();
    controller->addDocument(document);
    ASSERT_TRUE(waitUntil([&] { return !splash->isVisible(); }));
    controller->removeDocument(document.get());
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));

    // With the capture set-up window open, closing the last document keeps the splash hidden.
    QWidget setup;
    // The set-up window is not even shown. Being registered with the controller is enough to keep
    // the splash away.
    controller->setCaptureSetupWindow(&setup);
    controller->addDocument(document);
    controller->removeDocument(document.get());
    // Nothing visible is expected to happen, so there is no condition to wait for. The short spin
    // gives a splash that is shown by mistake the time to appear.
    spinEventLoop(20);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(controller->documentTypeNames().startsWith(ProjectDocument::typeName));
}

TEST_F(SharedController, reopenSkipsDocumentsThatAreGone)
{
    bool called = false;
    // A document that has vanished is reported with neither a document nor an error, so restoring
    // a session passes over it without a message.
    controller->reopenDocument(folder.filePath("Gone.Qorlproject"), {}, false,
        [&](std::shared_ptr<Document> document, bool alreadyOpen, const std::optional<Error>& error) {
            called = true;
            EXPECT_FALSE(document);
            EXPECT_FALSE(alreadyOpen);
            EXPECT_FALSE(error);
        });
    // Checked without a wait, so the callback has to run before reopenDocument returns.
    EXPECT_TRUE(called);
    EXPECT_TRUE(controller->documents().empty());
}

TEST_F(SharedController, duplicatingNeverTouchesTheSourceOrAnUnfinishedTarget)
{
    const QString source = copyFixture("Match.Qorlproject");

    // Into its own place, spelled differently.
    auto own = controller->duplicateDocumentTo(source, folder.filePath("./Match.Qorlproject"));
    ASSERT_FALSE(own);
    // "./Match.Qorlproject" differs from the source as text but names the same place, so the
    // comparison has to be made on resolved paths. A plain text comparison would go on to replace
    // the source with itself.
    EXPECT_EQ(own.error().localizedDescription(), describe(DocumentError::UnableToSaveBecauseFileExists));
    // Into itself or over the folder that holds it.
    EXPECT_FALSE(controller->duplicateDocumentTo(source, source + "/Inner.Qorlproject"));
    // The folder that holds the source is an existing target as well, and replacing it would
    // delete the source along with it.
    EXPECT_FALSE(controller->duplicateDocumentTo(source, folder.path()));
    EXPECT_TRUE(QFileInfo::exists(source + "/project.plist"));

    // Over an existing package: the old one is replaced by a complete copy.
    const QString target = folder.filePath("Copy.Qorlproject");
    // The target exists already with a file the source does not have. If the copy were merged into
    // it, stale.txt would survive.
    QDir().mkpath(target);
    QFile stale(target + "/stale.txt");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto copy = controller->duplicateDocumentTo(source, target);
    ASSERT_TRUE(copy) << copy.error().localizedDescription().toStdString();
    // The result holds the opened copy, and its location is the target and not the source or a
    // temporary name used on the way.
    EXPECT_EQ((*copy)->fileUrl(), target);
    EXPECT_TRUE(qobject_cast<ProjectDocument*>(copy->get()));
    EXPECT_FALSE(QFileInfo::exists(target + "/stale.txt"));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QDir(source).entryList(QDir::Files));
    // No partial copy is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "Copy.Qorlproject", "Match.Qorlproject" }));

    // A kind that cannot be opened as a copy: the copy stays, the error says so.
    const QString other = folder.filePath("Other.Qorlproject");
    QDir().mkpath(other);
    // The ending "unknown" belongs to no document type. The files can be copied, but no document
    // can be made from them, so the failure comes after the copying.
    auto unknown = controller->duplicateDocumentTo(other, folder.filePath("Other.unknown"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().localizedDescription(), describe(DocumentError::CanNotCreateFile));
    EXPECT_TRUE(QFileInfo(folder.filePath("Other.unknown")).isDir());
    for (const auto& document : controller->documents())
        document->close();
}

TEST_F(SharedController, aSchemeOnItsOwnOpensInItsEditor)
{
    const QString scheme = folder.filePath("Board.Qorlhighlightscheme");
    // A copy is opened and not the fixture, since an editor could write to the file it has open.
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
    std::shared_ptr<Document> opened;
    // The second argument asks for the document to be shown in a window. Other tests pass false to
    // have it read without one.
    controller->openDocument(scheme, true,
        [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            opened = document;
        });
    ASSERT_TRUE(waitUntil([&] { return opened != nullptr; }));
    EXPECT_TRUE(dynamic_cast<HighlightschemeDocument*>(opened.get()));
    // No project is open, so there is no choice to offer and the scheme goes straight to its
    // editor.
    EXPECT_TRUE(alerts.empty());
    for (const auto& document : controller->documents())
        document->close();
}

// With a project open, a scheme file asks what it is for: "Use in analyser" makes it a tab of the project's tool
// pane and opens no document; "Edit" opens it in its editor.
TEST_F(SharedController, aSchemeOpenedBesideAProjectAsksWhetherToTagWithItOrEditIt)
{
    auto project = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*project, folder.filePath("Match.Qorlproject")));
    // The project is made by hand and not opened through the controller, so it has to be added to
    // the list for the controller to know that a project is open.
    controller->addDocument(project);
    project->makeWindowControllers();
    project->showWindows();
    // Null as long as the window controller is missing or the tool pane holds some other widget.
    // The wait below therefore also covers the time in which the pane gets its content.
    const auto tools = [&] {
        MainWindowController* main = SkinnedProjectWindows::mainWindowController(*project);
        return main ? qobject_cast<ToolView*>(main->contentViewController()->toolPane()->toolView()) : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return tools() != nullptr; }));
    // Counts the tabs that hold a scheme. highlightschemeTab returns null for other tabs, and the
    // comparison adds 0 or 1 for each.
    const auto schemeTabs = [&] {
        int count = 0;
        for (int index = 0; index < tools()->tabView()->count(); ++index)
            count += tools()->highlightschemeTab(index) != nullptr;
        return count;
    };
    const QString scheme = folder.filePath("Board.Qorlhighlightscheme");
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));

    const int before = schemeTabs();
    bool called = false;
    std::shared_ptr<Document> opened;
    const auto open = [&] {
        // Both results are reset before each round, or the second round would pass on the values
        // of the first.
        called = false;
        opened.reset();
        controller->openDocument(scheme, true, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>&) {
            called = true;
            opened = document;
        });
    };
    open();
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_EQ(alerts, QStringList { "Do you want to edit the selected highlight scheme or use in the analyser?" });
    // The fixture's responder pressed the first button, "Use in analyser". The callback then runs
    // without a document, since the scheme has become a tab and not a document of its own.
    EXPECT_FALSE(opened);
    EXPECT_TRUE(waitUntil([&] { return schemeTabs() == before + 1; }));

    // Replaces the fixture's responder for the second round. TearDown clears whichever one is
    // installed by then.
    SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
        alerts.append(alert.text());
        alert.pressButton(1); // "Edit"
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_TRUE(dynamic_cast<HighlightschemeDocument*>(opened.get()));
    EXPECT_EQ(alerts.size(), 2);
    // Editing must leave the project's tool pane alone, so the number of tabs is still the one
    // reached by the first round.
    EXPECT_EQ(schemeTabs(), before + 1);
    for (const auto& document : controller->documents())
        if (document != project)
            document->close();
    project->close();
}

TEST_F(SharedController, aSchemeOnItsOwnIsRefusedWithAMessageAndLeavesNoWindowlessDocument)
{
    // Without the editor's windows a scheme shown on its own would have no window.
    HighlightschemeWindows::install(nullptr);
    // Puts the editor's windows back when the test ends, also when an ASSERT leaves it early. The
    // installed object is shared by the whole process, so later tests would otherwise run without
    // it.
    struct Reinstall {
        ~Reinstall() { HighlightschemeWindows::install(std::make_unique<SkinnedHighlightschemeWindows>()); }
    } reinstall;
    const QString scheme = folder.filePath("Board.Qorlhighlightscheme");
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme));
    controller->updateSplashVisibility();
    ASSERT_TRUE(waitUntil([&] { return splash->isVisible(); }));

    // File ▸ Open, the recent documents and a restored session all open for display.
    std::optional<Error> refused;
    controller->openDocument(scheme, true,
        [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
            EXPECT_FALSE(document);
            refused = error;
        });
    // There is no wait before this check, so the refusal has to reach the callback before
    // openDocument returns.
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->localizedDescription().contains("Board.Qorlhighlightscheme"));
    // A document that stayed in the list without a window could not be closed by the user, and it
    // would keep the start window hidden.
    EXPECT_TRUE(controller->documents().empty());
    // Duplicating opens the copy it has made, so it has to be refused for the same reason.
    EXPECT_FALSE(controller->duplicateDocument(scheme));

    // The start window's "Create new highlight scheme".
    controller->openHighlightschemeBuilder();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_TRUE(alerts[0].contains("not available yet"));
    EXPECT_TRUE(controller->documents().empty());
    // Time for the splash to react, in case the refused attempt counted as an open document for a
    // moment.
    spinEventLoop(20);
    EXPECT_TRUE(splash->isVisible()) << "the start window stays";

    // Read without a window (a project's tool pane), a scheme still opens.
    bool read = false;
    controller->openDocument(scheme, false, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>&) {
        read = document != nullptr;
    });
    // The same file is refused for display and accepted for reading, so the refusal depends on the
    // missing window and not on the scheme.
    EXPECT_TRUE(read);
    for (const auto& document : controller->documents())
        document->close();
}

TEST_F(SharedController, aDamagedPackageOrABadVideoShowsItsErrorOnceWithTheFilesName)
{
    const QString damaged = folder.filePath("Damaged.Qorlproject");
    QDir().mkpath(damaged);
    QFile timeline(damaged + "/timeline.json");
    ASSERT_TRUE(timeline.open(QIODevice::WriteOnly));
    // An empty JSON object as the timeline and no project.plist beside it make a package that
    // exists but cannot be opened as a project.
    timeline.write("{}");
    timeline.close();
    controller->openDocumentsAndShow({ damaged });
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // The first alert has arrived by now. The extra time would let a second one for the same error
    // come up before they are counted.
    spinEventLoop(50);
    ASSERT_EQ(alerts.size(), 1) << alerts.join('|').toStdString();
    EXPECT_TRUE(alerts[0].contains("Damaged.Qorlproject"));

    // A file that is no video, chosen for a project.
    alerts.clear();
    auto project = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*project, folder.filePath("Match.Qorlproject")));
    const QString bad = folder.filePath("broken.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::unreadableFile(), bad));
    std::optional<DocumentFailure> failure;
    bool done = false;
    // The failure goes two ways, to the user as an alert and to the callback as a value. The value
    // has to record that the alert was shown, so that whoever receives it does not report it
    // again.
    AddVideoFiles::addVideoChoice(*project, bad, [&](bool, const std::optional<DocumentFailure>& error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->wasShown()) << "its callers do not show it again";
    spinEventLoop(50);
    ASSERT_EQ(alerts.size(), 1) << alerts.join('|').toStdString();
    EXPECT_TRUE(alerts[0].contains("broken.mp4"));
    // Presenting a failure that is already marked as shown must do nothing, so the count of alerts
    // stays at 1.
    QorlDocumentController::presentError(*failure);
    EXPECT_EQ(alerts.size(), 1);
    if (!project->isClosing())
        project->close();
}

// A project saved by a newer version asks first. "No" is the analyst's own cancel: the question closes and nothing
// more is said or left open, as a cancelled open anywhere; "Yes" opens it.
TEST_F(SharedController, aNewerProjectDeclinedLeavesQuietlyAndAcceptedOpens)
{
    // One row for each answer to the question about the newer version, with opens saying whether a
    // document should be left in the list afterwards.
    struct Case {
        const char* name;
        int answer; // 0 "Yes", 1 "No"
        bool opens;
    };
    for (const Case& c : { Case { "declined", 1, false }, Case { "accepted", 0, true } }) {
        SCOPED_TRACE(c.name);
        // Each round gets a package of its own, so the second does not meet traces of the first.
        const QString package = copyFixture(QStringLiteral("Newer %1.Qorlproject").arg(c.name));
        QFile settings(package + "/project.plist");
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        // Raises the version stored in the settings from 1.0 to 99.0, above that of the running
        // application. The rest of the file stays as it was, so nothing but the version can cause
        // the question.
        const QByteArray newer = settings.readAll().replace("<string>1.0 (1)</string>", "<string>99.0 (1)</string>");
        settings.close();
        ASSERT_TRUE(writeTestFile(settings.fileName(), newer));
        // Taken after the settings were rewritten, so the later comparison covers just what
        // opening does to the package. Hidden entries are included to catch lock or temporary
        // files.
        const QStringList before = QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // Answers in place of the fixture's responder for this round and counts what was shown. It
        // captures the current case by reference, which stays valid because both live within one
        // pass of the loop.
        AlertAnswerer answerer([&](const QString&, const QStringList&) { return c.answer; });
        controller->openDocumentsAndShow({ package });
        ASSERT_TRUE(waitUntil([&] { return answerer.shown > 0; }));
        if (c.opens) {
            ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1; }));
            auto* project = qobject_cast<ProjectDocument*>(controller->documents().front().get());
            ASSERT_TRUE(project);
            // The document is in the list before its timeline has been read. Waiting for the end
            // of loading keeps the close below from meeting a load in progress.
            EXPECT_TRUE(waitUntil([&] { return !project->timelineIsLoading(); }));
        }
        // Leaves time for a second alert or a late document, which the exact counts below would
        // catch.
        spinEventLoop(100);
        ASSERT_EQ(answerer.shown, 1) << answerer.texts.join("\n").toStdString();
        EXPECT_TRUE(answerer.texts[0].startsWith("This project was build in a newer version of Qorl."));
        EXPECT_EQ(controller->documents().size(), c.opens ? 1u : 0u);
        if (!c.opens) {
            EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
        for (const auto& document : controller->documents())
            document->close();
        // Lets the closing finish, because the next round starts from an empty document list.
        spinEventLoop(50);
    }
}

TEST_F(SharedController, aPackageTypedIntoTheOpenDialogOpensInsteadOfBeingBrowsed)
{
    const QString package = copyFixture("Match.Qorlproject");
    controller->openDocument();
    QFileDialog* dialog = nullptr;
    // openDocument returns no dialog, so it is searched for among the top-level widgets. Only a
    // visible one counts, since a dismissed dialog may exist for a while longer.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }));
    // "fileNameEdit" is the object name that Qt's own file dialog gives to its name field. Finding
    // it therefore requires that dialog and not a native one.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText(package);
    // A package is a folder on disk, and on Return a file dialog would normally step into a
    // folder. Here the dialog has to accept it as a document.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !controller->documents().empty(); }));
    // Both sides are resolved to canonical paths, so a different spelling of the same place does
    // not count as a difference.
    EXPECT_EQ(QFileInfo(controller->documents().front()->fileUrl()).canonicalFilePath(),
        QFileInfo(package).canonicalFilePath());
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    for (const auto& document : controller->documents())
        document->close();
    spinEventLoop(50);

    // Entered as a folder (a double click) it opens too, and the next panel starts beside it.
    const QString elsewhere = folder.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString other = elsewhere + "/Other.Qorlproject";
    // The package moves to another folder once its document is closed. That gives the last check a
    // folder different from the one used in the first half.
    ASSERT_TRUE(QFile::rename(package, other));
    controller->openDocument();
    // Becomes null if the dialog is destroyed after accepting the package, so the later wait can
    // tell a deleted dialog from a visible one.
    QPointer<QFileDialog> entered;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                entered = found;
        }
        return entered != nullptr;
    }));
    Q_EMIT entered->directoryEntered(other); // as a double click on the package does
    ASSERT_TRUE(waitUntil([&] { return !controller->documents().empty(); }));
    EXPECT_TRUE(waitUntil([&] { return !entered || !entered->isVisible(); }));
    // The remembered folder is the one that contains the package, not the package itself.
    // Otherwise the next panel would open inside the project.
    EXPECT_EQ(Preferences::getString("lastDocumentFolder", {}).toStdString(), elsewhere.toStdString());
    for (const auto& document : controller->documents())
        document->close();
    spinEventLoop(50);
}

// The panel of a new stand-alone playlist opens in the user's documents, whatever the working directory is.
TEST_F(SharedController, aNewStandalonePlaylistIsProposedInTheDocumentsFolder)
{
    controller->newStandalonePlaylist();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The object name tells this panel from any other file dialog that might be visible.
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()
                && found->objectName() == QLatin1String("newStandalonePlaylistPanel"))
                dialog = found;
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
        QDir(Functions::userDocumentsFolder()).canonicalPath());
    // Dismissed without a choice, so no playlist is created in the real documents folder.
    dialog->reject();
    spinEventLoop(20);
}

TEST_F(SharedController, packagesChosenTogetherInTheOpenDialogAllOpen)
{
    const QString first = copyFixture("First.Qorlproject");
    const QString second = copyFixture("Second.Qorlproject");
    controller->openDocument();
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }));
    // The names typed below carry no path, so the dialog has to be in the folder that holds both
    // packages.
    dialog->setDirectory(folder.path());
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Qt's dialog reads several names from one line when each is put in quotes.
    field->setText("\"First.Qorlproject\" \"Second.Qorlproject\"");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 2; }));
    // The paths are collected first and then looked up, because the order in which the two
    // packages open is not part of the test.
    QStringList opened;
    for (const auto& document : controller->documents())
        opened << QFileInfo(document->fileUrl()).canonicalFilePath();
    EXPECT_TRUE(opened.contains(QFileInfo(first).canonicalFilePath()));
    EXPECT_TRUE(opened.contains(QFileInfo(second).canonicalFilePath()));
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // Closing removes the document from the list.
    const auto documents = controller->documents();
    // Runs over a copy of the list, so the entries that disappear while the documents close do not
    // disturb the loop.
    for (const auto& document : documents)
        document->close();
    spinEventLoop(50);
}

TEST_F(SharedController, theProgressWindowShowsWhileAVideoIsCopiedIntoTheProject)
{
    auto project = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(projecttest::saveAs(*project, folder.filePath("Match.Qorlproject")));
    // Searches afresh at each call and returns null when no visible progress window is left. The
    // same lambda thus serves for its appearance and for its disappearance.
    const auto progressWindow = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("ProgressWindow") && widget->isVisible())
                return widget;
        }
        // Without the cast the two return statements would have different types, and the lambda's
        // return type could not be deduced.
        return static_cast<QWidget*>(nullptr);
    };
    bool done = false;
    bool succeeded = false;
    // The setting moves the video: a copy of the shared fixture goes in.
    const QString video = folder.filePath("clip.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
    // The returned value reports a failure to start at all, while the outcome of the copying
    // arrives in the callback. Both have to be checked.
    ASSERT_FALSE(AddVideoFiles::importVideoFile(
        *project, video, AddVideoFiles::Mode::newAngle, [&](bool success, const std::optional<DocumentFailure>&) {
            succeeded = success;
            done = true;
        }));
    // Shown before the copy starts, closed once it has ended.
    QWidget* shown = progressWindow();
    // No event loop has run since the import was started, so the window must have been shown by
    // the call itself. Had the test waited first, a short copy could have been over already.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>()->text(), "Moving video file to the project. Please wait...");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(succeeded);
    // The window may close slightly after the callback, so its disappearance is awaited.
    EXPECT_TRUE(waitUntil([&] { return progressWindow() == nullptr; }));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    if (!project->isClosing())
        project->close();
}

TEST(QorlDocumentControllerCapture, freeSpaceOfANewCaptureProjectGoesOnAsksOrRefuses)
{
    using Space = QorlDocumentController::CaptureDiskSpace;
    // The values sit on both sides of each limit. Up to 99,999,999 bytes is refused, from
    // 100,000,000 the user is asked, and from 1,000,000,000 there is enough. An unknown amount has
    // a verdict of its own and is not treated like 0.
    const std::vector<std::pair<std::optional<qint64>, Space>> cases = {
        { std::nullopt, Space::unknown },
        { 0, Space::refused },
        { 99'999'999, Space::refused },
        { 100'000'000, Space::ask },
        { 999'999'999, Space::ask },
        { 1'000'000'000, Space::enough },
        { 500'000'000'000, Space::enough },
    };
    for (const auto& [bytes, verdict] : cases)
        EXPECT_EQ(QorlDocumentController::captureDiskSpace(bytes), verdict) << bytes.value_or(-1);
}

// Each open panel starts in the documents folder, wherever Quorlane was started from, and then in the folder its
// kind of file was last chosen from; another kind keeps its own folder.
TEST_F(SharedController, openPanelsStartInTheDocumentsFolderAndThenWhereTheirKindWasLastChosen)
{
    SkinnedProjectWindows windows;
    // Each entry pairs a kind with an action that opens its panel. Entries of the same kind are
    // expected to share one remembered folder, so the four import panels follow each other
    // although different commands open them.
    expectPanelsFollowTheirKind(folder,
        {
            { "documents", [&] { controller->openDocument(); } }, // File > Open
            { "videos",
                [&] {
                    // Called in the same way as the XML entry below except for the list of types.
                    // The types alone therefore decide whether a panel belongs to the videos or to
                    // the imports.
                    windows.runOpenPanel({}, { "video/quicktime", "video/mp4", "video/*" }, [](auto) {});
                } },
            { "imports", [&] { windows.runOpenPanel({}, { "application/xml" }, [](auto) {}); } },
            { "imports",
                [&] {
                    windows.runProviderImportPanel({}, { "application/json" }, false, {}, [](bool, auto, auto) {});
                } },
            { "imports", [&] { runSynergyImport(*controller); } },
            { "imports", [] { SportsCodeImportCommand::run(false); } },
            { "documents", [&] { controller->newStandalonePlaylist(); } },
        });
}

// File ▸ Save As… of a saved project opens beside it; a bare name typed there saves the project beside it under that
// name, which its window then shows; a place inside the package is refused with its reason; and File ▸ Open opens
// the new project again.
TEST_F(SharedController, saveAsOpensBesideTheProjectAndANameTypedThereOpensAgain)
{
    const QString source = folder.filePath("Match.Qorlproject");
    QString timeline;
    {
        // The document lives in this inner block, so it is closed and destroyed before the
        // controller opens the same package.
        ProjectDocument saved;
        projecttest::populate(saved, 3);
        // A text form of the timeline, kept to the end of the test and compared with the project
        // that has been saved twice under new names and opened again.
        timeline = projecttest::describe(*saved.timeline());
        ASSERT_FALSE(projecttest::saveAs(saved, source).has_value());
        saved.close();
    }
    controller->openDocumentsAndShow({ source });
    ProjectDocument* project = shownProject(*controller);
    ASSERT_TRUE(project);
    QMainWindow* window = SkinnedProjectWindows::mainWindowController(*project)->mainWindow();
    QAction* saveAs = window->findChild<QAction*>(QStringLiteral("saveDocumentAs"));
    ASSERT_TRUE(saveAs);

    SavePanelShown shown;
    // The answer is arranged before the command is triggered, because the panel comes up during
    // the trigger and needs its reply then. What the panel showed is written to shown and can be
    // read right afterwards.
    answerSavePanel(QStringLiteral("Second"), &shown);
    saveAs->trigger();
    EXPECT_EQ(shown.folder, folder.path()) << "beside the project, not inside it";
    EXPECT_EQ(shown.nameFilters, QStringList { "Projects (*.Qorlproject)" });
    const QString second = folder.filePath("Second.Qorlproject");
    // The typed name was just "Second", so the ending and the folder beside the project are added
    // on the way to the saved path.
    ASSERT_TRUE(waitUntil([&] { return project->fileUrl() == second; })) << project->fileUrl().toStdString();
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle().startsWith(QLatin1String("Second")); }))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(QFileInfo(source + "/project.plist").isFile()) << "the first project stays as it was";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    // A place inside the project's own package is refused with that reason, and the project stays where it is.
    ASSERT_TRUE(QFileInfo(second + "/videos").isDir());
    // The project now lives in Second.Qorlproject, so a path in its videos folder lies inside the
    // package that is being saved. Copying a package into itself would have no end.
    answerSavePanel(second + "/videos/Inner", &shown);
    saveAs->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // Comparing the whole list also proves that the refusal is shown once. The name in it already
    // carries the ending, though "Inner" was typed without one.
    EXPECT_EQ(alerts,
        QStringList {
            "The project can not be saved as “Inner.Qorlproject” inside its own folder “Second.Qorlproject”." });
    // A refused save must not move the project, or later saves would go to a place that was never
    // written.
    EXPECT_EQ(project->fileUrl(), second);
    EXPECT_FALSE(QFileInfo::exists(second + "/videos/Inner.Qorlproject"));

    // The name of a project that is there is a document to replace, not a folder to go into: No keeps the panel
    // beside it, for another name.
    QStringList questions;
    // The question about replacing comes up while the trigger below is still running, so code
    // after that line could not answer it. A timer polls every 50 ms and does so from inside.
    QTimer replies;
    replies.setInterval(50);
    QObject::connect(&replies, &QTimer::timeout, &replies, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // A tick without a visible question does nothing, and the next one looks again.
            if (!box || !box->isVisible())
                continue;
            questions.append(box->text());
            // Stopped before the click, so that a further tick cannot find the same question and
            // answer it twice.
            replies.stop();
            // The next name is arranged before No is pressed, because the panel is back for
            // another name as soon as the question closes.
            answerSavePanel(QStringLiteral("Third"), &shown);
            box->button(QMessageBox::No)->click();
            return;
        }
    });
    replies.start();
    // No record is passed here, so shown is filled by the answer given after the question. The
    // folder checked below is therefore that of the panel after the No.
    answerSavePanel(QStringLiteral("Match.Qorlproject"));
    saveAs->trigger();
    const QString third = folder.filePath("Third.Qorlproject");
    ASSERT_TRUE(waitUntil([&] { return project->fileUrl() == third; })) << project->fileUrl().toStdString();
    EXPECT_EQ(questions, QStringList { "“Match.Qorlproject” already exists. Do you want to replace it?" });
    EXPECT_EQ(shown.folder, folder.path()) << "the panel stays beside the project it was asked about";
    EXPECT_TRUE(QFileInfo(source + "/project.plist").isFile()) << "the project asked about stays as it was";

    // Closed, it opens again through File ▸ Open as the project it is.
    project->close();
    // The list has to be empty before the project is opened again, since shownProject takes the
    // first document it finds.
    ASSERT_TRUE(waitUntil([&] { return controller->documents().empty(); }));
    controller->openDocument();
    ASSERT_TRUE(answerOpenPanel(third));
    ProjectDocument* reopened = shownProject(*controller);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->fileUrl(), third);
    // The window can be visible while the timeline is still being read, and a description taken
    // too early would miss rows.
    EXPECT_TRUE(waitUntil([&] { return !reopened->timelineIsLoading(); }));
    EXPECT_EQ(projecttest::describe(*reopened->timeline()), timeline);
    reopened->close();
    spinEventLoop(50);
}
