/*
 * Checks skinned windows, alerts and table rows by the colours they paint and the frames they
 * store. The fixture swaps the standard defaults for a temporary plist, so the skin preference and
 * window frames written here stay with one test. The window tests get their controllers from
 * makeWindow, show them, change the skin, size or sheet state, and read the result back from the
 * widget or the defaults. The row test needs no fixture, as it paints from a palette it sets
 * itself.
 */
#include "app/ui/SkinnedTableRowView.h"
#include "platform/ModalResponse.h"
#include "platform/UserDefaults.h"
#include "services/Appearance.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedWindowController.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct SkinnedWindowTest : ::testing::Test {
    QTemporaryDir temporary;
    // Declared after the folder because its path comes from it; members are destroyed in reverse,
    // so the defaults go before the folder is removed.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
    }
    void TearDown() override
    {
        // The skin is shared by the whole process, so it is put back, while this test's defaults
        // are still installed.
        Appearance::shared().applySkin(QStringLiteral("Dark"));
        UserDefaults::setStandardForTesting(nullptr);
    }

    static QColor backgroundPixel(QWidget* window)
    {
        return window->grab().toImage().pixelColor(window->width() / 2, window->height() / 2);
    }
};

// The resize comes before setWindow, which brings back a frame saved under the same name; resizing
// afterwards would overwrite it with 300 by 200.
std::unique_ptr<SkinnedWindowController> makeWindow(const QString& frameName)
{
    auto controller = std::make_unique<SkinnedWindowController>(frameName);
    auto* window = new QMainWindow;
    window->setCentralWidget(new QWidget);
    window->resize(300, 200);
    controller->setWindow(window);
    return controller;
}
} // namespace

TEST_F(SkinnedWindowTest, skinSwitchRepaintsEveryOpenWindowAndAlert)
{
    auto first = makeWindow("First");
    auto second = makeWindow("Second");
    first->showWindow();
    second->showWindow();
    SkinnedAlert alert;
    alert.setText("Open while the skin changes");
    alert.show();
    ASSERT_TRUE(waitUntil([&] { return first->window()->isVisible() && second->window()->isVisible(); }));

    const QColor dark = Appearance::paletteOf(Appearance::Skin::dark).color(QPalette::Window);
    const QColor light = Appearance::paletteOf(Appearance::Skin::light).color(QPalette::Window);
    Appearance::shared().applySkin(QStringLiteral("Dark"));
    EXPECT_EQ(backgroundPixel(first->window()), dark);

    Preferences::set("skin", QStringLiteral("Light"));
    // Without an argument the skin comes from the preference just set.
    Appearance::shared().applySkin();
    for (auto* window : { first->window(), second->window(), static_cast<QWidget*>(&alert) }) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(window->palette().color(QPalette::Window), light);
        EXPECT_EQ(backgroundPixel(window), light);
    }
    Appearance::shared().applySkin(QStringLiteral("Dark"));
    EXPECT_EQ(backgroundPixel(second->window()), dark);
    alert.dismiss();
}

TEST_F(SkinnedWindowTest, frameIsKeptUnderItsNameFollowedByAutoSave)
{
    {
        // This scope ends the first controller before another takes the same name.
        auto controller = makeWindow("Splash");
        EXPECT_EQ(controller->frameAutosaveName(), "SplashAutoSave");
        controller->showWindow();
        ASSERT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
        controller->window()->resize(420, 310);
        spinEventLoop(20);
        controller->closeWindow();
    }
    EXPECT_TRUE(defaults->dataForKey(SkinnedWindowController::frameDefaultsKey("SplashAutoSave")));
    auto reopened = makeWindow("Splash");
    // Not shown yet: the size is already back once setWindow has returned, in place of the 300 by
    // 200 from makeWindow.
    EXPECT_EQ(reopened->window()->size(), QSize(420, 310));
    EXPECT_EQ(makeWindow({})->frameAutosaveName(), "AutoSave");

    qputenv("VisualTesting", "YES");
    // An EXPECT, not an ASSERT, so that a failure still reaches the unset below; the variable
    // would otherwise stay for later tests in the process.
    EXPECT_EQ(makeWindow("Splash")->frameAutosaveName(), "");
    qunsetenv("VisualTesting");
}

TEST_F(SkinnedWindowTest, closingASheetEndsItOnItsParent)
{
    auto parent = makeWindow("Parent");
    parent->showWindow();
    auto sheet = makeWindow("Sheet");
    std::optional<int> answer;
    sheet->beginSheet(parent->window(), [&](int response) { answer = response; });
    ASSERT_TRUE(waitUntil([&] { return sheet->window()->isVisible(); }));
    EXPECT_TRUE(sheet->isSheet());
    EXPECT_EQ(sheet->window()->parentWidget(), parent->window());

    sheet->closeWindow();
    // No wait here: the callback has to run inside closeWindow. Had it not run, the empty optional
    // would compare unequal.
    EXPECT_EQ(answer, ModalResponse::stop);
    EXPECT_FALSE(sheet->window()->isVisible());
    EXPECT_TRUE(parent->window()->isVisible());
    EXPECT_FALSE(sheet->isSheet());
}

TEST(SkinnedTableRowView, drawsItsOwnOrThePreferredBackgroundAndTheSelection)
{
    SkinnedTableRowView row;
    row.resize(200, 50);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Base, QColor(10, 20, 30));
    palette.setColor(QPalette::Highlight, QColor(200, 100, 0));
    row.setPalette(palette);

    QImage image = row.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 25), QColor(10, 20, 30));
    EXPECT_NE(image.pixelColor(4, 25), QColor(10, 20, 30)); // outside the 10-point inset

    row.setPreferedBackgroundColor(QColor(Qt::red));
    row.setSelected(true);
    image = row.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(100, 3), QColor(200, 100, 0)); // the 5-point outline near the top edge

    auto* button = new QPushButton("x", &row);
    button->move(20, 10);
    // The row shifts its child 5 to the right, from x 20 to 25, and leaves y at 10; the wait
    // allows for a shift made through the event loop.
    ASSERT_TRUE(waitUntil([&] { return button->pos() == QPoint(25, 10); }));
}
