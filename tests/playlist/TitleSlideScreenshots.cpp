/*
 * Renders the built-in title slide layouts into one labelled contact sheet, then opens the preset
 * window and grabs it, saving both as PNG files. The target folder comes from the environment, and
 * without it the test stops before it draws. The layouts are drawn straight from their objects,
 * while the window needs the shared store that is set up first.
 */
#include "app/ui/TitleSlidesWindowController.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

// Pictures for the documentation, made on request only:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots tests_playlist --gtest_also_run_disabled_tests
//   --gtest_filter='TitleSlideScreenshots.*'
// The window stays open QUORLANE_SCREENSHOT_SECONDS seconds, for a screen grab under a window manager.
TEST(TitleSlideScreenshots, DISABLED_ContactSheetAndPresetWindow)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir documents;
    CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
    const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
    const auto layouts = PlaylistTitleSlidePreset::builtInLayouts(style);

    constexpr int columns = 4;
    constexpr int width = 480;
    constexpr int height = 270;
    constexpr int gap = 16;
    constexpr int label = 28;
    // Rounds up, so that a partly filled last row gets its space: 6 layouts give (6 + 3) / 4 = 2
    // rows, 4 give 1.
    const int rows = int((layouts.size() + columns - 1) / columns);
    // One gap leads and one follows each column: 16 + 4 * (480 + 16) = 2000 pixels wide. Two rows
    // would be 16 + 2 * (270 + 28 + 16) = 644 high.
    QImage sheet(gap + columns * (width + gap), gap + rows * (height + label + gap), QImage::Format_RGB32);
    sheet.fill(QColor(48, 48, 52));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (std::size_t index = 0; index < layouts.size(); ++index) {
        // Index 5 falls in column 1 of row 1, so its picture starts at x = 512 and y = 330.
        const int x = gap + int(index % columns) * (width + gap);
        const int y = gap + int(index / columns) * (height + label + gap);
        const auto picture = layouts[index]->renderImage(PlaylistTitleSlideData::makePlaceholder(), false);
        ASSERT_TRUE(picture);
        painter.drawImage(QRect(x, y, width, height), *picture);
        painter.drawText(QRect(x, y + height, width, label), Qt::AlignLeft | Qt::AlignVCenter, layouts[index]->name());
    }
    painter.end();
    ASSERT_TRUE(sheet.save(QDir(folder).filePath("title-slides.png")));

    TitleSlidesWindowController controller;
    controller.showWindow();
    ASSERT_TRUE(waitUntil([&] { return controller.window()->isVisible(); }));
    spinEventLoop(200);
    ASSERT_TRUE(controller.window()->grab().save(QDir(folder).filePath("title-slides-window.png")));
    // Seconds become milliseconds. An unset or non-numeric variable reads as 0, which adds no
    // stay.
    spinEventLoop(1000 * qEnvironmentVariableIntValue("QUORLANE_SCREENSHOT_SECONDS"));
    CoreDataController::setShared(nullptr);
}
