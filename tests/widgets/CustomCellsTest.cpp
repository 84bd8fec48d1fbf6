/*
 * Paints delegates and a badge into small white images to read single pixels back, checks size
 * hints, and drives two scroll areas through a sync object. The delegate checks go through
 * painted(), which draws the model's top-left cell, so a test first sets data there and then
 * paints. The tests share no state.
 */
#include "widgets/CustomCells.h"
#include "widgets/ScrollViewSync.h"
#include "widgets/VerticalTableHeaderView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

QImage painted(QStyledItemDelegate& delegate, QStandardItemModel& model, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

} // namespace

TEST(CustomCells, thePaddedCellGrowsByItsPaddingAndTheSwatchKeepsItsEdge)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Pass"));
    PaddedTextDelegate padded;
    QStyleOptionViewItem option;
    const QSize base = QStyledItemDelegate().sizeHint(option, model.index(0, 0));
    EXPECT_EQ(padded.sizeHint(option, model.index(0, 0)), base + QSize(10, 10));
    padded.padding = 0;
    EXPECT_EQ(padded.sizeHint(option, model.index(0, 0)), base);

    // A colour fills all but 2 points at the edges; anything else draws nothing.
    ColorSwatchDelegate swatch;
    model.setData(model.index(0, 0), QColor(Qt::red));
    QImage image = painted(swatch, model, QSize(20, 10));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // A QVariant holding the text "red" can be converted to a QColor, so this case requires the
    // swatch to look for a real colour value, not for one that merely converts.
    model.setData(model.index(0, 0), QStringLiteral("red"));
    image = painted(swatch, model, QSize(20, 10));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::white));
}

TEST(CustomCells, theBadgeIsItsColourAtSixtyPercentAndTheVerticalHeaderFollowsItsCellHeight)
{
    LabelBadge badge;
    badge.badgeBackgroundColor = QColor(0, 0, 255, 0); // its alpha is replaced
    badge.resize(60, 30);
    QImage image(badge.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor middle = image.pixelColor(30, 15);
    // Blue at 0.6 over the white image leaves 0.4 of the white's red, 255 × 0.4 = 102, while blue
    // stays at 255. Rendering with DrawChildren alone keeps the widget's own background out of
    // this mix.
    EXPECT_NEAR(middle.red(), 102, 2);
    EXPECT_NEAR(middle.blue(), 255, 2);

    VerticalTableHeaderView header;
    header.setCellHeight(64);
    EXPECT_EQ(header.sizeHint().height(), 74);
    EXPECT_GT(header.titleLength(QStringLiteral("Event total count")), header.titleLength(QStringLiteral("Pass")));
}

TEST(CustomCells, syncedScrollAreasFollowEachOtherAndSkipAPartnerThatIsGone)
{
    const auto area = [] {
        auto* scroll = new QScrollArea;
        auto* content = new QWidget;
        // 2000 high content in a 200 high area leaves room to scroll to 300, 120 and 500 without
        // the scroll bar clamping the value.
        content->resize(100, 2000);
        scroll->setWidget(content);
        scroll->resize(100, 200);
        scroll->show();
        return scroll;
    };
    QScrollArea* first = area();
    QScrollArea* second = area();
    ScrollViewSync sync;
    sync.connectAreas(first, second, Qt::Vertical);
    first->verticalScrollBar()->setValue(300);
    EXPECT_EQ(second->verticalScrollBar()->value(), 300);
    second->verticalScrollBar()->setValue(120);
    EXPECT_EQ(first->verticalScrollBar()->value(), 120);
    // The sync object outlives this area, so the next scroll runs with one partner destroyed and
    // must still keep its own value.
    delete second;
    first->verticalScrollBar()->setValue(500);
    EXPECT_EQ(first->verticalScrollBar()->value(), 500);
    delete first;
}
