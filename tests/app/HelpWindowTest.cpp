#include "app/AppDelegate.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMenuViewController.h"
#include "app/ui/HelpWindowController.h"
#include "app/ui/SkinnedAlert.h"
#include "platform/UserDefaults.h"
#include "services/Bundle.h"
#include "services/Preferences.h"
#include "tests/app/GuideSupport.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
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
        QStringList({ "Introduction", "  First steps", "Tagging rules", "  Support topics", "Exporting" }));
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
    EXPECT_TRUE(main->instances().empty());
    EXPECT_TRUE(main->searchResultsPane()->isVisible());
    main->goToNext();
    main->goToPrevious();
    EXPECT_EQ(main->currentSearchResultIndex(), -1);
    help->searchField()->clear();
    EXPECT_FALSE(main->searchResultsPane()->isVisible());
    EXPECT_TRUE(alerts.isEmpty());

    // Closing forgets the window; the next opening is a new one.
    help->window()->close();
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

    // The menu lists only installed books (the application's own manual is in the build's resources).
    const QStringList books = ApplicationMenus::installedHelpBooks();
    EXPECT_TRUE(books.contains("QorlWatch"));
    EXPECT_FALSE(books.contains("QorlRemote"));

    // No manual: the message, then the window closes.
    HelpWindowController* remote = HelpWindowController::show(HelpType::QorlRemote);
    remote->showWindow();
    EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList({ "Help not found in the package!!" }));
    EXPECT_TRUE(waitUntil([] { return HelpWindowController::openWindow(HelpType::QorlRemote) == nullptr; }));
}
