/*
 * Opens scheme files in tabs of the tool view and checks what the user would get: loaded buttons,
 * alerts, closed tabs, remembered paths and questions for variable names. Most tests write or copy
 * a file into a temporary folder, add a tab for it and run the event loop until the background
 * load has ended, since nothing can be read from the tab before that. One fixture works on a tool
 * view without a project window, the other on the tool view inside a shown window, where a sheet
 * can ask for missing names. Settings, alerts and the document controller are shared state, so the
 * tests count alerts and take their documents out again.
 */
#include "tests/scheme/ui/ToolViewTestSupport.h"

#include "app/ui/MainWindowController.h"
#include "platform/DocumentController.h"
#include "platform/KeyedCoding.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightschemeVariableReplacements.h"
#include "widgets/ColorWell.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QLineEdit>
#include <QMainWindow>
#include <QPaintEvent>
#include <QRegion>

namespace {

struct SchemeTab : LooseToolViewFixture {
    // A new tab goes to the end, so the last index is the one just added. The scheme is usually
    // not loaded yet on return, and a load that fails or is refused deletes the tab, so callers
    // wait before using the pointer.
    ToolViewHighlightscheme* add(const QString& path, bool initialLoad = false)
    {
        tools->addHighlightschemeTab(path, initialLoad);
        return tools->highlightschemeTab(tools->tabView()->count() - 1);
    }

    // Stores a list with just this one entry, so a second call replaces the earlier replacement
    // instead of adding to it.
    static void rememberReplacement(const QString& name, const QString& replacement)
    {
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariables),
            QVariantList { KeyedCoding::toVariant(std::make_shared<HighlightVariable>(name, replacement)) });
    }
};

TEST_F(SchemeTab, anEncipheredSchemeLoadsReadOnlyAndAPlainOneWritable)
{
    // The schemes need a name for Home. Without a remembered one and without a project window, a
    // new tab closes itself instead of loading.
    rememberReplacement(QStringLiteral("Home"), QStringLiteral("Ajax"));
    struct Case {
        const char* fixture;
        bool readOnly;
    };
    for (const Case c :
        { Case { "readonly.Qorlhighlightscheme", true }, Case { "small.Qorlhighlightscheme", false } }) {
        SCOPED_TRACE(c.fixture);
        ToolViewHighlightscheme* tab = add(copyFixture(QString::fromLatin1(c.fixture), QString::fromLatin1(c.fixture)));
        ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
        EXPECT_EQ(tab->highlightscheme()->readOnly(), c.readOnly);
        EXPECT_EQ(tab->highlightscheme()->highlightButtons().size(), 3u);
        EXPECT_EQ(tab->highlightscheme()->document(), document.get());
    }
    EXPECT_EQ(alerts->shown, 0);
}

TEST_F(SchemeTab, unreadableFilesGiveTheLoadErrorAndLeaveNoTabAndNoStoredPath)
{
    QFile fixture(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The complete bytes of a scheme file are read so that the truncated case can cut them in
    // half.
    const QByteArray whole = fixture.readAll();
    struct Case {
        const char* name;
        QByteArray bytes;
        // False only for the missing file: its path is handed over without anything being written
        // there.
        bool write;
    };
    const Case cases[] = {
        { "empty", QByteArray(), true },
        { "missing", QByteArray(), false },
        { "array", QByteArray("[{\"name\": \"Shot\"}]"), true },
        { "random", QByteArray::fromHex("8f3a01ffee9c7d2200b1c4d5e6f70812a1b2c3d4e5f60718293a4b5c6d7e8f90"), true },
        { "truncated", whole.left(whole.size() / 2), true },
        { "noButton", QByteArray(R"({"buttons":"nope","version":[1]})"), true },
    };
    const int tabs = tools->tabView()->count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".Qorlhighlightscheme");
        const QString path = c.write ? writeFile(name, c.bytes) : folder.filePath(name);
        // The alert counter runs on through all cases, so each one is measured against its own
        // starting value.
        const int before = alerts->shown;
        // Calls the tool view directly and keeps no tab pointer, because the tab is removed once
        // the load has failed.
        tools->addHighlightschemeTab(path, false);
        ASSERT_TRUE(waitUntil([&] { return alerts->shown == before + 1; }));
        // The file by its name, why it cannot be read, as an error.
        EXPECT_TRUE(alerts->texts.last().startsWith(ToolViewHighlightscheme::loadErrorMessage()));
        EXPECT_TRUE(alerts->texts.last().contains(QStringLiteral("\"") + name + QStringLiteral("\"")))
            << alerts->texts.last().toStdString();
        // The length must go beyond the fixed message, the file name and four more characters, so
        // an alert with only those parts would not pass.
        EXPECT_GT(alerts->texts.last().size(), ToolViewHighlightscheme::loadErrorMessage().size() + name.size() + 4)
            << "with a reason";
        EXPECT_EQ(alerts->styles.last(), AlertStyle::critical);
        // Gives the tool view time to remove the tab after the alert before the tabs are counted.
        spinEventLoop(20);
        EXPECT_EQ(tools->tabView()->count(), tabs);
        EXPECT_FALSE(storedSchemes().contains(path)) << "the next opening does not try it again";
        EXPECT_EQ(tools->highlightschemesMenu()->actions().size(), 2) << "New and Open... only";
    }
}

TEST_F(SchemeTab, entriesThatAreNoButtonsAreLeftOutAndNamedOnce)
{
    // Entry 0 is an object and becomes a button. Entries 1 and 2 are a string and a number, so
    // they are skipped while the rest of the file still loads.
    const QString path = writeFile(QStringLiteral("Damaged.Qorlhighlightscheme"),
        QByteArray(R"({"buttons":{"0":{"name":"Shot","type":"Highlight"},"1":"not a button","2":7}})"));
    ToolViewHighlightscheme* tab = add(path);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    ASSERT_EQ(tab->highlightscheme()->storedHighlightButtons().size(), 1u);
    EXPECT_EQ(tab->highlightscheme()->storedHighlightButtons().front()->rawName(), QStringLiteral("Shot"));
    // One alert names both skipped keys, rather than one alert for each.
    ASSERT_EQ(alerts->shown, 1);
    EXPECT_EQ(alerts->texts.last(), HighlightschemeFile::skippedEntriesMessage(path, { "1", "2" }));
}

// A file of a newer version asks once: the project remembers the answer for that file and version, so the next
// opening (and a second reading of the same file) does not ask again; a still newer version asks again.
TEST_F(SchemeTab, theNewerVersionQuestionIsAskedOncePerFileAndVersion)
{
    // Writes an ordinary scheme, reads it back as JSON, puts the given version into it and writes
    // it under the same name. Each call therefore replaces the same file, so between two calls
    // only the version tells the files apart.
    const auto newer = [&](const QString& version) {
        const QString plain = writeScheme(QStringLiteral("Newer.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
        QFile file(plain);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject scheme = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        scheme.insert(QStringLiteral("version"),
            QJsonObject { { "application", QJsonObject { { "name", "Quorlane" }, { "version", version } } } });
        return writeFile(QStringLiteral("Newer.Qorlhighlightscheme"), QJsonDocument(scheme).toJson());
    };
    const QString path = newer(QStringLiteral("99.0.0 (1)"));
    ToolViewHighlightscheme* tab = add(path);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    ASSERT_EQ(alerts->shown, 1);
    EXPECT_EQ(alerts->texts.last(), HighlightschemeFile::newerVersionMessage());

    // The next opening of the project reads the tab again.
    tab->loadHighlightscheme(false, true);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    // The tab may count as loaded before a question would show up, so the loop runs a little
    // longer before the counter is checked.
    spinEventLoop(50);
    EXPECT_EQ(alerts->shown, 1) << "asked once";

    // Same path, higher version: the answer remembered for 99.0.0 does not cover 100.0.0, so the
    // second alert comes.
    newer(QStringLiteral("100.0.0 (1)"));
    tab->loadHighlightscheme(false, true);
    ASSERT_TRUE(waitUntil([&] { return alerts->shown == 2; }));

    // While a project's first timeline loads, the question waits: a damaged timeline fails the opening first,
    // and a project that does not open asks nothing.
    const QString package = document->fileUrl();
    // The project is closed before its package is damaged on disk and opened again through a
    // second document.
    document->close();
    QFile timeline(package + QStringLiteral("/timeline.json"));
    ASSERT_TRUE(timeline.open(QIODevice::ReadOnly));
    const QByteArray whole = timeline.readAll();
    timeline.close();
    // Dropping the last seven bytes leaves the JSON incomplete, so reading the timeline fails.
    writeFile(QStringLiteral("Match.Qorlproject/timeline.json"), whole.chopped(7));
    auto reading = std::make_shared<ProjectDocument>();
    bool finished = false;
    reading->readFromUrlInBackground(package, QString::fromLatin1(ProjectDocument::typeName),
        [&](const std::optional<Error>& error) {
            EXPECT_TRUE(error.has_value()) << "the damaged timeline fails the opening";
            finished = true;
        });
    // The case only means something if the tab starts loading while the timeline is still being
    // read, so this is checked right after the call.
    ASSERT_TRUE(reading->firstTimelineLoading());
    // A tab on its own, outside the tool view. It is declared after the document it points to and
    // so is destroyed before it.
    ToolViewHighlightscheme waiting;
    waiting.setDocument(reading.get());
    // Version 101.0.0 has not been answered yet, so only the loading timeline, and later the
    // failed opening, can keep the question away.
    waiting.setUrl(newer(QStringLiteral("101.0.0 (1)")));
    waiting.loadHighlightscheme(false, true);
    spinEventLoop(20);
    EXPECT_EQ(alerts->shown, 2) << "not asked while the timeline loads";
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    spinEventLoop(50);
    EXPECT_EQ(alerts->shown, 2) << "not asked for a project that failed to open";
    // A failed opening may already have started closing the document, and it must not be closed
    // twice.
    if (!reading->isClosing())
        reading->close();
    spinEventLoop(10);
}

TEST_F(SchemeTab, everySchemeTabCanBeClosedButNotTheStartTab)
{
    const QString path = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    ToolViewHighlightscheme* tab = add(path);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    QTabBar* bar = tools->tabView()->tabBar();
    // Index 0 is the start tab, which has no close button, and closing it through the tool view is
    // refused as well. Scheme tabs begin at index 1.
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr) << "the start tab stays";
    ASSERT_NE(bar->tabButton(1, QTabBar::RightSide), nullptr);
    EXPECT_FALSE(tools->closeTab(0));
    static_cast<QAbstractButton*>(bar->tabButton(1, QTabBar::RightSide))->click();
    EXPECT_EQ(tools->tabView()->count(), 1);
    // Closing a tab also forgets its path, so the project does not open the scheme again.
    EXPECT_FALSE(storedSchemes().contains(path));
}

TEST_F(SchemeTab, onlyTheTabOnScreenAnimates)
{
    ToolViewHighlightscheme* first
        = add(writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } }));
    ASSERT_TRUE(waitUntil([&] { return loaded(first); }));
    EXPECT_TRUE(first->isAnimating());
    ToolViewHighlightscheme* second
        = add(writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" } }));
    ASSERT_TRUE(waitUntil([&] { return loaded(second); }));
    // Adding a tab brings it to the front, so the first one leaves the screen and stops animating.
    EXPECT_TRUE(second->isAnimating());
    EXPECT_FALSE(first->isAnimating());
    // Hiding the whole tool view stops the tab in front too, although it is still the current one,
    // and showing it again resumes the animation.
    tools->hide();
    EXPECT_FALSE(second->isAnimating());
    tools->show();
    EXPECT_TRUE(second->isAnimating());
}

// Collects the areas the board repaints.
struct PaintRecorder : QObject {
    QRegion painted;
    int paints = 0;
    // Only watches: returning false passes every event on to the board, so it paints as usual. The
    // region grows into the union of all paints since the last reset.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

TEST_F(SchemeTab, theTickRepaintsOnlyTheRunningButtons)
{
    ToolViewHighlightscheme* tab = add(
        writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" }, { "Goal", "Highlight" } }));
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    ToolViewHighlightschemeView* board = tab->highlightschemeView();
    // Lets the paints caused by loading and showing the tab pass before the recorder is installed,
    // as they would spoil the count of zero.
    spinEventLoop(150);
    PaintRecorder recorder;
    board->installEventFilter(&recorder);
    spinEventLoop(200);
    EXPECT_EQ(recorder.paints, 0) << "nothing runs, nothing is repainted";

    const auto goal = tab->highlightscheme()->highlightButtons()[1];
    ASSERT_TRUE(board->pressButtonAt(goal->rect().center()));
    ASSERT_TRUE(goal->active());
    // Cleared after the press, so paints already delivered during the press do not count as ticks.
    recorder.painted = QRegion();
    recorder.paints = 0;
    EXPECT_TRUE(waitUntil([&] { return recorder.paints >= 2; })) << "the running button is repainted on every tick";
    // Rounded outwards to whole pixels, since paint regions are made of integer coordinates.
    const QRect dirty = HighlightschemeDrawView::dirtyRect(*goal).toAlignedRect();
    // Joining the painted area to the allowed rectangle changes nothing exactly when no painted
    // pixel lies outside it.
    EXPECT_TRUE(QRegion(dirty).united(recorder.painted) == QRegion(dirty)) << "only its dirty rectangle";
    board->removeEventFilter(&recorder);
}

TEST_F(SchemeTab, aSaveOfTheSameSchemeFileReloadsTheTabWithoutAsking)
{
    const QString path = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    ToolViewHighlightscheme* tab = add(path);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    // Connected after the first load has ended, so only reloads are counted.
    int loads = 0;
    QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&] { ++loads; });

    auto same = std::make_shared<HighlightschemeDocument>();
    same->setFileUrl(path);
    auto other = std::make_shared<HighlightschemeDocument>();
    other->setFileUrl(folder.filePath(QStringLiteral("B.Qorlhighlightscheme")));
    DocumentController::shared().addDocument(same);
    DocumentController::shared().addDocument(other);
    const QString name = QString::fromLatin1(NotificationName::savedHighlightscheme);

    // None of these three may reload the tab: a scheme document with another path, the project
    // document, and no sender at all.
    NotificationCenter::defaultCenter().post(name, other.get());
    NotificationCenter::defaultCenter().post(name, document.get()); // not a scheme document
    NotificationCenter::defaultCenter().post(name, nullptr);
    spinEventLoop(100);
    EXPECT_EQ(loads, 0);

    // The file changed on disk: the tab shows the saved buttons.
    writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" }, { "Goal", "Highlight" } });
    // This document has the same path as the tab, which is what makes the tab read its file again.
    NotificationCenter::defaultCenter().post(name, same.get());
    ASSERT_TRUE(waitUntil([&] { return loads == 1 && loaded(tab); }));
    EXPECT_EQ(tab->highlightscheme()->highlightButtons().size(), 2u);
    EXPECT_EQ(alerts->shown, 0);

    // The shared controller lives on after the test, so both documents have to be taken out of it.
    DocumentController::shared().removeDocument(same.get());
    DocumentController::shared().removeDocument(other.get());
}

TEST_F(SchemeTab, savingTheSchemeInTheEditorReloadsItsTab)
{
    const QString path = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    ToolViewHighlightscheme* tab = add(path);
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    auto editor = std::make_shared<HighlightschemeDocument>();
    // The call returns an error or nothing, so false here means the read was accepted. The buttons
    // arrive later, hence the wait for loading to end.
    ASSERT_FALSE(editor->readFromUrl(path, QString::fromLatin1(HighlightschemeDocument::typeName)));
    ASSERT_TRUE(waitUntil([&] { return !editor->isLoading(); }));
    editor->setFileUrl(path);
    DocumentController::shared().addDocument(editor);
    editor->highlightscheme()->addNewButton(
        QStringLiteral("add button"), HighlightButtonType::Event, QStringLiteral("Pass"), QPointF(10, 80));

    bool saved = false;
    // No notification is posted by hand in this test. The save itself has to reach the tab.
    editor->saveAs(path, [&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        saved = true;
    });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    // The tab already counts as loaded with its old single button, so the button count is needed
    // to tell that the reload has happened.
    ASSERT_TRUE(waitUntil([&] { return loaded(tab) && tab->highlightscheme()->highlightButtons().size() == 2; }));
    // Only buttons of the event type are listed, so the highlight button Shot does not appear.
    EXPECT_EQ(tools->eventButtonNames(), QStringList { "Pass" });
    DocumentController::shared().removeDocument(editor.get());
}

TEST_F(SchemeTab, remembersReplacementsFillTheVariablesQuietly)
{
    rememberReplacement(QStringLiteral("Home"), QStringLiteral("Ajax"));
    int sheets = 0;
    // The responder would refuse every sheet and count it. A count of zero together with a loaded
    // tab shows that the remembered name was enough.
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ++sheets;
        dialog.reject();
    });
    ToolViewHighlightscheme* tab
        = add(copyFixture(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("S.Qorlhighlightscheme")));
    ASSERT_TRUE(waitUntil([&] { return loaded(tab); }));
    spinEventLoop(50);
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(tab->highlightscheme()->highlightButtons().front()->name(), QStringLiteral("Attack Ajax"));
}

// The scheme needs a name for Home, none is remembered and there is no window to show a sheet on,
// so the new tab gives up and its path is not kept.
TEST_F(SchemeTab, withoutAProjectWindowAMissingReplacementClosesANewTab)
{
    ToolViewHighlightscheme* tab
        = add(copyFixture(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("S.Qorlhighlightscheme")));
    // Turns null when the tab is deleted, so the test can wait for that without touching a dead
    // pointer.
    QPointer<ToolViewHighlightscheme> watched(tab);
    ASSERT_TRUE(waitUntil([&] { return !watched; }));
    EXPECT_EQ(tools->tabView()->count(), 1);
    EXPECT_TRUE(storedSchemes().isEmpty());
}

// In the project window: the sheet asks for what the settings do not hold.
struct SchemeTabInWindow : ToolViewFixture {
    ToolView* tools = nullptr;

    // The base part must run first because it provides the document. The window has to be visible
    // before a tab is added, as the sheet is attached to it.
    void SetUp() override
    {
        ToolViewFixture::SetUp();
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return document->windowForSheet() && document->windowForSheet()->isVisible(); }));
        // Uses the tool view that belongs to the project window, not a separately created one.
        tools = qobject_cast<ToolView*>(document->toolView());
        ASSERT_NE(tools, nullptr);
    }
    // Copies the fixture to the same name on each call, so calling it again reopens the same path.
    ToolViewHighlightscheme* addSmall()
    {
        tools->addHighlightschemeTab(
            copyFixture(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("S.Qorlhighlightscheme")), false);
        return tools->highlightschemeTab(tools->tabView()->count() - 1);
    }
};

TEST_F(SchemeTabInWindow, theSheetFillsTheReplacementsAndRemembersThem)
{
    int sheets = 0;
    bool refusedEmpty = false;
    // Runs once for each sheet. The first sheet starts empty and is accepted twice, once without a
    // name and once with Ajax. The second sheet already holds Ajax and is accepted as it is.
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ++sheets;
        // Inside the lambda a failed assertion leaves only the responder, not the test.
        ASSERT_EQ(dialog.nameFields().size(), 1u);
        EXPECT_EQ(dialog.nameFields().front()->placeholderText(), QStringLiteral("Home"));
        if (sheets == 2) {
            EXPECT_EQ(dialog.nameFields().front()->text(), QStringLiteral("Ajax")) << "the remembered replacement";
            dialog.accept();
            return;
        }
        // With an empty field this must not close the dialog: it stays visible and shows its
        // message, which the next line records. Only the accept after filling in Ajax goes
        // through.
        dialog.accept();
        refusedEmpty = dialog.isVisible() && dialog.messageLabel()->isVisible();
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    ToolViewHighlightscheme* tab = addSmall();
    ASSERT_TRUE(waitUntil([&] { return sheets == 1 && loaded(tab); }));
    EXPECT_TRUE(refusedEmpty) << "OK waits while a name is empty";
    spinEventLoop(50);
    EXPECT_EQ(tab->highlightscheme()->highlightButtons().front()->name(), QStringLiteral("Attack Ajax"));
    // Accepting the sheet also writes the name to the settings, as one entry that maps Home to
    // Ajax.
    const auto stored = HighlightschemeVariableReplacements::storedNameReplacements();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->name(), QStringLiteral("Home"));
    EXPECT_EQ(stored.front()->replacementName(), QStringLiteral("Ajax"));

    // A tab the analyst opens again asks again, offering the remembered replacement.
    tools->removeAllHighlightTabViewItem();
    // The remembered name does not silence the sheet for a newly added tab. It only fills the
    // field in advance, so the sheet counter must reach 2.
    ToolViewHighlightscheme* again = addSmall();
    ASSERT_TRUE(waitUntil([&] { return sheets == 2 && loaded(again); }));
}

TEST_F(SchemeTabInWindow, cancellingTheSheetClosesTheNewTab)
{
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) { dialog.reject(); });
    // A guarded pointer, because refusing the sheet deletes the tab.
    QPointer<ToolViewHighlightscheme> tab = addSmall();
    ASSERT_TRUE(waitUntil([&] { return !tab; }));
    EXPECT_EQ(tools->tabView()->count(), 1);
    EXPECT_TRUE(storedSchemes().isEmpty());
    // A refused sheet stores nothing, so no half-filled replacement turns up the next time.
    EXPECT_TRUE(HighlightschemeVariableReplacements::storedNameReplacements().empty());
}

} // namespace
