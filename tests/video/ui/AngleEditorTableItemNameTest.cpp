/*
 * Builds the name cell of the angle table twice: once untouched to read its defaults, once with
 * its fields set and shown through fill(), then clicks the check box to see the new state reach
 * the callback.
 */
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "video/ui/AngleEditorTableItemName.h"
#include "widgets/CustomCells.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <optional>

TEST(AngleEditorTableItemName, showsItsFillingAndReportsTheCheckBox)
{
    AngleEditorTableItemName fresh;
    EXPECT_EQ(fresh.label()->text(), QString());
    EXPECT_EQ(fresh.counter()->text(), QStringLiteral("0"));
    EXPECT_EQ(fresh.indexLabel()->text(), QStringLiteral("1."));
    // The badge stands out from the row colour of the skin.
    const QColor row = Appearance::shared().color(QStringLiteral("rowColor"));
    EXPECT_EQ(fresh.counter()->badgeBackgroundColor, brightness(row) < 0.5 ? QColor(Qt::white) : QColor(Qt::black));

    // Without a function the check box changes nothing else.
    fresh.angleVisible()->setChecked(true);

    AngleEditorTableItemName cell;
    cell.index = 3;
    cell.name = QStringLiteral("Tribune");
    cell.count = 2;
    cell.fill(true);
    EXPECT_EQ(cell.indexLabel()->text(), QStringLiteral("3."));
    EXPECT_EQ(cell.label()->text(), QStringLiteral("Tribune"));
    EXPECT_EQ(cell.counter()->text(), QStringLiteral("2"));
    EXPECT_TRUE(cell.angleVisible()->isChecked());
    // Starts empty so that a callback that never ran differs from one reporting false. The
    // function is assigned after fill(true), so only the click, which unchecks the box, can set
    // it.
    std::optional<bool> reported;
    cell.visibilityChanged = [&](bool visible) { reported = visible; };
    cell.angleVisible()->click();
    EXPECT_EQ(reported, false);
}
