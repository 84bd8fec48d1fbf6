// The image inspector over a designed report with its real undo manager: the picture well, mirroring and the
// background result switch.
#include "platform/UndoManager.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemImage.h"
#include "reports/ui/ReportInspectorImageGeneral.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Left half red, right half blue: mirroring shows.
QImage imageInspectorPicture()
{
    // Columns 0 and 1 end up red, 2 and 3 blue, in both rows. Pixel (0, 0) therefore turns from
    // red to blue when mirrored left to right, and one pixel is enough to tell the two states
    // apart.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            picture.setPixelColor(x, y, Qt::red);
    return picture;
}

// Ties an image inspector to the report of a document with its own undo manager. Tests add items,
// call refresh() to show them, act on the widgets and call endStep() before they look at the undo
// step.
struct ImageInspected {
    ImageInspected() { inspector.setReport(document.report()); }
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // Adds to the current selection, so several calls select several items. Without a picture the
    // item's image() stays empty, which the flip test relies on.
    std::shared_ptr<ReportItemImage> add(bool withPicture)
    {
        auto image = ReportItemImage::create();
        if (withPicture)
            image->setImage(imageInspectorPicture());
        report().appendItem(image);
        image->setSelected(true);
        return image;
    }
    static void endStep() { QCoreApplication::processEvents(); }

    // Declared before the inspector so that the report outlives it.
    ReportDocument document;
    ReportInspectorImageGeneral inspector;
};

TEST(ReportInspectorImage, AChosenPictureIsOneStepAndOnlyItsOwnWellCounts)
{
    ImageInspected inspected;
    auto image = inspected.add(true);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    ASSERT_TRUE(inspector.image()->image());
    EXPECT_TRUE(inspector.image()->isEnabled());

    // The folder and its file must last to the end of the test, since the second well chooses the
    // same path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("green.png"));
    QImage green(3, 3, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(path));
    inspector.image()->choosePicture(path);
    ASSERT_TRUE(image->image());
    EXPECT_EQ(image->image()->pixelColor(0, 0), QColor(Qt::green));
    ImageInspected::endStep();
    EXPECT_EQ(inspected.undo().undoActionName(), QStringLiteral("change background image"));
    // Back to red, which also lets the next check tell an unwanted green picture from the item's
    // own.
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_EQ(image->image()->pixelColor(0, 0), QColor(Qt::red));

    // Another well's choice does not reach this report.
    ImageViewWithFinder otherWell;
    otherWell.choosePicture(path);
    EXPECT_EQ(image->image()->pixelColor(0, 0), QColor(Qt::red));
}

TEST(ReportInspectorImage, FlipMirrorsEveryPictureInOneStepAndSkipsItemsWithout)
{
    ImageInspected inspected;
    auto a = inspected.add(true);
    auto b = inspected.add(true);
    auto empty = inspected.add(false);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_FALSE(inspector.image()->isEnabled()) << "no well for several items";
    EXPECT_FALSE(inspector.image()->image());
    inspector.imageFlip()->segment(0)->click();
    ImageInspected::endStep();
    EXPECT_EQ(a->image()->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(b->image()->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(empty->image());
    EXPECT_EQ(inspected.undo().undoActionName(), QStringLiteral("flip image"));
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_EQ(a->image()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(b->image()->pixelColor(0, 0), QColor(Qt::red));
    // A single undo emptied the stack, so both flips were in the same step.
    EXPECT_FALSE(inspected.undo().canUndo());

    // Nothing to flip: no step at all.
    a->setSelected(false);
    b->setSelected(false);
    // Only the item without a picture is still selected.
    inspector.refresh();
    const qint64 before = inspected.report().changeCounter();
    // Called directly instead of through a segment; neither the change counter nor the undo stack
    // may move.
    inspector.flip(1);
    EXPECT_EQ(inspected.report().changeCounter(), before);
    EXPECT_FALSE(inspected.undo().canUndo());
}

TEST(ReportInspectorImage, TheBackgroundSwitchStaysEnabledAndSetsTheResult)
{
    ImageInspected inspected;
    auto image = inspected.add(true);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    // click() does nothing on a disabled button, so the check below would then fail for the wrong
    // reason.
    ASSERT_TRUE(inspector.overwriteBackground()->isEnabled());
    // Read first, so the test holds for either starting value.
    const bool was = image->backgroundColorResult();
    inspector.overwriteBackground()->click();
    EXPECT_NE(image->backgroundColorResult(), was);
}

} // namespace
