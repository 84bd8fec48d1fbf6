/*
 * Drives the tool view through its public calls, its menus and its tab strip, and checks three
 * things against each other: the tabs, the scheme paths stored in the project's settings, and the
 * scheme recorded as chosen last. Most tests use a tool view that stands outside any window and is
 * owned by the fixture; the last one uses the view of a real project window, because it closes and
 * reopens the project. Position 0 belongs to the start tab, so scheme tabs count from 1. Loading
 * and releasing schemes go through the event loop, hence the waits between an action and its
 * checks.
 */
#include "tests/scheme/ui/ToolViewTestSupport.h"

#include "scheme/HighlightButton.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QUrl>

namespace {

struct ToolViewTest : LooseToolViewFixture {
    ToolViewHighlightscheme* tab(int index) const { return tools->highlightschemeTab(index); }
    int count() const { return tools->tabView()->count(); }
    int current() const { return tools->tabView()->currentIndex(); }

    // Adds the scheme and waits until its board shows it.
    ToolViewHighlightscheme* open(const QString& path)
    {
        tools->addHighlightschemeTab(path, false);
        // Turns a place in the list of open schemes into a tab index by skipping the start tab:
        // the second scheme has place 1 and tab 2. This holds as long as the scheme tabs directly
        // follow the start tab in the order of the list. A path missing from the list gives -1 + 1
        // = 0, the start tab's place.
        const int index = static_cast<int>(tools->openHighlightschemeURLs().indexOf(path)) + 1;
        EXPECT_TRUE(waitUntil([&] { return loaded(tab(index)); }));
        return tab(index);
    }

    // The caller owns the data. Where `files(...).get()` is passed straight to a call, the
    // temporary lives until the full expression ends, so the pointer is valid during that call.
    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
};

TEST_F(ToolViewTest, addingASchemeOnceGivesOneSelectedTabAndRecordsItsPathOnce)
{
    EXPECT_EQ(count(), 1) << "the start tab";
    EXPECT_EQ(tools->tabView()->widget(0), tools->splashTab());
    const QString first = writeScheme(QStringLiteral("Attack.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    const QString second = writeScheme(QStringLiteral("Defence.Qorlhighlightscheme"), { { "Tackle", "Highlight" } });

    ToolViewHighlightscheme* attack = open(first);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(current(), 1) << "the new tab after the start tab is selected";
    EXPECT_EQ(tools->tabView()->tabText(1), QStringLiteral("Attack"));
    EXPECT_EQ(storedSchemes(), QStringList { first });
    // Only a choice of an existing tab is recorded; adding `first` again further down makes it
    // one.
    EXPECT_FALSE(lastScheme().isValid()) << "a new tab is not the scheme chosen last";

    open(second);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(storedSchemes(), (QStringList { first, second }));

    // The same file again: its tab is selected and becomes the scheme chosen last; no second tab, no second path.
    document->setSetting(QStringLiteral("lastplaylist"), QStringLiteral("Clips.Qorlplaylist"));
    tools->addHighlightschemeTab(first, false);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(lastScheme().toString(), first);
    // The value set before the call is gone: choosing a scheme also clears the playlist chosen
    // last, so the two settings do not compete when the project opens again.
    EXPECT_FALSE(document->setting(QStringLiteral("lastplaylist")).isValid());
    EXPECT_EQ(tools->lastHighlightscheme(), attack);
    EXPECT_EQ(storedSchemes(), (QStringList { first, second }));
    EXPECT_EQ(tools->openHighlightschemeURLs(), (QStringList { first, second }));
    EXPECT_EQ(tools->highlightschemesMenu()->actions().size(), 6 + 1 + 2) << "commands, separator, two tabs";
}

TEST_F(ToolViewTest, activationReadsTheFileAgainOnlyForATabThatIsNotSelected)
{
    const QString first = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    const QString second = writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" } });
    ToolViewHighlightscheme* a = open(first);
    ToolViewHighlightscheme* b = open(second);
    int loadsOfA = 0;
    int loadsOfB = 0;
    // Connected after `open` has waited for both boards, so the counters start at 0 and see later
    // loads only.
    QObject::connect(a, &ToolViewHighlightscheme::highlightschemeLoaded, [&] { ++loadsOfA; });
    QObject::connect(b, &ToolViewHighlightscheme::highlightschemeLoaded, [&] { ++loadsOfB; });
    // Holding the scheme makes the later comparison one of identity: a second reading would put
    // another object in its place, and the old address cannot be reused while this pointer keeps
    // it alive.
    const auto schemeOfB = b->highlightscheme();

    tools->activateHighlightscheme(second, false);
    // Neither call should do anything: `second` is already the selected tab, and no tab belongs to
    // the other path.
    tools->activateHighlightscheme(folder.filePath(QStringLiteral("none.Qorlhighlightscheme")), false);
    // There is no condition to wait for when nothing should happen, so an unwanted load gets a
    // fixed time to show up.
    spinEventLoop(100);
    EXPECT_EQ(loadsOfB, 0);
    EXPECT_EQ(b->highlightscheme(), schemeOfB);
    EXPECT_EQ(current(), 2);

    tools->activateHighlightscheme(first, true);
    EXPECT_EQ(current(), 2) << "activation waits for the main queue";
    ASSERT_TRUE(waitUntil([&] { return loadsOfA == 1; }));
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(lastScheme().isValid()) << "activation records nothing";
}

TEST_F(ToolViewTest, removingATabDropsItsPathAndDisposesOfItsScheme)
{
    const QString first = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    const QString second = writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" } });
    ToolViewHighlightscheme* a = open(first);
    open(second);
    tools->addHighlightschemeTab(first, false); // chosen last
    // Weak pointers let the test watch the scheme and its button without keeping them alive. A
    // shared pointer held here would make the wait below run out. The tab pointer `a` is not used
    // again once its tab is removed.
    std::weak_ptr<Highlightscheme> scheme = a->highlightscheme();
    std::weak_ptr<HighlightButton> button = a->highlightscheme()->highlightButtons().front();

    tools->removeHighlightTabViewItem();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(storedSchemes(), QStringList { second });
    EXPECT_EQ(tools->lastHighlightscheme(), nullptr);
    // Waits because the last owner may let go only after the removing call has returned.
    ASSERT_TRUE(waitUntil([&] { return scheme.expired() && button.expired(); }));

    tools->removeAllHighlightTabViewItem();
    EXPECT_EQ(count(), 1) << "the start tab stays";
    EXPECT_TRUE(storedSchemes().isEmpty());
    EXPECT_EQ(tools->selectedHighlightschemeTool(), nullptr);
}

TEST_F(ToolViewTest, eventButtonNamesListEveryOpenSchemesEventButtonsWithRepeats)
{
    open(writeScheme(QStringLiteral("A.Qorlhighlightscheme"),
        { { "Pass", "Event" }, { "Shot", "Highlight" }, { "Foul", "Timed Event" }, { "Cross", "Event" } }));
    open(writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" }, { "Period", "Toggle" } }));
    // Only buttons of the exact type "Event" count; "Highlight", "Timed Event" and "Toggle" are
    // left out. A.Qorlhighlightscheme gives "Pass" and "Cross", B.Qorlhighlightscheme gives "Pass"
    // again, and the result keeps tab order, then button order, without merging equal names.
    EXPECT_EQ(tools->eventButtonNames(), (QStringList { "Pass", "Cross", "Pass" }));
}

TEST_F(ToolViewTest, aDropActsOnItsFirstFileOnly)
{
    const QString scheme = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    const QString other = writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" } });
    const QString text = writeFile(QStringLiteral("notes.txt"), "notes");
    const QString playlist = writeFile(QStringLiteral("Clips.Qorlplaylist"), "{}");

    struct Case {
        QStringList paths;
        Qt::DropAction operation;
    };
    // The first path alone decides: text before scheme is ignored, scheme before text is copied.
    // The upper-case file is never written, so the answer comes from the suffix, in either case,
    // and not from the file on disk. An empty list of files is ignored.
    const Case cases[] = {
        { { text, scheme }, Qt::IgnoreAction },
        { { scheme, text }, Qt::CopyAction },
        { { folder.filePath(QStringLiteral("UPPER.QORLHIGHLIGHTSCHEME")) }, Qt::CopyAction },
        { { playlist }, Qt::CopyAction },
        { {}, Qt::IgnoreAction },
    };
    for (const Case& c : cases) {
        // Adds the joined paths to a failure message, as the cases share the same expectation.
        SCOPED_TRACE(c.paths.join(',').toStdString());
        EXPECT_EQ(tools->dragOperation(files(c.paths).get()), c.operation);
    }
    auto plain = std::make_unique<QMimeData>();
    // The path of a real scheme file, but as text and without a URL, is not a file drop.
    plain->setText(scheme);
    EXPECT_EQ(tools->dragOperation(plain.get()), Qt::IgnoreAction);
    EXPECT_FALSE(tools->performDrop(plain.get()));

    EXPECT_TRUE(tools->performDrop(files({ other, scheme }).get()));
    // `scheme` was second in the list and has no tab.
    EXPECT_EQ(tools->openHighlightschemeURLs(), QStringList { other });
    EXPECT_TRUE(tools->performDrop(files({ playlist }).get()));
    // The result is true for a dropped file even when no tab comes of it; the count of 2 below is
    // the start tab and the tab of `other`.
    EXPECT_TRUE(tools->performDrop(files({ text }).get()));
    EXPECT_EQ(count(), 2);

    // A playlist file becomes a playlist of the project.
    const QString corners = writeFile(QStringLiteral("Corners.Qorlplaylist"), R"({"name":"Corners","highlights":[]})");
    EXPECT_TRUE(tools->performDrop(files({ corners }).get()));
    // The playlist is read after the drop has returned, unlike the scheme path above, which is
    // listed at once.
    EXPECT_TRUE(waitUntil([&] { return document->playlists().size() == 1; }));
}

TEST_F(ToolViewTest, keysReachTheBoardOfTheSelectedSchemeTab)
{
    const QString path = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    ToolViewHighlightscheme* a = open(path);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(tools->selectedHighlightschemeTool(), a->highlightschemeView());
    // `writeScheme` gives its buttons an empty hot key, so no letter can match.
    EXPECT_FALSE(tools->handleKeyDown(letter)) << "no button has that key";

    // While the start tab is chosen the board used last still answers, but keys go nowhere.
    tools->addHighlightschemeTab(path, false);
    tools->toggleTabViewItem(0, QString::fromLatin1(ToolView::playlistKind));
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(tools->selectedHighlightschemeTool(), a->highlightschemeView());
    EXPECT_FALSE(tools->handleKeyDown(escape));

    // Choosing the scheme tab from the menu records it.
    document->setSetting(QStringLiteral("lasthighlightscheme"), QVariant());
    // Empties the record first so that only the menu entry can fill it again. The one scheme tab
    // is the last entry of the menu.
    tools->highlightschemesMenu()->actions().back()->trigger();
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(lastScheme().toString(), path);
    // Without an index, the kind alone leads to the scheme tab, which is already current and stays
    // so.
    tools->toggleTabViewItem(std::nullopt, QString::fromLatin1(ToolView::schemeKind));
    EXPECT_EQ(current(), 1);

    // A choice in the tab strip takes the same road.
    tools->toggleTabViewItem(0, QString::fromLatin1(ToolView::playlistKind));
    document->setSetting(QStringLiteral("lasthighlightscheme"), QVariant());
    QTabBar* strip = tools->tabView()->tabBar();
    // Clicks the strip itself at the middle of tab 1, so the choice comes in as a user's would and
    // not through a call of the test.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(1).center());
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(lastScheme().toString(), path);
}

TEST_F(ToolViewTest, closingTheProjectDismantlesEverySchemeButKeepsTheTabs)
{
    ToolViewHighlightscheme* a
        = open(writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } }));
    std::weak_ptr<Highlightscheme> scheme = a->highlightscheme();
    document->close();
    // Tab and board drop their scheme before `close` returns; the object itself may go a little
    // later, which the wait on the weak pointer allows for.
    EXPECT_EQ(a->highlightscheme(), nullptr);
    EXPECT_EQ(a->highlightschemeView()->highlightscheme(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return scheme.expired(); }));
    // The view belongs to the fixture and outlives the closing, with the start tab and one scheme
    // tab.
    EXPECT_EQ(count(), 2);
}

} // namespace

#include "tests/project/ProjectPackageSupport.h"

namespace {

// Runs on the plain fixture, as the tool view has to come from the project's own window. The suite
// therefore carries the fixture's name.
TEST_F(ToolViewFixture, theTabsComeBackWhenTheProjectOpensAgain)
{
    const QString first = writeScheme(QStringLiteral("A.Qorlhighlightscheme"), { { "Shot", "Highlight" } });
    const QString second = writeScheme(QStringLiteral("B.Qorlhighlightscheme"), { { "Pass", "Event" } });
    const QString gone = writeScheme(QStringLiteral("C.Qorlhighlightscheme"), { { "Foul", "Highlight" } });
    document->makeWindowControllers();
    document->showWindows();
    auto* tools = qobject_cast<ToolView*>(document->toolView());
    ASSERT_NE(tools, nullptr) << "the window gives its tool pane a tool view";
    for (const QString& path : { first, second, gone })
        tools->addHighlightschemeTab(path, false);
    ASSERT_TRUE(waitUntil([&] { return loaded(tools->highlightschemeTab(3)); }));
    // Chooses B and then A, so the record is overwritten and the restore has to prefer tab 1 to
    // the newer choice of position: A is neither the last tab added nor the last in the strip.
    tools->toggleTabViewItem(2, QString::fromLatin1(ToolView::schemeKind));
    tools->addHighlightschemeTab(first, false); // chosen last
    EXPECT_EQ(lastScheme().toString(), first);
    const QString package = document->fileUrl();
    document->close();
    document.reset();
    spinEventLoop(50);
    // Deleted only after the project is closed, so the package still lists the path and the
    // restore meets a file that is gone.
    ASSERT_TRUE(QFile::remove(gone));

    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    // Puts the reopened document in the fixture's member, so the setting helpers read from it and
    // `TearDown` closes it.
    document = opened.document;
    // The tab strip is not reordered by the restore; the missing file's path is dropped.
    document->makeWindowControllers();
    document->showWindows();
    tools = qobject_cast<ToolView*>(document->toolView());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->openHighlightschemeURLs(), (QStringList { first, second }));
    EXPECT_EQ(storedSchemes(), (QStringList { first, second }));
    // The last new tab is selected first, then the scheme chosen last.
    ASSERT_TRUE(waitUntil([&] { return tools->tabView()->currentIndex() == 1; }));
    ASSERT_TRUE(
        waitUntil([&] { return loaded(tools->highlightschemeTab(1)) && loaded(tools->highlightschemeTab(2)); }));
    EXPECT_TRUE(tools->highlightschemeTab(1)->initialLoad());
    // Counts from the start of the test, so the missing file was dropped without a question or a
    // warning.
    EXPECT_EQ(alerts->shown, 0);
}

} // namespace
