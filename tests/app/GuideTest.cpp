// The user's documentation: the README and the guide in docs/guide/ (which is also the help), checked against the
// files they name and the application they describe.

#include "app/AppDelegate.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "app/ui/HelpLinks.h"
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMatchOverlay.h"
#include "app/ui/HelpMenuViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/ShortcutTable.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SplashWindowController.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/app/GuideSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/ui/TimelineGestures.h"
#include "widgets/HelpButton.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList pagesIn(const QString& folder)
{
    QStringList pages;
    const QDir guide(sourceDir() + folder);
    for (const QString& name : guide.entryList({ QStringLiteral("*.md") }, QDir::Files, QDir::Name))
        pages << guide.filePath(name);
    return pages;
}

QStringList guidePages()
{
    return pagesIn(QStringLiteral("/docs/guide"));
}

// The companion apps' manuals, made into help books like the guide.
const char* const companionFolders[] = { "/docs/guide/companions/remote", "/docs/guide/companions/watch" };

QStringList manualPages()
{
    QStringList pages = guidePages();
    for (const char* folder : companionFolders)
        pages += pagesIn(QString::fromLatin1(folder));
    return pages;
}

// The user's documents: the README, the development notes and every page of the manuals.
QStringList documents()
{
    return QStringList { sourceDir() + QStringLiteral("/README.md"),
        sourceDir() + QStringLiteral("/docs/development.md") }
    + manualPages();
}

// Menu titles as the guide writes them: without the mnemonic's ampersand.
QString shown(const QString& text)
{
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

bool menuHasPath(const QList<QAction*>& actions, QStringList path)
{
    const QString first = path.takeFirst();
    for (QAction* action : actions) {
        if (action->isSeparator() || shown(action->text()) != first)
            continue;
        if (path.isEmpty())
            return true;
        if (action->menu() && menuHasPath(action->menu()->actions(), path))
            return true;
    }
    return false;
}

} // namespace

TEST(Guide, ReadmeIsShortAndEveryLinkAndPictureResolves)
{
    EXPECT_LE(QFileInfo(sourceDir() + QStringLiteral("/README.md")).size(), 10240);
    ASSERT_GE(guidePages().size(), 15);
    const QStringList pages = manualPages();
    const QString script = textOfFile(sourceDir() + QStringLiteral("/scripts/guide-screenshots"));
    ASSERT_FALSE(script.isEmpty());

    const QRegularExpression link(QStringLiteral(R"((!?)\[[^\]]*\]\(([^)\s]+)\))"));
    for (const QString& document : documents()) {
        const QString text = textOfFile(document);
        ASSERT_FALSE(text.isEmpty()) << document.toStdString();
        const QDir folder = QFileInfo(document).dir();
        int pictures = 0;
        for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
            const QString target = match.captured(2).section(QLatin1Char('#'), 0, 0);
            if (target.isEmpty() || target.contains(QStringLiteral("://")) || target.startsWith("mailto:"))
                continue;
            const QString path = QDir::cleanPath(folder.filePath(target));
            EXPECT_TRUE(QFileInfo::exists(path)) << document.toStdString() << " names " << target.toStdString();
            // The docs link nothing outside the checkout.
            EXPECT_TRUE(path.startsWith(sourceDir() + QLatin1Char('/'))) << target.toStdString();
            if (match.captured(1) == QLatin1String("!")) {
                ++pictures;
                // Every picture of the guide comes from the script, so that one command refreshes them all.
                if (pages.contains(document)) {
                    EXPECT_TRUE(script.contains(QFileInfo(target).fileName()))
                        << target.toStdString() << " is not made by scripts/guide-screenshots";
                }
            }
        }
        if (pages.contains(document)) {
            EXPECT_GE(pictures, 1) << document.toStdString() << " shows no picture";
        }
    }
}

TEST(Guide, EachHelpBookHasAnOutlineEntryPerPageAndTheirText)
{
    QStringList folders { QStringLiteral("/docs/guide") };
    for (const char* folder : companionFolders)
        folders << QString::fromLatin1(folder);
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList pages = pagesIn(folder);
        ASSERT_GE(pages.size(), 2);
        QTemporaryDir temporary;
        const QString pdf = temporary.filePath(QStringLiteral("help.pdf"));
        ASSERT_EQ(guidetest::buildHelp(sourceDir() + folder, pdf), QString());
        QPdfDocument document;
        ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
        QPdfBookmarkModel outline;
        outline.setDocument(&document);

        QString text;
        QStringList sheets;
        // Letters and digits only: the sheets' text has no Markdown, and its spaces and marks are the layout's.
        const auto words = [](QString words) {
            return words.remove(QRegularExpression(QStringLiteral(R"([^\p{L}\p{N}])")));
        };
        for (int page = 0; page < document.pageCount(); ++page) {
            sheets.append(words(document.getAllText(page).text()));
            text += document.getAllText(page).text() + QLatin1Char(' ');
        }
        text = text.simplified();

        ASSERT_EQ(outline.rowCount(), pages.size());
        for (int index = 0; index < pages.size(); ++index) {
            const QString page = textOfFile(pages[index]);
            const QString title = page.section(QLatin1Char('\n'), 0, 0).mid(2).trimmed();
            const QModelIndex entry = outline.index(index, 0);
            EXPECT_EQ(entry.data(int(QPdfBookmarkModel::Role::Title)).toString(), title);
            // Each heading of the page below its entry.
            const int headings = int(page.count(QRegularExpression(QStringLiteral("(?m)^##{1,2} "))));
            int below = outline.rowCount(entry);
            for (int child = 0; child < outline.rowCount(entry); ++child)
                below += outline.rowCount(outline.index(child, 0, entry));
            EXPECT_EQ(below, headings) << title.toStdString();
            // Its opening sentence, as the reader sees it.
            const QString sentence
                = guidetest::plainText(page.section(QStringLiteral("\n\n"), 1, 1)).section(". ", 0, 0);
            EXPECT_TRUE(text.contains(sentence.simplified())) << sentence.toStdString();
            // Each paragraph and list item whole on one sheet: the help window shows the sheets one under the
            // other, and a sheet's end inside a paragraph is a blank band across its sentence.
            for (const QString& block : page.split(QStringLiteral("\n\n"))) {
                if (QRegularExpression(QStringLiteral(R"(^\s*(#|\||!\[|```|<!--))")).match(block).hasMatch())
                    continue;
                for (const QString& item : block.split(QRegularExpression(QStringLiteral(R"((?m)^\s*(\d+\.|-) )")))) {
                    // As the layout tool reads it: links by their text, pictures left out, references decoded.
                    QTextDocument rendered;
                    rendered.setMarkdown(item);
                    const QString paragraph = words(rendered.toPlainText());
                    if (paragraph.isEmpty())
                        continue;
                    EXPECT_TRUE(std::any_of(sheets.cbegin(), sheets.cend(),
                        [&](const QString& sheet) { return sheet.contains(paragraph); }))
                        << "split across sheets: " << paragraph.toStdString();
                }
            }
        }
    }
}

namespace {

// The application with a saved project in its window, as a user has it.
struct GuideProject : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<ProjectDocument> document;
    QStringList alerts;

    void SetUp() override
    {
        useApplicationDefaults(defaults);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            alert.pressButton(0);
        });
        delegate = std::make_unique<AppDelegate>();
        document = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*document, temporary.filePath(QStringLiteral("Match.Qorlproject"))));
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
    }
    void TearDown() override
    {
        if (HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane))
            delete help;
        if (document) {
            document->close();
            spinEventLoop(20);
            document.reset();
        }
        delegate.reset();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    QMainWindow* window() const
    {
        MainWindowController* controller = document ? SkinnedProjectWindows::mainWindowController(*document) : nullptr;
        return controller ? controller->mainWindow() : nullptr;
    }

    // Presses the project window's help button and searches the manual from the help window's field; `shown`
    // gets the topic the button opened.
    HelpWindowController* openHelpAndSearch(const QString& text, QString* shown = nullptr)
    {
        HelpButton* button = window()->findChild<HelpButton*>();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        EXPECT_NE(help, nullptr);
        if (!help)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return help->window()->isVisible(); }));
        if (shown)
            *shown = help->menuViewController()->menuView()->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString();
        QTest::keyClicks(help->searchField(), text);
        QTest::keyClick(help->searchField(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !help->mainViewController()->isSearching(); }));
        return help;
    }
};

} // namespace

TEST_F(GuideProject, EveryMenuPathTheDocsQuoteIsInTheProjectWindowsMenus)
{
    // Menu paths are written in bold with " > " between the items: **File > Import > Video…**.
    const QRegularExpression quoted(QStringLiteral(R"(\*\*([^*\n]+? > [^*\n]+?)\*\*)"));
    int paths = 0;
    for (const QString& document : documents()) {
        for (const QRegularExpressionMatch& match : quoted.globalMatch(textOfFile(document))) {
            ++paths;
            const QStringList path = match.captured(1).split(QStringLiteral(" > "));
            EXPECT_TRUE(menuHasPath(window()->menuBar()->actions(), path))
                << QFileInfo(document).fileName().toStdString() << ": " << match.captured(1).toStdString();
        }
    }
    EXPECT_GE(paths, 30);
    // The check itself finds a renamed item.
    EXPECT_FALSE(menuHasPath(window()->menuBar()->actions(), { "File", "Export movie…" }));
}

// Each item of the Help menu is named in the guide, as a menu path or in quotes: the menu checks above only find
// the items the guide names.
TEST_F(GuideProject, EveryItemOfTheHelpMenuIsInTheGuide)
{
    QString guide;
    for (const QString& page : guidePages())
        guide += textOfFile(page);
    QMenu* help = nullptr;
    for (QAction* top : window()->menuBar()->actions()) {
        if (top->menu() && top->menu()->objectName() == QLatin1String("helpMenu"))
            help = top->menu();
    }
    ASSERT_NE(help, nullptr);
    QStringList checked;
    for (QAction* item : help->actions()) {
        const QString text = shown(item->text());
        if (item->isSeparator() || !item->isVisible() || text.isEmpty())
            continue;
        checked << text;
        EXPECT_TRUE(guide.contains(QStringLiteral("**Help > ") + text + QStringLiteral("**"))
            || guide.contains(QLatin1Char('"') + text + QLatin1Char('"')))
            << text.toStdString();
    }
    // The menu was the whole Help menu, not an empty stand-in.
    EXPECT_TRUE(checked.contains(QStringLiteral("Quorlane Help"))) << checked.join(QStringLiteral(", ")).toStdString();
}

// The gestures of the timeline the guide describes are the ones the timeline answers: each key it holds for a drag
// is named with what that drag does, and no other key is said to do it.
TEST(Guide, TheGesturesNameTheKeysTheTimelineUses)
{
    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/guide/04-tag-and-edit-highlights.md"));
    ASSERT_FALSE(page.isEmpty());
    const auto keyName = [](Qt::KeyboardModifier key) {
        QString name = QKeySequence(key).toString(QKeySequence::NativeText);
        return name.endsWith(QLatin1Char('+')) ? name.chopped(1) : name;
    };
    const struct {
        Qt::KeyboardModifier key;
        const char* does;
    } gestures[] = {
        { TimelineGestures::drawKey, "draws a new highlight" },
        { TimelineGestures::resizeKey, "resizes it at its nearer edge" },
        { TimelineGestures::copyKey, "carries a copy of a highlight to another row" },
    };
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.does);
        const QString drag = keyName(gesture.key) + QStringLiteral("-drag");
        bool named = false;
        for (const QString& line : lines) {
            if (!line.contains(QLatin1String(gesture.does)))
                continue;
            named = true;
            EXPECT_TRUE(line.contains(drag)) << line.toStdString();
            for (const Qt::KeyboardModifier other : { Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier }) {
                if (other != gesture.key) {
                    EXPECT_FALSE(line.contains(keyName(other) + QStringLiteral("-drag"))) << line.toStdString();
                }
            }
        }
        EXPECT_TRUE(named) << "the guide says nothing of it";
    }
    // The keys a window manager may take are named with the menus that do the same.
    EXPECT_TRUE(page.contains(QStringLiteral("Many window managers take ") + keyName(TimelineGestures::copyKey)
        + QStringLiteral("-drag and ") + keyName(TimelineGestures::resizeKey) + QStringLiteral("-drag")));
}

// The start window's table names every button of the start window.
TEST(Guide, TheStartWindowsTableListsEveryButton)
{
    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/guide/01-install-and-first-start.md"));
    ASSERT_FALSE(page.isEmpty());
    SplashWindowController splash;
    int buttons = 0;
    for (const QAbstractButton* button : splash.window()->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || qobject_cast<const HelpButton*>(button))
            continue;
        ++buttons;
        EXPECT_TRUE(page.contains(QStringLiteral("| \"") + button->text() + QStringLiteral("\" |")))
            << button->text().toStdString();
    }
    EXPECT_GE(buttons, 7);
}

TEST_F(GuideProject, TheKeyboardPageIsTheApplicationsOwnTable)
{
    // Close and Redo, among others, take the platform's standard keys: offscreen has none of a desktop's.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the desktop's keys: tests_app_desktop runs this under an X server";
    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/guide/15-keyboard-shortcuts.md"));
    const QString begin = QStringLiteral("<!-- generated by scripts/guide-screenshots -->\n");
    const QString end = QStringLiteral("<!-- end of generated table -->\n");
    ASSERT_TRUE(page.contains(begin) && page.contains(end));
    const int from = int(page.indexOf(begin) + begin.size());
    const QString table = page.mid(from, page.indexOf(end) - from);
    EXPECT_EQ(table.toStdString(), ShortcutTable::markdown(*window()).toStdString()) << "run scripts/guide-screenshots";
    EXPECT_TRUE(table.contains(QStringLiteral("| File > Save | Ctrl+S |")));
}

TEST_F(GuideProject, TheHelpMenuOpensTheGuide)
{
    QAction* item = nullptr;
    for (QAction* top : window()->menuBar()->actions()) {
        if (top->menu() && top->menu()->objectName() == QLatin1String("helpMenu"))
            item = top->menu()->findChild<QAction*>(QStringLiteral("Quorlane"));
    }
    ASSERT_NE(item, nullptr) << "the build made no help";
    EXPECT_EQ(item->text(), QStringLiteral("Quorlane Help"));
    item->trigger();
    HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    QPdfDocument* manual = help->mainViewController()->pdfDocument();
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->getAllText(0).text().section(QLatin1Char('\n'), 0, 0).trimmed(),
        textOfFile(guidePages().front()).section(QLatin1Char('\n'), 0, 0).mid(2).trimmed());
    // Searching the help finds the guide's words.
    help->mainViewController()->search(QStringLiteral("tagging board"));
    ASSERT_TRUE(waitUntil([&] { return !help->mainViewController()->isSearching(); }));
    EXPECT_FALSE(help->mainViewController()->instances().empty());

    // The companion apps' items open their own manuals, as the build made them.
    struct Book {
        const char* item;
        HelpType type;
        const char* folder;
    };
    for (const Book& book : { Book { "QorlRemote", HelpType::QorlRemote, companionFolders[0] },
             Book { "QorlWatch", HelpType::QorlWatch, companionFolders[1] } }) {
        QAction* companion = nullptr;
        for (QAction* top : window()->menuBar()->actions()) {
            if (top->menu() && top->menu()->objectName() == QLatin1String("helpMenu"))
                companion = top->menu()->findChild<QAction*>(QString::fromLatin1(book.item));
        }
        ASSERT_NE(companion, nullptr) << book.item;
        companion->trigger();
        HelpWindowController* opened = HelpWindowController::openWindow(book.type);
        ASSERT_NE(opened, nullptr) << book.item;
        EXPECT_TRUE(opened->window()->isVisible());
        ASSERT_NE(opened->mainViewController()->pdfDocument(), nullptr) << book.item;
        EXPECT_EQ(opened->mainViewController()->pdfDocument()->getAllText(0).text().section(QLatin1Char('\n'), 0, 0).trimmed(),
            textOfFile(pagesIn(QString::fromLatin1(book.folder)).front()).section(QLatin1Char('\n'), 0, 0).mid(2).trimmed());
        delete opened;
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

// A link from one page of the guide to another, clicked in the help window, shows that page's topic: the PDF view
// follows no link by itself, so the build lists them beside the manual.
TEST_F(GuideProject, EachLinkBetweenThePagesOfTheHelpShowsItsPage)
{
    HelpWindowController* help = HelpWindowController::openApplicationHelp(QString());
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(waitUntil([&] { return help->window()->isVisible(); }));
    help->window()->resize(1000, 700);
    HelpMainViewController* main = help->mainViewController();
    ASSERT_NE(main->pdfDocument(), nullptr);
    const std::vector<HelpLinks::Link>& links = main->links().links();

    // What each rectangle links to, as the build wrote it, and every page link the guide's text makes.
    const std::optional<QString> manual = HelpWindowController::helpPDFPath(HelpType::Quorlane, QStringLiteral("en"));
    ASSERT_TRUE(manual.has_value());
    QFile table(manual->chopped(4) + QStringLiteral(".links.json"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << table.fileName().toStdString();
    const QJsonArray written = QJsonDocument::fromJson(table.readAll()).object().value("links").toArray();
    ASSERT_EQ(written.size(), qsizetype(links.size()));
    QSet<QString> linked;
    const QRegularExpression pageLink(QStringLiteral(R"((?<!!)\[[^\]]*\]\(([0-9][^)#\s]*\.md)[^)]*\))"));
    for (const QString& page : guidePages()) {
        for (const QRegularExpressionMatch& match : pageLink.globalMatch(textOfFile(page)))
            linked.insert(match.captured(1));
    }
    ASSERT_GE(linked.size(), 5);
    QSet<QString> found;
    for (const QJsonValue& link : written)
        found.insert(link.toObject().value("href").toString());
    EXPECT_EQ(found, linked);

    QPdfView* view = main->pdfView();
    for (std::size_t index = 0; index < links.size(); ++index) {
        const HelpLinks::Link& link = links[index];
        const QString href = written[qsizetype(index)].toObject().value("href").toString();
        SCOPED_TRACE(href.toStdString() + " on page " + std::to_string(link.page));
        const QString title = textOfFile(sourceDir() + QStringLiteral("/docs/guide/") + href)
                                  .section(QLatin1Char('\n'), 0, 0).mid(2).trimmed();
        // Brought into view, then clicked in its middle as the view shows it.
        main->matchOverlay()->reveal(link.page, link.bounds, 0.5);
        QPoint middle;
        ASSERT_TRUE(waitUntil([&] {
            const auto rects = main->matchOverlay()->pageRects();
            const auto page = rects.find(link.page);
            if (page == rects.end())
                return false;
            const QSizeF points = main->pdfDocument()->pagePointSize(link.page);
            middle = QPoint(int(page->second.left() + link.bounds.center().x() * page->second.width() / points.width()),
                int(page->second.top() + link.bounds.center().y() * page->second.height() / points.height()));
            return view->viewport()->rect().contains(middle) && main->linkAt(middle).has_value();
        }));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middle);
        const QModelIndex topic = help->menuViewController()->menuView()->currentIndex();
        EXPECT_EQ(topic.data(int(QPdfBookmarkModel::Role::Title)).toString().toStdString(), title.toStdString());
        EXPECT_FALSE(topic.parent().isValid()) << "not the page's own topic";
        EXPECT_TRUE(waitUntil([&] { return main->currentPage() == link.targetPage; })) << main->currentPage();
    }
    // Beside a link the click does nothing.
    const QModelIndex before = help->menuViewController()->menuView()->currentIndex();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(help->menuViewController()->menuView()->currentIndex(), before);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

TEST_F(GuideProject, TheProjectWindowsHelpButtonOpensItsChapterAndASearchIsPainted)
{
    QString opened;
    HelpWindowController* help = openHelpAndSearch(QStringLiteral("highlight"), &opened);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(opened, "Tag and edit highlights");
    HelpMainViewController* main = help->mainViewController();
    ASSERT_GT(main->instances().size(), 10u);
    EXPECT_EQ(main->searchResults()->count(), int(main->instances().size()));
    // The first match is shown, and painted where the view shows it.
    ASSERT_TRUE(waitUntil([&] { return !main->matchOverlay()->visibleMatchRects().empty(); }));
    ASSERT_TRUE(waitUntil([&] {
        const QRectF first = main->matchOverlay()->visibleMatchRects().front();
        return QRectF(main->pdfView()->viewport()->rect()).contains(first);
    }));
    // Over the word itself: the page's dark letters show through the orange. The page is rendered on a thread of
    // its own, so a busy machine shows it a while after the match is placed.
    const QRect painted = main->matchOverlay()->visibleMatchRects().front().toRect();
    int letters = 0;
    int orange = 0;
    waitUntil([&] {
        const QImage shown = main->pdfView()->viewport()->grab().toImage();
        letters = 0;
        orange = 0;
        for (int y = painted.top(); y <= painted.bottom(); ++y) {
            for (int x = painted.left(); x <= painted.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                letters += qGray(pixel.rgb()) < 110 ? 1 : 0;
                orange += pixel.red() > 200 && pixel.blue() < 190 ? 1 : 0;
            }
        }
        return letters > painted.width() && orange > painted.width() * painted.height() / 4;
    });
    EXPECT_GT(letters, painted.width()) << "no letters under the painted match";
    EXPECT_GT(orange, painted.width() * painted.height() / 4) << "the match is not painted";
    main->goToNext();
    EXPECT_EQ(main->currentSearchResultIndex(), 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

// The picture for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='GuideProject.DISABLED_*'
TEST_F(GuideProject, DISABLED_HelpSearchHighlights)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    HelpWindowController* help = openHelpAndSearch(QStringLiteral("timeline"));
    ASSERT_NE(help, nullptr);
    help->window()->resize(1100, 760);
    help->mainViewController()->goToNext();
    spinEventLoop(600);
    EXPECT_TRUE(help->window()->grab().save(QDir(folder).filePath(QStringLiteral("help-search-highlights.png"))));
}
