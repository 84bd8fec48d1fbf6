/*
 * Checks the preset window through its menu and canvas: what is selected on opening, the order of
 * presets, renaming, removal by key, and the size of the slide on the canvas. The fixture gives
 * each of its tests an empty store and a responder that presses the button chosen in a member. A
 * test fills the store, calls open(), then acts on the outline view and reads the result from the
 * menu model, the canvas or the store. Removal runs through an alert answered on a later event
 * loop turn, so those tests wait for its effect.
 */
#include "app/ui/TitleSlidesWindowController.h"
#include "platform/Layer.h"
#include "platform/TextLayer.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuModel.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/CoreDataController.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Lists the top-level rows only, in the model's order, so the layouts below a preset do not
// appear.
QStringList shownPresets(const TitleSlidesMenuViewController& menu)
{
    QStringList names;
    for (int row = 0; row < menu.model()->rowCount(); ++row)
        names << menu.model()->index(row, 0).data().toString();
    return names;
}

} // namespace

// The preset window over a store of the test's own, its questions answered by `answer`.
class TitleSlidesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            QTimer::singleShot(0, &alert, [&alert, this] {
                // The answer is read when the button is pressed, not when the alert opens, so a
                // test has to leave it unchanged until the press has been made.
                alert.pressButton(answer);
                ++answered;
            });
        });
    }
    void TearDown() override
    {
        controller.reset();
        SkinnedAlert::setTestResponder({});
        CoreDataController::setShared(nullptr);
    }
    // A test that wants presets of its own creates them before this call; over an empty store the
    // window lists a single "Default". It returns once a row is selected, so key presses have
    // something to act on.
    TitleSlidesMenuViewController& open()
    {
        controller = std::make_unique<TitleSlidesWindowController>();
        controller->showWindow();
        TitleSlidesMenuViewController& menu = *controller->menuViewController();
        // An item view has no selection model until it is given a model, hence the null check
        // before asking for a selection.
        EXPECT_TRUE(waitUntil([&] {
            return menu.outlineView()->selectionModel() && menu.outlineView()->selectionModel()->hasSelection();
        }));
        return menu;
    }
    void press(TitleSlidesMenuViewController& menu, Qt::Key key, const QString& text = {})
    {
        // The event goes straight to the view, so it needs no keyboard focus and has been handled
        // when this returns. An alert it sets off is still answered later.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(menu.outlineView(), &event);
    }
    void selectRow(TitleSlidesMenuViewController& menu, int presetRow)
    {
        menu.outlineView()->selectionModel()->setCurrentIndex(
            menu.model()->index(presetRow, 0), QItemSelectionModel::ClearAndSelect);
    }

    QTemporaryDir documents;
    std::unique_ptr<TitleSlidesWindowController> controller;
    QStringList alertTexts;
    int answer = 0; // "Yes"
    int answered = 0; // alerts whose button was pressed
};

TEST_F(TitleSlidesWindow, OpensWithTheFirstLayoutOfTheFirstPresetOnTheCanvas)
{
    auto& menu = open();
    EXPECT_EQ(shownPresets(menu), QStringList({ "Default" }));
    const QModelIndex current = menu.outlineView()->currentIndex();
    ASSERT_TRUE(menu.model()->layoutAt(current));
    EXPECT_EQ(menu.model()->layoutAt(current)->name(), "Title");
    EXPECT_TRUE(menu.outlineView()->isExpanded(menu.model()->index(0, 0)));
    TitleSlidesMainView* canvas = menu.mainView();
    ASSERT_NE(canvas, nullptr);
    // Compares pointers: the canvas shows the model's own layout object, not an equal copy.
    EXPECT_EQ(canvas->layout, menu.model()->layoutAt(current));
    ASSERT_NE(canvas->slide(), nullptr);
    // Only the sizes are compared; the place and shape of the slide are checked in the
    // TitleSlidesMainView test below.
    EXPECT_EQ(canvas->slide()->frame().size(), canvas->masterRect().size());

    // A preset row shows its first layout; another layout row shows itself.
    menu.outlineView()->selectionModel()->setCurrentIndex(
        menu.model()->index(5, 0, menu.model()->index(0, 0)), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(canvas->layout->name(), "Image");
    selectRow(menu, 0);
    EXPECT_EQ(canvas->layout->name(), "Title");
    menu.outlineView()->selectionModel()->clearSelection();
    EXPECT_EQ(canvas->layout, nullptr);
}

TEST_F(TitleSlidesWindow, TheMenuOrdersPresetsByNameAsTheFileManagerDoes)
{
    // Created in the order a plain character comparison would give, with "1" before "9" and
    // capitals before small letters. The expected order is the exact reverse, so neither creation
    // order nor plain sorting can pass.
    for (const char* name : { "Preset 10", "Preset 9", "preset 2" })
        ASSERT_TRUE(PlaylistTitleSlidePreset::create(name, PlaylistTitleSlideStyle::makeDefault()));
    auto& menu = open();
    EXPECT_EQ(shownPresets(menu), QStringList({ "preset 2", "Preset 9", "Preset 10" }));
}

TEST_F(TitleSlidesWindow, AnEmptyNameIsRefusedAndAnotherIsStored)
{
    auto& menu = open();
    const QModelIndex preset = menu.model()->index(0, 0);
    // Rows of layouts cannot be renamed, only the preset rows above them.
    EXPECT_FALSE(menu.model()->flags(menu.model()->index(0, 0, preset)) & Qt::ItemIsEditable);
    ASSERT_TRUE(menu.model()->flags(preset) & Qt::ItemIsEditable);
    menu.model()->setData(preset, QString(), Qt::EditRole);
    EXPECT_EQ(preset.data().toString(), "Default");
    menu.model()->setData(preset, QStringLiteral("Club"), Qt::EditRole);
    EXPECT_EQ(preset.data().toString(), "Club");
    // Read from the store rather than the menu, which shows that the new name was saved and not
    // merely displayed.
    EXPECT_EQ(PlaylistTitleSlidePreset::fetchAll().front()->name, "Club");
}

TEST_F(TitleSlidesWindow, OnlyDeleteKeysOnAPresetAskToRemoveIt)
{
    // Two presets, so that the first removal leaves one and the second empties the store.
    for (const char* name : { "Club", "Home" })
        ASSERT_TRUE(PlaylistTitleSlidePreset::create(name, PlaylistTitleSlideStyle::makeDefault()));
    auto& menu = open();
    ASSERT_EQ(shownPresets(menu), QStringList({ "Club", "Home" }));
    // On a layout row nothing asks; on a preset row typing asks nothing either.
    press(menu, Qt::Key_Delete);
    selectRow(menu, 0);
    press(menu, Qt::Key_D, "d");
    spinEventLoop(50); // an alert would be on its way
    EXPECT_TRUE(alertTexts.isEmpty());
    EXPECT_EQ(shownPresets(menu), QStringList({ "Club", "Home" }));

    answer = 1; // "No"
    press(menu, Qt::Key_Backspace);
    // Waits for the press, because the alert's text is already recorded when the alert appears,
    // before its answer.
    ASSERT_TRUE(waitUntil([&] { return answered == 1; }));
    ASSERT_EQ(alertTexts.size(), 1);
    EXPECT_EQ(alertTexts.front(), "Are you sure you want to remove the layout? This can not be undone!");
    spinEventLoop(50); // what the answer does is on its way
    EXPECT_EQ(shownPresets(menu), QStringList({ "Club", "Home" }));

    answer = 0;
    selectRow(menu, 0);
    press(menu, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return shownPresets(menu) == QStringList({ "Home" }); }));
    // Home has moved up to row 0. Selecting it explicitly keeps the key press independent of where
    // the selection went after the removal.
    selectRow(menu, 0);
    press(menu, Qt::Key_Delete);
    // The last one gone, a new default takes its place.
    ASSERT_TRUE(waitUntil([&] { return answered == 3 && shownPresets(menu) == QStringList({ "Default" }); }));
    // One alert for the removal answered with "No" and one for each of the two that went through.
    EXPECT_EQ(alertTexts.size(), 3);
    EXPECT_EQ(PlaylistTitleSlidePreset::fetchAll().size(), 1u);
    // The replacement preset arrives with one of its layouts selected, and the canvas follows to
    // it.
    ASSERT_TRUE(menu.model()->layoutAt(menu.outlineView()->currentIndex()));
    EXPECT_EQ(menu.mainView()->layout, menu.model()->layoutAt(menu.outlineView()->currentIndex()));
}

TEST(TitleSlidesMainView, TheSlideSitsAtSixteenByNineInsideTheInsetAndItsTextsFollowItsSize)
{
    const QRectF slide = TitleSlidesMainView::slideRect(QRectF(0, 0, 1000, 1000), QSizeF(16, 9));
    // With 40 points left free on either side, the width is 1000 - 80 = 920 and the height 920 * 9
    // / 16 = 517.5. Centred vertically, the slide starts at (1000 - 517.5) / 2 = 241.25.
    EXPECT_EQ(slide, QRectF(40, 241.25, 920, 517.5));

    TitleSlidesMainView view;
    view.resize(1000, 1000);
    auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
    view.layout = PlaylistTitleSlidePreset::builtInLayouts(style)[4]; // "Text"
    // Size and layout are in place before this call, since the frame and the font size checked
    // below come from them.
    view.showLayout();
    ASSERT_NE(view.slide(), nullptr);
    EXPECT_EQ(view.slide()->frame(), QRectF(0, 0, 920, 517.5));
    // The item holds its layer weakly, so lock() gives null once the layer is gone, and the cast
    // gives null for another kind of layer. Either way the assertion below stops the test.
    const auto body = std::dynamic_pointer_cast<TextLayer>(view.layout->items()[1].layer.lock());
    ASSERT_NE(body, nullptr);
    // The size works out to a fortieth of the slide's width: 920 / 40 = 23.
    EXPECT_DOUBLE_EQ(body->fontSize, 23); // a medium body text on a 920-point slide
    // The placeholder content when the view has none of its own.
    EXPECT_EQ(body->string, PlaylistTitleSlideData::makePlaceholder().text);
    EXPECT_EQ(PlaylistTitleSlideData::makePlaceholder().text.size(), 450);
}
