/*
 * Checks a board view's sizing, painting, board replacement, variable menu and renaming against
 * fixed numbers. The fixture supplies a visible 400 by 300 parent and a fresh board; a test adds
 * buttons, hands the board to a view through setHighlightscheme and then reads sizes, pixels, menu
 * entries or the list of drawn buttons. A recording subclass notes which buttons reach drawButton,
 * so painting can be judged by identity as well as by colour. Remembered variables live in
 * Preferences and outlast a test's objects, so the fixture removes them before and after each
 * test.
 */
#include "platform/KeyedCoding.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/HighlightschemeDrawView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Records which buttons a paint reaches, and paints them as the base does.
class CountingDrawView : public HighlightschemeDrawView {
public:
    using HighlightschemeDrawView::HighlightschemeDrawView;
    // Plain pointers in paint order, used only to compare identity. The list grows with every
    // paint, so a test clears it before the paint it wants to judge.
    std::vector<HighlightButton*> drawn;

protected:
    void drawButton(HighlightButton& button, QPainter& painter) override
    {
        drawn.push_back(&button);
        HighlightschemeDrawView::drawButton(button, painter);
    }
};

// The button joins the board first and gets its name, rectangle and colour afterwards, so these
// setters run on a button the board already holds.
std::shared_ptr<HighlightButton> addButtonWithColor(
    Highlightscheme& scheme, const QString& name, const QRectF& rect, const QColor& color = Qt::blue)
{
    auto button = std::make_shared<HighlightButton>();
    scheme.appendButton(button);
    button->setName(name);
    button->setRect(rect);
    button->setBackgroundColor(color);
    return button;
}

std::vector<std::shared_ptr<HighlightVariable>> rememberedVariables()
{
    HighlightVariable::registerKeyedClass();
    std::vector<std::shared_ptr<HighlightVariable>> found;
    for (const QVariant& element :
        Preferences::get(PreferenceIdentifier::Highlight::HighlightVariables, QVariantList {}).toList()) {
        // An element that does not decode is left out, so the sizes compared in the tests count
        // readable entries only. A missing setting yields an empty list through the default value.
        if (auto variable = KeyedCoding::fromVariantAs<HighlightVariable>(element))
            found.push_back(variable);
    }
    return found;
}

class DrawViewTest : public ::testing::Test {
protected:
    // A list left over from an earlier run would break the emptiness checks of the renaming test,
    // so the setting is removed first. The parent's 400 by 300 is the base for the expected view
    // sizes.
    void SetUp() override
    {
        Preferences::remove(PreferenceIdentifier::Highlight::HighlightVariables);
        parent.resize(400, 300);
        parent.show();
        scheme = Highlightscheme::create();
    }
    void TearDown() override { Preferences::remove(PreferenceIdentifier::Highlight::HighlightVariables); }

    // Views created on a test's stack under this parent are destroyed when the test body ends,
    // before this member, so the parent no longer has them as children to delete.
    QWidget parent;
    std::shared_ptr<Highlightscheme> scheme;
};

TEST_F(DrawViewTest, FillsItsParentAndGrowsPastTheFarthestButtonByTheMargin)
{
    CountingDrawView view(&parent);
    addButtonWithColor(*scheme, "Inside", { 10, 10, 100, 25 });
    view.setHighlightscheme(scheme);
    EXPECT_EQ(view.size(), QSize(400, 300));

    // The right edge is 400 + 100 = 500 and the margin of 10 makes the width 510. The height stays
    // at the parent's 300, because this button needs only 20 + 25 + 10 = 55.
    addButtonWithColor(*scheme, "Far right", { 400, 20, 100, 25 });
    view.updateFrameSize();
    EXPECT_EQ(view.size(), QSize(510, 300));

    addButtonWithColor(*scheme, "Far down", { 0, 400, 100, 25 });
    // The parent's width of 600 now exceeds the 510 the buttons need, while the height follows the
    // low button: 400 + 25 + 10 = 435 against the parent's 200.
    parent.resize(600, 200);
    // The view follows its parent's resize by itself.
    EXPECT_EQ(view.size(), QSize(600, 435));
}

TEST_F(DrawViewTest, InAScrollAreaTheViewportIsTheParent)
{
    QScrollArea area;
    area.resize(300, 200);
    // Created with new and without a parent, because setWidget hands ownership to the scroll area,
    // which deletes the view with itself.
    auto* view = new CountingDrawView;
    addButtonWithColor(*scheme, "Far", { 700, 50, 100, 25 });
    view->setHighlightscheme(scheme);
    // The board is set before the view has a parent, so the size must be worked out again once the
    // viewport becomes one. The width is 700 + 100 + 10 = 810; the height needed is only 85, so
    // the viewport's height wins.
    area.setWidget(view);
    area.show();
    EXPECT_EQ(view->parentWidget(), area.viewport());
    EXPECT_EQ(view->width(), 810);
    EXPECT_EQ(view->height(), area.viewport()->height());
    view->setHighlightscheme(nullptr);
}

TEST_F(DrawViewTest, DirtyRectangleOfARotatedButtonIsCachedUntilRotationOrGeometryChange)
{
    auto button = addButtonWithColor(*scheme, "Turned", { 100, 100, 100, 20 });
    button->setRotation(M_PI / 2);
    // The centre is (150, 110). A quarter turn makes the box 20 wide and 100 high, from (140, 60),
    // and 10 more on each side gives (130, 50) with 40 by 120.
    const QRectF turned = HighlightschemeDrawView::dirtyRect(*button);
    EXPECT_NEAR(turned.left(), 130, 1e-9);
    EXPECT_NEAR(turned.top(), 50, 1e-9);
    EXPECT_NEAR(turned.width(), 40, 1e-9);
    EXPECT_NEAR(turned.height(), 120, 1e-9);

    // The turn and the move below must each drop the cached rectangle; a stale one would still
    // report the previous numbers.
    button->setRotation(0);
    EXPECT_EQ(HighlightschemeDrawView::dirtyRect(*button), QRectF(90, 90, 120, 40));

    button->setPosition({ 0, 0 });
    EXPECT_EQ(HighlightschemeDrawView::dirtyRect(*button), QRectF(-10, -10, 120, 40));
}

TEST_F(DrawViewTest, ReplacingTheBoardDisposesTheOldOneButNotTheSameOne)
{
    CountingDrawView view(&parent);
    auto withHotKey = addButtonWithColor(*scheme, "Goal [player]", { 0, 0, 100, 25 });
    // The hot key and the variable act as markers: disposing of a board clears both, so they
    // reveal whether it has happened.
    withHotKey->storeHotKey(HotKey("A", 0, 0));
    scheme->registerVariables(withHotKey->rawName());
    ASSERT_EQ(scheme->variables().size(), 1u);

    view.setHighlightscheme(scheme);
    // Setting the board already shown must change nothing, or it would lose its variables and hot
    // keys while still on display.
    view.setHighlightscheme(scheme);
    EXPECT_EQ(scheme->variables().size(), 1u);
    EXPECT_TRUE(withHotKey->hotKey());

    auto other = Highlightscheme::create();
    auto otherButton = addButtonWithColor(*other, "Shot [team]", { 0, 0, 100, 25 });
    other->registerVariables(otherButton->rawName());
    view.setHighlightscheme(other);
    EXPECT_TRUE(scheme->variables().empty());
    EXPECT_FALSE(withHotKey->hotKey());
    EXPECT_EQ(view.highlightscheme(), other);

    view.setHighlightscheme(nullptr);
    EXPECT_TRUE(other->variables().empty());
    EXPECT_FALSE(view.highlightscheme());
}

TEST_F(DrawViewTest, PaintsOnlyTheButtonsMeetingTheRedrawnArea)
{
    CountingDrawView view(&parent);
    auto left = addButtonWithColor(*scheme, "", { 10, 10, 100, 40 }, Qt::red);
    auto right = addButtonWithColor(*scheme, "", { 250, 10, 100, 40 }, Qt::green);
    // Widened by 10 as drawn, the three buttons span x 0 to 120, 240 to 360 and 130 to 170, so a
    // narrow redraw area can meet exactly one of them.
    auto turned = addButtonWithColor(*scheme, "", { 100, 150, 100, 20 }, Qt::blue);
    turned->setRotation(M_PI / 2);
    view.setHighlightscheme(scheme);

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The region's corner lands on the target offset: keep both equal so pixels stay in place.
    view.render(&image, { 240, 0 }, QRegion(240, 0, 50, 60));
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_EQ(view.drawn[0], right.get());
    EXPECT_EQ(image.pixelColor(270, 30), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(60, 30), QColor(Qt::white));

    // The turned button reaches up to y = 110 as drawn, though its rectangle starts at 150.
    view.drawn.clear();
    // Around its centre (150, 160) the turned button covers x 140 to 160 and y 110 to 210. This
    // strip ends at y 122, so a test against the unturned rectangle, even widened by 10, would
    // draw nothing.
    view.render(&image, { 140, 112 }, QRegion(140, 112, 20, 10));
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_EQ(view.drawn[0], turned.get());
    EXPECT_EQ(image.pixelColor(150, 115), QColor(Qt::blue));

    view.drawn.clear();
    view.render(&image);
    EXPECT_EQ(view.drawn.size(), 3u);
    EXPECT_EQ(image.pixelColor(60, 30), QColor(Qt::red));
    view.setHighlightscheme(nullptr);
}

// The press logic announces every change of a button's look, also when the press ends by itself (a light-up, a
// countdown) and no board code runs: the view draws that button again, and only it.
TEST_F(DrawViewTest, AButtonWhoseLookChangedIsDrawnAgain)
{
    CountingDrawView view(&parent);
    auto left = addButtonWithColor(*scheme, "", { 10, 10, 100, 40 }, Qt::red);
    auto right = addButtonWithColor(*scheme, "", { 250, 10, 100, 40 }, Qt::green);
    view.setHighlightscheme(scheme);
    view.show();
    // Showing the view paints it later, from the event loop. Both the wait and the extra spin come
    // before the list is cleared, so a late first paint is not mistaken for the redraw under test.
    ASSERT_TRUE(waitUntil([&] { return view.drawn.size() >= 2; }));
    spinEventLoop(50);

    view.drawn.clear();
    right->setNeedsDisplay();
    ASSERT_TRUE(waitUntil([&] { return !view.drawn.empty(); })) << "the changed button is drawn again";
    EXPECT_EQ(std::count(view.drawn.begin(), view.drawn.end(), left.get()), 0);

    // A view that shows another board no longer follows this one.
    view.setHighlightscheme(Highlightscheme::create());
    spinEventLoop(50);
    view.drawn.clear();
    right->setNeedsDisplay();
    spinEventLoop(100);
    EXPECT_TRUE(view.drawn.empty());
    view.setHighlightscheme(nullptr);
}

TEST_F(DrawViewTest, VariableMenuOffersANewNameAndEveryKnownReplacementPerVariable)
{
    CountingDrawView view(&parent);
    auto goal = addButtonWithColor(*scheme, "Goal [player] by [team]", { 10, 10, 200, 40 });
    // A button without variables on top does not hide the one underneath.
    addButtonWithColor(*scheme, "Plain", { 10, 10, 50, 40 });
    // The name of the button does not mention coach, so that variable gets no section, yet its
    // replacement Jones is offered for the other two. The variable team has no replacement and
    // adds no choice.
    scheme->setVariables({ std::make_shared<HighlightVariable>("player", QString("Smith")),
        std::make_shared<HighlightVariable>("team", std::nullopt),
        std::make_shared<HighlightVariable>("coach", QString("Jones")) });
    view.setHighlightscheme(scheme);

    // The caller owns the menu, hence the unique_ptr. The point lies in both buttons, as Plain
    // covers x 10 to 60 and y 10 to 50.
    std::unique_ptr<QMenu> menu(view.menuForPoint({ 20, 20 }));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QString("---") : action->text());
    EXPECT_EQ(titles,
        QStringList({ "Set a new name for player", "Change player to Smith", "Change player to Jones", "---",
            "Set a new name for team", "Change team to Smith", "Change team to Jones" }));
    const QVariantMap offered = menu->actions()[1]->data().toMap();
    EXPECT_EQ(offered.value(HighlightschemeDrawView::customStringKey).toString(), "player");
    EXPECT_EQ(offered.value(HighlightschemeDrawView::customString2Key).toString(), "Smith");
    EXPECT_FALSE(menu->actions()[0]->data().toMap().contains(HighlightschemeDrawView::customString2Key));

    EXPECT_FALSE(view.menuForPoint({ 300, 200 }));
    // A hit on a button without variables gives no menu, the same as a point that meets no button.
    addButtonWithColor(*scheme, "Alone", { 300, 100, 50, 40 });
    EXPECT_FALSE(view.menuForPoint({ 310, 110 }));
    view.setHighlightscheme(nullptr);
}

TEST_F(DrawViewTest, RenamingAVariableRemembersItInTheSettings)
{
    CountingDrawView view(&parent);
    auto button = addButtonWithColor(*scheme, "Goal [player]", { 10, 10, 200, 40 });
    auto first = std::make_shared<HighlightVariable>("player", std::nullopt);
    // Two variables share one name to show that a rename changes the first match and leaves the
    // second alone.
    auto second = std::make_shared<HighlightVariable>("player", std::nullopt);
    scheme->setVariables({ first, second });
    view.setHighlightscheme(scheme);
    EXPECT_EQ(button->name(), "Goal [player]");

    view.renameVariable("player", "");
    EXPECT_FALSE(first->replacementName());
    EXPECT_TRUE(rememberedVariables().empty());

    view.renameVariable("nobody", "X");
    EXPECT_TRUE(rememberedVariables().empty());

    view.renameVariable("player", "Smith");
    EXPECT_EQ(first->replacementName(), QString("Smith"));
    EXPECT_FALSE(second->replacementName());
    EXPECT_EQ(button->name(), "Goal Smith");
    auto remembered = rememberedVariables();
    ASSERT_EQ(remembered.size(), 1u);
    EXPECT_EQ(remembered[0]->name(), "player");
    EXPECT_EQ(remembered[0]->replacementName(), QString("Smith"));

    // The remembered entry is updated in place, other entries are kept.
    Preferences::set(PreferenceIdentifier::Highlight::HighlightVariables,
        QVariantList { KeyedCoding::toVariant(std::make_shared<HighlightVariable>("team", QString("Reds"))),
            KeyedCoding::toVariant(std::make_shared<HighlightVariable>("player", QString("Smith"))) });
    view.renameVariable("player", "Brown");
    remembered = rememberedVariables();
    ASSERT_EQ(remembered.size(), 2u);
    EXPECT_EQ(remembered[0]->replacementName(), QString("Reds"));
    EXPECT_EQ(remembered[1]->replacementName(), QString("Brown"));
    EXPECT_EQ(button->name(), "Goal Brown");
    view.setHighlightscheme(nullptr);
}

} // namespace
