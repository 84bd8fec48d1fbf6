#include "app/AppDelegate.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMatchOverlay.h"
#include "app/ui/HelpMenuViewController.h"
#include "app/ui/HelpWindowController.h"
#include "platform/UserDefaults.h"
#include "services/Appearance.h"
#include "services/Bundle.h"
#include "services/Preferences.h"
#include "tests/app/GuideSupport.h"
#include "tests/common/TestSupport.h"
#include "widgets/HelpButton.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A manual made now by the tools that make the application's own: three pages, topics and sub-topics, and a
// word ("offside") on several pages.
const char* manualSource = R"(# Introduction
Welcome to the test manual. The offside rule is explained later.

## First steps
Open a project and press a button.

# Tagging rules
Offside and corners are tagged with their own buttons. An offside flag ends the highlight.

## Support topics
Write to support when the offside button does not work.

## Tagging corners
Corners have a button of their own.

# Exporting
Exports have nothing to do with that rule.
)";

struct HelpWindow : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    QString resources;
    QStringList alerts;

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            // A message sheet has the message box's own OK only.
            if (alert.alertButtons().isEmpty())
                alert.dismiss();
            else
                alert.pressButton(0);
        });
        resources = QDir(temporary.path()).filePath("resources");
        QDir().mkpath(resources);
        Bundle::registerResourceFolder(resources);
    }
    void TearDown() override
    {
        for (HelpType type : { HelpType::Quorlane, HelpType::QorlRemote, HelpType::QorlWatch }) {
            if (HelpWindowController* open = HelpWindowController::openWindow(type))
                delete open;
        }
        Bundle::registerResourceFolder(QString());
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    // The manual source as a guide of one page per top topic, built as the build builds the help.
    void makeManual(const QString& name)
    {
        const QDir guide(temporary.filePath(QStringLiteral("guide")));
        ASSERT_TRUE(QDir().mkpath(guide.path()));
        const QStringList pages = QString::fromUtf8(manualSource).split(QStringLiteral("\n# "));
        for (int index = 0; index < pages.size(); ++index) {
            QFile file(guide.filePath(QStringLiteral("%1-page.md").arg(index + 1, 2, 10, QLatin1Char('0'))));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(((index == 0 ? QString() : QStringLiteral("# ")) + pages[index]).toUtf8());
        }
        ASSERT_EQ(guidetest::buildHelp(guide.path(), QDir(resources).filePath(name)), QString());
    }

    static QStringList titles(const QAbstractItemModel& model, const QModelIndex& parent = {})
    {
        QStringList found;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex entry = model.index(row, 0, parent);
            found << entry.data(int(QPdfBookmarkModel::Role::Title)).toString();
            for (const QString& child : titles(model, entry))
                found << QStringLiteral("  ") + child;
        }
        return found;
    }
};

} // namespace

TEST_F(HelpWindow, ShowsTheManualWithItsTopicsAndStepsThroughSearchHits)
{
    makeManual("Quorlane Help en.pdf");
    HelpWindowController* help = HelpWindowController::show(HelpType::Quorlane);
    ASSERT_NE(help, nullptr);
    // One window per book.
    EXPECT_EQ(HelpWindowController::show(HelpType::Quorlane), help);
    help->showWindow();
    EXPECT_EQ(help->window()->windowTitle(), "Quorlane Help");
    HelpMainViewController* main = help->mainViewController();
    ASSERT_NE(main->pdfDocument(), nullptr);
    EXPECT_EQ(main->pdfDocument()->pageCount(), 3);

    // The outline, fully expanded.
    QTreeView* topics = help->menuViewController()->menuView();
    EXPECT_EQ(titles(*topics->model()),
        QStringList({ "Introduction", "  First steps", "Tagging rules", "  Support topics", "  Tagging corners", "Exporting" }));
    EXPECT_TRUE(topics->isExpanded(topics->model()->index(0, 0)));

    // A topic is found by part of its label, in any case; the first depth first wins.
    main->showOutlineItem("SUPPORT");
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Support topics");
    EXPECT_TRUE(waitUntil([&] { return main->currentPage() == 1; }));
    main->showOutlineItem("no such topic");
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Support topics");
    main->showOutlineItem("export");
    EXPECT_TRUE(waitUntil([&] { return main->currentPage() == 2; }));

    // Searching from the field: every case-insensitive match, in the manual's order.
    EXPECT_FALSE(main->searchResultsPane()->isVisible());
    QTest::keyClicks(help->searchField(), "offside");
    QTest::keyClick(help->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !main->isSearching(); }));
    ASSERT_EQ(main->instances().size(), 4u);
    EXPECT_TRUE(main->searchResultsPane()->isVisible());
    const std::vector<int> pages { 0, 1, 1, 1 };
    for (std::size_t index = 0; index < pages.size(); ++index)
        EXPECT_EQ(main->instances()[index].page, pages[index]) << index;
    EXPECT_EQ(main->searchResults()->count(), 4);
    EXPECT_TRUE(main->searchResultCell(1).startsWith("2/3  Offside and corners"))
        << main->searchResultCell(1).toStdString();
    EXPECT_TRUE(main->searchResultCell(9).isEmpty());
    EXPECT_EQ(main->currentSearchResultIndex(), 0);
    EXPECT_TRUE(waitUntil([&] { return main->currentPage() == 0; }));

    // Next and previous wrap at both ends; each shows the topic the match lies in.
    main->goToNext();
    EXPECT_EQ(main->currentSearchResultIndex(), 1);
    EXPECT_TRUE(waitUntil([&] { return main->currentPage() == 1; }));
    // The match lies above "Support topics" on its page.
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Tagging rules");
    main->goToNext();
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Tagging rules");
    main->goToNext();
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Support topics");
    EXPECT_EQ(main->currentSearchResultIndex(), 3);
    main->goToNext();
    EXPECT_EQ(main->currentSearchResultIndex(), 0);
    EXPECT_EQ(topics->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString(), "Introduction");
    main->goToPrevious();
    EXPECT_EQ(main->currentSearchResultIndex(), 3);
    EXPECT_EQ(main->searchResults()->currentRow(), 3);

    // Not found: the pane stays, empty, and stepping does nothing. An empty text hides it.
    main->search("penalty shoot-out");
    ASSERT_TRUE(waitUntil([&] { return !main->isSearching(); }));
    EXPECT_TRUE(main->instances().empty());
    EXPECT_TRUE(main->searchResultsPane()->isVisible());
    main->goToNext();
    main->goToPrevious();
    EXPECT_EQ(main->currentSearchResultIndex(), -1);
    help->searchField()->clear();
    EXPECT_FALSE(main->searchResultsPane()->isVisible());
    EXPECT_TRUE(alerts.isEmpty());

    // Escape in the search field clears a typed search first; then it closes the window, which is forgotten, so
    // the next opening is a new one.
    help->window()->activateWindow();
    help->searchField()->setFocus();
    QTest::keyClicks(help->searchField(), QStringLiteral("board"));
    QTest::keyClick(help->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(help->searchField()->text().isEmpty());
    EXPECT_TRUE(help->window()->isVisible());
    QTest::keyClick(help->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return HelpWindowController::openWindow(HelpType::Quorlane) == nullptr; }));
}

TEST_F(HelpWindow, BooksFallBackToEnglishAndSayWhenNoManualIsThere)
{
    EXPECT_EQ(HelpWindowController::fromRawValue("QorlRemote"), HelpType::QorlRemote);
    EXPECT_FALSE(HelpWindowController::fromRawValue("QorlRemote "));
    EXPECT_FALSE(HelpWindowController::fromRawValue("quorlane"));
    EXPECT_FALSE(HelpWindowController::loadHelpPDF(HelpType::QorlWatch, std::nullopt));

    makeManual("QorlWatch Help en.pdf");
    // Another language falls back to the English manual.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    HelpWindowController* watch = HelpWindowController::show(HelpType::QorlWatch);
    QLocale::setDefault(previous);
    ASSERT_NE(watch->mainViewController()->pdfDocument(), nullptr);
    EXPECT_EQ(watch->window()->windowTitle(), "Qorl Watch Help");

    // The menu lists the installed books: the build makes all three.
    EXPECT_EQ(ApplicationMenus::installedHelpBooks(), QStringList({ "Quorlane", "QorlRemote", "QorlWatch" }));

    // No manual that opens (this one, found before the build's, is not a PDF): the message, then the window
    // closes.
    QFile broken(QDir(resources).filePath("QorlRemote Help en.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a manual");
    broken.close();
    HelpWindowController* remote = HelpWindowController::show(HelpType::QorlRemote);
    remote->showWindow();
    EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList({ "Help not found in the package!!" }));
    EXPECT_TRUE(waitUntil([] { return HelpWindowController::openWindow(HelpType::QorlRemote) == nullptr; }));
}

TEST_F(HelpWindow, HelpButtonsOpenTheManualAtTheFirstTopicThatNamesTheirAnchor)
{
    makeManual("Quorlane Help en.pdf");
    const auto topic = [] {
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        return help ? help->menuViewController()->menuView()->currentIndex().data(int(QPdfBookmarkModel::Role::Title)).toString()
                    : QStringLiteral("(no window)");
    };
    struct Case {
        const char* anchor;
        const char* shown;
    };
    // In order, on one window: a blank or unknown anchor leaves the manual where the previous one put it.
    const Case cases[] = {
        { "", "" },
        { "exporting", "Exporting" },
        { "  \n\t", "Exporting" },
        { "penalty shoot-out", "Exporting" },
        // The parent and its child both name "tagging": the parent, first depth first, wins.
        { "TAGGING", "Tagging rules" },
        { "corners", "Tagging corners" },
    };
    for (const Case& c : cases) {
        HelpButton button(QString::fromUtf8(c.anchor));
        button.show();
        QTest::mousePress(&button, Qt::LeftButton);
        HelpWindowController* help = HelpWindowController::openWindow(HelpType::Quorlane);
        ASSERT_NE(help, nullptr) << c.anchor;
        EXPECT_TRUE(help->window()->isVisible());
        EXPECT_EQ(topic(), QString::fromLatin1(c.shown)) << "anchor \"" << c.anchor << "\"";
    }
    EXPECT_TRUE(alerts.isEmpty());

    // The label rule: compatibility forms are mapped everywhere; only Chinese keeps case.
    struct Label {
        const char* label;
        const char* topic;
        const char* language;
        bool matches;
    };
    for (const Label& l : { Label { "Ｔａｇｇｉｎｇ", "Tagging", "zh", true }, Label { "Ｔａｇｇｉｎｇ", "tagging", "zh", false },
             Label { "Tagging rules", "TAGGING", "en", true }, Label { "Tagging rules", "TAGGING", "zh", false },
             Label { "标记规则", "规则", "zh", true }, Label { "Tagging rules", "rules tagging", "en", false } })
        EXPECT_EQ(HelpMainViewController::labelMatches(QString::fromUtf8(l.label), QString::fromUtf8(l.topic),
                      QString::fromLatin1(l.language)),
            l.matches)
            << l.label << " / " << l.topic << " / " << l.language;
}

TEST_F(HelpWindow, SearchMatchesArePaintedInTheSkinsOrangeWhereThePagesShowThem)
{
    makeManual("Quorlane Help en.pdf");
    HelpWindowController* help = HelpWindowController::show(HelpType::Quorlane);
    help->showWindow();
    HelpMainViewController* main = help->mainViewController();
    main->search("offside");
    // Found over the next turns, painted only at the end.
    EXPECT_TRUE(main->isSearching());
    EXPECT_TRUE(main->matchOverlay()->matches().empty());
    ASSERT_TRUE(waitUntil([&] { return !main->isSearching(); }));
    HelpMatchOverlay* overlay = main->matchOverlay();
    ASSERT_EQ(overlay->matches().size(), 4u);
    for (const HelpMatchOverlay::Match& match : overlay->matches())
        EXPECT_EQ(match.color, Appearance::shared().orange);
    EXPECT_EQ(overlay->geometry(), main->pdfView()->viewport()->rect());

    // The first match, shown: its rectangle lies on its page, inside the view, about the height of a line.
    main->goToPrevious();
    main->goToNext();
    ASSERT_TRUE(waitUntil([&] { return !overlay->visibleMatchRects().empty(); }));
    const auto pages = overlay->pageRects();
    ASSERT_EQ(pages.size(), 3u);
    const QRectF first = overlay->visibleMatchRects().front();
    EXPECT_TRUE(pages.at(0).contains(first)) << first.x() << "," << first.y();
    EXPECT_GT(first.height(), 4);
    EXPECT_LT(first.height(), 40);
    // Painted: the overlay's picture holds the orange there.
    const QImage shot = overlay->grab().toImage();
    const QColor painted = shot.pixelColor(first.center().toPoint());
    EXPECT_GT(painted.alpha(), 0);
    EXPECT_GT(painted.red(), painted.blue());

    // Scrolling moves the painted rectangles with the pages.
    const qreal before = first.top();
    main->pdfView()->verticalScrollBar()->setValue(main->pdfView()->verticalScrollBar()->value() + 30);
    const auto moved = overlay->visibleMatchRects();
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front().top(), before - 30, 1.0);

    // A new search clears them at once; an empty one leaves none.
    main->search("");
    EXPECT_TRUE(overlay->matches().empty());
    EXPECT_TRUE(alerts.isEmpty());
}
