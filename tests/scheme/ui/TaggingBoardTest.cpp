/*
 * Drives a tagging board with synthetic clicks, key events and direct calls, then checks which
 * buttons are active and which spans reached the timeline. The fixture ties a project document, a
 * scheme and the board together and sets the player time by hand, so a span's bounds are the times
 * at which its button was pressed. A first press starts a highlight and a second one ends it,
 * which is why many tests move the player between two presses. Buttons must be in the scheme
 * before the board is clicked, and the board is detached from the scheme before the fixture's
 * members go away.
 */
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

namespace {

// Members are destroyed in reverse order of declaration: the scheme pointer first, then the parent
// widget, which deletes its child board, and the document last. The board is therefore gone before
// the project it points to, and the raw board pointer needs no delete.
class TaggingBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored settings outlive a single test. With both entries removed the tests rely on the
        // defaults, where Tab ends running highlights and Escape takes back the last press.
        Preferences::remove(PreferenceIdentifier::General::stopHighlightsHotKey);
        Preferences::remove(PreferenceIdentifier::General::removeEndHighlightHotkey);
        document.undoManager()->setGroupsByEvent(false);
        parent.resize(600, 400);
        parent.show();
        scheme = Highlightscheme::create(&document);
        board = new ToolViewHighlightschemeView(&parent);
        board->setDocument(&document);
        board->setHighlightscheme(scheme);
        // Every test starts with the player at 12 seconds, which is where the 12 in the expected
        // spans comes from.
        moveTo(12);
    }
    void TearDown() override
    {
        board->setHighlightscheme(nullptr);
        Preferences::remove(PreferenceIdentifier::General::stopHighlightsHotKey);
        Preferences::remove(PreferenceIdentifier::General::removeEndHighlightHotkey);
    }

    // The button joins the scheme before its type, name and rectangle are set. Append order
    // matters to callers: the button added later lies on top for clicks, while the one added
    // earlier wins when two share a hot key. The rectangle is x, y, width and height in board
    // coordinates.
    std::shared_ptr<HighlightButton> add(const QString& name, const QRectF& rect,
        HighlightButtonType type = HighlightButtonType::Highlight, std::optional<HotKey> hotKey = std::nullopt)
    {
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setType(type);
        button->setName(name);
        button->setRect(rect);
        if (hotKey)
            button->storeHotKey(hotKey);
        return button;
    }
    void moveTo(double seconds) { document.mainVideo()->setCurrentTime(seconds, false); }
    // The point is rounded to whole pixels, so 178.28 is clicked at 178.
    void click(const QPointF& point) { QTest::mouseClick(board, Qt::LeftButton, {}, point.toPoint()); }
    // Hands the event straight to the board's handler, so keyboard focus plays no part. The result
    // tells whether the board took the key.
    bool key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return board->handleKeyDown(event);
    }
    std::vector<Span> spans(const QString& rowName) { return rowSpans(*document.timeline(), rowName); }

    ProjectDocument document;
    QWidget parent;
    ToolViewHighlightschemeView* board = nullptr;
    std::shared_ptr<Highlightscheme> scheme;
};

TEST_F(TaggingBoardTest, AClickPressesTheTopMostButtonAtThePlayersTime)
{
    auto below = add("Below", { 10, 10, 100, 40 });
    auto above = add("Above", { 60, 20, 100, 40 });

    // Below covers x 10 to 110 and y 10 to 50, Above covers x 60 to 160 and y 20 to 60. The point
    // (80, 30) lies in both, so only the stacking order decides.
    click({ 80, 30 });
    EXPECT_TRUE(above->active());
    EXPECT_FALSE(below->active());

    moveTo(15.5);
    click({ 80, 30 });
    EXPECT_FALSE(above->active());
    EXPECT_EQ(spans("Above"), std::vector<Span>({ { 12, 15.5 } }));
    EXPECT_TRUE(spans("Below").empty());

    // Beside the top one, the button underneath; on empty board nothing.
    click({ 20, 20 });
    // At x 20 the click is left of Above, which starts at 60, so nothing covers the lower button
    // there.
    EXPECT_TRUE(below->active());
    EXPECT_FALSE(board->pressButtonAt({ 400, 300 }));
}

TEST_F(TaggingBoardTest, ARotatedButtonIsHitWhereItIsDrawn)
{
    // 100 x 20 about its centre (150, 110), turned by 45 degrees clockwise on screen.
    auto turned = add("Turned", { 100, 100, 100, 20 });
    // The angle is in radians. As y grows downwards on screen, a positive angle turns clockwise.
    turned->setRotation(M_PI / 4);
    // A distance of 40 along the turned long axis is about 28.28 in both x and y. It stays within
    // the half width of 50, so the point (178, 138) is inside the turned button.
    const double along = 40 / std::sqrt(2.0);

    // A corner of the unturned rectangle, and the point the upside-down mirror of the drawn shape would hold.
    click({ 102, 102 });
    // This point is 28 right of and 28 above the centre. Measured in the turned button that is 0
    // along and about 40 across, well past the half height of 10. The corner point before it
    // misses too, at about 28 across.
    click({ 150 + along, 110 - along });
    EXPECT_FALSE(turned->active());

    click({ 150 + along, 110 + along });
    EXPECT_TRUE(turned->active());
}

TEST_F(TaggingBoardTest, AHotKeyPressesTheFirstButtonWithTheSameKeyAndModifiers)
{
    auto plain = add("Plain", { 10, 10, 100, 25 }, HighlightButtonType::Highlight, HotKey("A", Key::A, 0));
    auto first
        = add("First", { 10, 50, 100, 25 }, HighlightButtonType::Highlight, HotKey("\u2318A", Key::A, Flag::Command));
    auto second
        = add("Second", { 10, 90, 100, 25 }, HighlightButtonType::Highlight, HotKey("\u2318A", Key::A, Flag::Command));

    // Qt's control modifier corresponds to the Command flag of a stored hot key. Two buttons share
    // this combination and only the one added first reacts.
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(first->active());
    EXPECT_FALSE(second->active());
    EXPECT_FALSE(plain->active());

    EXPECT_TRUE(key(Qt::Key_A));
    EXPECT_TRUE(plain->active());
    // Holding the key down does not close the press again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, {}, QString(), true);
    // The last constructor argument marks the event as an auto-repeat. If the board handled it as
    // a new press, holding the key would end the highlight it had just started.
    EXPECT_FALSE(board->handleKeyDown(repeat));
    EXPECT_TRUE(plain->active());
    // Modifiers must match exactly: with Alt held, neither the plain A nor the Command A buttons
    // answer.
    EXPECT_FALSE(key(Qt::Key_A, Qt::AltModifier));
    EXPECT_FALSE(second->active());
}

TEST_F(TaggingBoardTest, AButtonHiddenByASearchStillAnswersClicksAndKeys)
{
    auto shot = add("Shot", { 10, 10, 100, 25 }, HighlightButtonType::Highlight, HotKey("S", Key::S, 0));
    auto pass = add("Pass", { 10, 50, 100, 25 });
    // The search matches only Pass and so hides Shot. Hiding affects the display, while hit
    // testing and hot keys still include the button.
    scheme->searchReplace()->search("Pass");
    click({ 20, 20 });
    EXPECT_FALSE(shot->isVisible());
    EXPECT_TRUE(pass->isVisible());
    EXPECT_TRUE(shot->active());
    moveTo(13);
    EXPECT_TRUE(key(Qt::Key_S));
    EXPECT_FALSE(shot->active());
    EXPECT_EQ(spans("Shot").size(), 1u);
}

TEST_F(TaggingBoardTest, TheStopKeyEndsEveryRunningButtonUnlessABoardButtonHasTheKey)
{
    auto shot = add("Shot", { 10, 10, 100, 25 });
    auto pass = add("Pass", { 10, 50, 100, 25 });
    board->pressButtonAt({ 20, 20 });
    board->pressButtonAt({ 20, 60 });

    // An empty text disables the settings key, whatever its key code.
    Preferences::set(PreferenceIdentifier::General::stopHighlightsHotKey, HotKey("", Key::Tab, 0));
    // Nothing takes Tab here: the settings key has an empty text and no button is bound to Tab
    // yet.
    EXPECT_FALSE(key(Qt::Key_Tab));
    EXPECT_TRUE(shot->active());
    // Removing the entry, unlike storing an empty text, brings the default Tab back.
    Preferences::remove(PreferenceIdentifier::General::stopHighlightsHotKey);

    // A board button bound to Tab takes the key before the settings key.
    auto tab = add("Tab", { 10, 90, 100, 25 }, HighlightButtonType::Highlight, HotKey("\u21E5", Key::Tab, 0));
    EXPECT_TRUE(key(Qt::Key_Tab));
    EXPECT_TRUE(tab->active());
    EXPECT_TRUE(shot->active());
    // While the button held Tab, the key would only toggle that button. Without its hot key, the
    // next Tab reaches the settings key and ends all three running highlights at 20.
    tab->storeHotKey(std::nullopt);

    moveTo(20);
    EXPECT_TRUE(key(Qt::Key_Tab));
    EXPECT_FALSE(shot->active());
    EXPECT_FALSE(pass->active());
    EXPECT_FALSE(tab->active());
    EXPECT_EQ(spans("Shot"), std::vector<Span>({ { 12, 20 } }));
    EXPECT_EQ(spans("Pass"), std::vector<Span>({ { 12, 20 } }));
}

TEST_F(TaggingBoardTest, TheTakeBackKeyRemovesTheLastPress)
{
    auto shot = add("Shot", { 10, 10, 100, 25 });
    board->pressButtonAt({ 20, 20 });
    moveTo(14);
    board->pressButtonAt({ 20, 20 });
    // A finished span from 12 to 14 has to exist first, so that the two Escape presses below have
    // different things to take back.
    ASSERT_EQ(spans("Shot").size(), 1u);

    moveTo(30);
    board->pressButtonAt({ 20, 20 });
    // The first Escape drops the highlight started at 30 and leaves the finished span alone. The
    // second one takes that span off the row as well.
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(shot->active());
    EXPECT_EQ(spans("Shot").size(), 1u);

    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(spans("Shot").empty());
    // B is bound to no button and no settings key, so the board leaves it to others.
    EXPECT_FALSE(key(Qt::Key_B));
}

TEST_F(TaggingBoardTest, WithoutAProjectNothingHappensAndWithoutAPlayerTheTimeIsZero)
{
    auto shot = add("Shot", { 10, 10, 100, 25 }, HighlightButtonType::Highlight, HotKey("A", Key::A, 0));
    board->pressButtonAt({ 20, 20 });
    // Shot is still running when the project is taken away. The click on it would end it if it got
    // through, so its staying active below shows that the press was ignored.
    board->setDocument(nullptr);
    EXPECT_EQ(board->currentTime(), 0);
    click({ 20, 20 });
    EXPECT_FALSE(key(Qt::Key_A));
    EXPECT_FALSE(key(Qt::Key_Tab));
    EXPECT_FALSE(key(Qt::Key_Escape));
    EXPECT_TRUE(shot->active());

    // A project that goes away takes its board's target with it.
    auto other = std::make_unique<ProjectDocument>();
    board->setDocument(other.get());
    // The board is not told about the destruction, yet its document must read as null afterwards
    // instead of pointing to a deleted project.
    other.reset();
    EXPECT_FALSE(board->document());
    EXPECT_FALSE(board->pressButtonAt({ 20, 20 }));
}

// Cancelling needs both the option switched on and a time set: Countdown has both, Zero has only
// the option and Plain has only the time of 5.
TEST_F(TaggingBoardTest, CancelStopsOnlyButtonsCountingDownAnAfterClickTime)
{
    auto countdown = add("Countdown", { 10, 10, 100, 25 });
    countdown->setEnableAfterClickTime(true);
    countdown->setAfterClickTime(5);
    auto zero = add("Zero", { 10, 50, 100, 25 });
    zero->setEnableAfterClickTime(true);
    auto plain = add("Plain", { 10, 90, 100, 25 });
    plain->setAfterClickTime(5);
    // The three y values fall into the rectangles starting at 10, 50 and 90, one press for each
    // button.
    for (double y : { 20, 60, 100 })
        board->pressButtonAt({ 20, y });
    ASSERT_TRUE(countdown->active());

    board->cancelAfterClickButtons();
    EXPECT_FALSE(countdown->active());
    EXPECT_TRUE(zero->active());
    EXPECT_TRUE(plain->active());
    // Cancelling discards the highlight without leaving a span, whereas ending the active
    // highlights below writes one that closes at the player's time.
    EXPECT_TRUE(spans("Countdown").empty());

    moveTo(18);
    board->endActiveHighlights();
    EXPECT_FALSE(plain->active());
    EXPECT_EQ(spans("Plain"), std::vector<Span>({ { 12, 18 } }));
    // With nothing running, a second call must not add another span.
    board->endActiveHighlights();
    EXPECT_EQ(spans("Plain").size(), 1u);
}

TEST_F(TaggingBoardTest, APlayedHighlightGetsTheEventOfTheFirstMatchingEventButton)
{
    auto row = document.timeline()->addRow("Attack", Qt::red, false);
    auto played = row->addHighlight(std::make_shared<Highlight>(row, 40, 50));
    // Three buttons come before or beside the expected match: this one has the key but the wrong
    // type, the next has the type but no key. Foul is the first to fit on both counts.
    add("Highlight E", { 10, 10, 100, 25 }, HighlightButtonType::Highlight, HotKey("E", Key::E, 0));
    add("No key", { 10, 50, 100, 25 }, HighlightButtonType::Event);
    add("Foul", { 10, 90, 100, 25 }, HighlightButtonType::Event, HotKey("E", Key::E, 0));
    add("Corner", { 10, 130, 100, 25 }, HighlightButtonType::TimedEvent, HotKey("C", Key::C, 0));

    QKeyEvent e(QEvent::KeyPress, Qt::Key_E, {});
    EXPECT_TRUE(board->triggerHotKey(e, played, 44));
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, {});
    EXPECT_TRUE(board->triggerHotKey(c, played, 45.5));
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, {});
    EXPECT_FALSE(board->triggerHotKey(x, played, 46));

    ASSERT_EQ(played->events().size(), 2u);
    EXPECT_EQ(played->events()[0]->name(), "Foul");
    // A plain event carries no time of its own, while a timed event keeps the time passed with the
    // key, here 45.5.
    EXPECT_FALSE(played->events()[0]->time());
    EXPECT_EQ(played->events()[1]->name(), "Corner");
    EXPECT_EQ(played->events()[1]->time(), 45.5);
    // The key went to the played highlight, so the highlight button sharing E was not pressed.
    EXPECT_TRUE(spans("Highlight E").empty());
}

TEST_F(TaggingBoardTest, ChangingAVariableAppliesTheOfferOrAsksForANewName)
{
    Preferences::remove(PreferenceIdentifier::Highlight::HighlightVariables);
    auto goal = add("Goal [player]", { 10, 10, 150, 25 });
    auto variable = std::make_shared<HighlightVariable>("player", QString("Smith"));
    scheme->setVariables({ variable });
    // The caller owns the returned menu, hence the smart pointer.
    std::unique_ptr<QMenu> menu(board->menuForPoint({ 20, 20 }));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);

    // The second entry applies the offered name, which is the current one here, so Smith stays.
    // The first entry, triggered further down, asks for a new name.
    menu->actions()[1]->trigger();
    EXPECT_EQ(variable->replacementName(), QString("Smith"));

    QString asked;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        asked = alert.text();
        if (auto* field = alert.findChild<QLineEdit*>())
            field->setText("Brown");
        // The button press is queued, so the alert gets back to its event loop before it is closed
        // from within its own responder.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    menu->actions()[0]->trigger();
    // An expectation rather than an assertion: on a timeout the test goes on and still resets the
    // responder, which holds references to local variables.
    EXPECT_TRUE(waitUntil([&] { return variable->replacementName() == QString("Brown"); }));
    SkinnedAlert::setTestResponder({});
    EXPECT_EQ(asked, "Please provide a new name to use for player");
    EXPECT_EQ(variable->replacementName(), QString("Brown"));
    // The button's displayed name puts the variable's replacement in place of the bracketed part.
    EXPECT_EQ(goal->name(), "Goal Brown");
    Preferences::remove(PreferenceIdentifier::Highlight::HighlightVariables);
}

} // namespace

// Loading finishes through a callback, so the test runs the event loop until the result arrives
// and only then hands the scheme to the board.
TEST_F(TaggingBoardTest, ATriggerReadFromAFileFiresWhenItsButtonIsPressed)
{
    const auto contents = HighlightschemeFile::readFile(
        fixturesDir() + QStringLiteral("/schemes/automations.Qorlhighlightscheme"));
    ASSERT_TRUE(contents);
    auto loadedScheme = Highlightscheme::create(&document);
    // Empty until the callback has run, which keeps "not finished yet" apart from a result of
    // false.
    std::optional<bool> done;
    loadedScheme->load(contents->dictionary, &document, [&done](bool loaded) { done = loaded; });
    ASSERT_TRUE(waitUntil([&done] { return done.has_value(); }));
    board->setHighlightscheme(loadedScheme);
    // The local pointer ends with the test body, before TearDown runs. The fixture's member keeps
    // the scheme alive until the board has let go of it.
    scheme = loadedScheme;

    // "Possession" activates "Ball" after its own press.
    click({ 20, 20 });
    EXPECT_TRUE(loadedScheme->storedHighlightButtons()[0]->active());
    EXPECT_TRUE(loadedScheme->storedHighlightButtons()[1]->active());
}
