// The timeline's search-and-replace panel, driven as the analyst drives it.

#include "TimelinePaneFixture.h"
#include "tests/timeline/TimelineModelFixture.h"

#include "services/Appearance.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/ui/TimelineSearchReplaceController.h"

#include "tests/common/AlertAnswerer.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Starts with two rows that a query can tell apart: "goal" matches the event in Shot, while "pass"
// matches the name of the other row. Which rows stay visible therefore shows whether a search is
// running.
class SearchPanel : public TimelinePaneFixture {
protected:
    void SetUp() override
    {
        // The base must run first, as adding rows needs its timeline.
        TimelinePaneFixture::SetUp();
        shot = row("Shot");
        pass = row("Pass");
        highlight(shot, 10, 20, { "Goal" });
        highlight(pass, 30, 40, { "Long ball" });
        // Drops the steps left by building the rows, so the undo names seen in a test come from
        // the panel.
        undo().removeAllActions();
    }

    void TearDown() override
    {
        // The options are kept in the settings, beyond the life of a project, and would otherwise
        // carry over into the next test.
        forgetSearchOptions();
        TimelinePaneFixture::TearDown();
    }

    UndoManager& undo() { return *document->undoManager(); }

    // Opens the panel through its button and waits until it is visible. A failure is recorded but
    // does not end the test, because ASSERT cannot be used in a function that returns a value; the
    // result can then be null.
    TimelineSearchReplaceController* open()
    {
        QTest::mouseClick(pane->searchReplaceButton(), Qt::LeftButton);
        auto* panel = pane->searchReplacePanel();
        EXPECT_TRUE(panel && waitUntil([&] { return panel->isVisible(); }));
        return panel;
    }

    // Finds the button by its object name, not its label, so the name must match one set in the
    // panel.
    static void click(TimelineSearchReplaceController* panel, const char* name)
    {
        QTest::mouseClick(panel->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    QStringList visibleRows() { return visibleRowNames(*timeline); }

    // Reads the state from a property of the button rather than from its pixels.
    bool searchButtonTinted() const { return pane->searchReplaceButton()->property("searching").toBool(); }

    std::shared_ptr<Row> shot, pass;
};

TEST_F(SearchPanel, TypingFiltersReplaceChangesEverythingAndUndoGivesItBack)
{
    auto* panel = open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
    QTest::keyClicks(panel->searchField(), "goal");
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    // The query is in lower case and the event is "Goal", so this also shows that case is ignored
    // unless the option is changed.
    EXPECT_EQ(visibleRows(), QStringList({ "Shot" }));
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");
    EXPECT_TRUE(searchButtonTinted());

    // A panel opened later shows the running search.
    panel = open();
    EXPECT_EQ(panel->searchField()->text(), "goal");
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");

    QTest::keyClicks(panel->replaceField(), "Shot on target");
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    click(panel, "replaceBtn");
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_EQ(shot->highlights().front()->events().front()->name(), "Shot on target");
    // Replacing ends the search, so the row without a match is visible again.
    EXPECT_EQ(visibleRows(), QStringList({ "Shot", "Pass" }));
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
    // The tint can follow later than the label, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return !searchButtonTinted(); }));

    EXPECT_EQ(undo().undoActionName(), "replace");
    undo().undo();
    EXPECT_EQ(shot->highlights().front()->events().front()->name(), "Goal");
}

TEST_F(SearchPanel, AnEmptyQueryEndsTheSearchAndIsRefusedByReplace)
{
    auto* panel = open();
    QTest::keyClicks(panel->searchField(), "pass");
    click(panel, "findBtn");
    ASSERT_TRUE(timeline->searchReplace()->searching());

    panel->searchField()->clear();
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    click(panel, "replaceBtn");
    EXPECT_EQ(alerts.texts, QStringList({ "Please fill in the query to find." }));
    // The refused replace still ends the search that was running, which brings both rows back.
    EXPECT_FALSE(timeline->searchReplace()->searching());
    EXPECT_EQ(visibleRows(), QStringList({ "Shot", "Pass" }));

    // Reset empties both fields, searching or not.
    QTest::keyClicks(panel->replaceField(), "x");
    click(panel, "resetBtn");
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    EXPECT_TRUE(panel->replaceField()->text().isEmpty());
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
}

TEST_F(SearchPanel, TheOptionsChosenAreTheNextProjectsAndPanels)
{
    auto* panel = open();
    panel->ignoreCase()->setChecked(false);
    panel->fullWordMatch()->setChecked(true);
    panel->searchComments()->setChecked(true);
    panel->searchGlobalMarkers()->setChecked(false);
    // Typed in the exact case and as a whole word, to match the row under the options just chosen.
    QTest::keyClicks(panel->searchField(), "Pass");
    click(panel, "findBtn");

    // What a new launch reads: the settings, through a new project and its pane.
    pane.reset();
    document = std::make_unique<ProjectDocument>();
    // The old pointer still belongs to the previous project; the helpers would go on using it.
    timeline = document->timeline();
    const TimelineSearchReplace* search = timeline->searchReplace();
    EXPECT_FALSE(search->ignoreCase());
    EXPECT_TRUE(search->fullWordMatch());
    EXPECT_TRUE(search->searchComments());
    EXPECT_FALSE(search->searchGlobalMarkers());
    // The options carry over to the new project, the running search does not.
    EXPECT_FALSE(search->searching());
    pane = std::make_unique<TimelineViewController>(document.get());
    pane->show();
    panel = open();
    EXPECT_FALSE(panel->ignoreCase()->isChecked());
    EXPECT_TRUE(panel->fullWordMatch()->isChecked());
    EXPECT_TRUE(panel->searchComments()->isChecked());
    EXPECT_FALSE(panel->searchGlobalMarkers()->isChecked());
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
}

} // namespace

// The search button's picture is drawn in the skin's text colour, also after the skin changed while the window was
// open: it stands out from the button in each.
TEST_F(SearchPanel, TheSearchButtonsPictureStandsOutInEachSkin)
{
    // Going from Dark to Light and back covers a change in both directions on the same open pane.
    for (const char* skin : { "Dark", "Light", "Dark" }) {
        SCOPED_TRACE(skin);
        Appearance::shared().applySkin(QString::fromLatin1(skin));
        QToolButton* button = pane->searchReplaceButton();
        // The application's new palette reaches the widgets through the event loop.
        ASSERT_TRUE(waitUntil([&] {
            return button->palette().color(QPalette::Button) == QApplication::palette().color(QPalette::Button);
        }));
        // On a high-density screen the picture can hold more than 16 pixels a side, so the loops
        // go by its own size.
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        // The stroke: the most opaque pixel.
        QColor stroke(Qt::transparent);
        // Smoothed edges are partly transparent and give a weaker colour, so the pixel with the
        // highest alpha stands for the stroke; the first one wins a tie.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).alpha() > stroke.alpha())
                    stroke = picture.pixelColor(x, y);
        // Fails for an empty picture, where the stroke would keep its initial alpha of 0.
        ASSERT_GT(stroke.alpha(), 200);
        EXPECT_GT(std::abs(stroke.lightness() - button->palette().color(QPalette::Button).lightness()), 100)
            << stroke.name().toStdString() << " on " << button->palette().color(QPalette::Button).name().toStdString();
    }
    Appearance::shared().applySkin();
}
