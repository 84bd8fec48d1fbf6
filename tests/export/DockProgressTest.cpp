#include "export/DockProgress.h"
#include "export/ExportSerialGroups.h"
#include "services/SerialGroup.h"
#include "tests/common/TestSupport.h"

#include <QGuiApplication>
#include <QIcon>

#include <gtest/gtest.h>

namespace {

QImage plainTestIcon()
{
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 110, 80));
    return icon;
}

// Bars are laid out from the bottom edge: the export track at y 20 covers rows 98 ... 107 of a 128 point icon.
int rowOfBar(double y) { return 128 - int(y) - 5; }

TEST(DockProgressImage, PlainIconWhenNoJobRunsOrAllAreDone)
{
    const QImage icon = plainTestIcon();
    for (auto [e, u, d] : { std::tuple { 0.0, 0.0, 0.0 }, { 1.0, 1.0, 1.0 }, { 1.5, 1.0, 1.0 }, { -1.0, 2.0, 1.0 } })
        EXPECT_EQ(DockProgress::image(e, u, d, icon), icon) << e << " " << u << " " << d;
}

TEST(DockProgressImage, RunningExportFillsItsBarAndDrawsTheOtherTracksEmpty)
{
    const QImage icon = plainTestIcon();
    const QImage picture = DockProgress::image(0.4, 0, 0, icon);
    ASSERT_EQ(picture.size(), icon.size());
    const int exportRow = rowOfBar(20);
    // Inside the track, 1 point in: 86 points wide, 40 % of it filled white from x 21.
    EXPECT_EQ(picture.pixelColor(30, exportRow), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(50, exportRow), QColor(Qt::white));
    const QColor emptyPart = picture.pixelColor(80, exportRow);
    // Black at 0.6 over the white rim at 0.8.
    EXPECT_NEAR(emptyPart.red(), 0.4 * (0.8 * 255 + 0.2 * 40), 3);
    for (double y : { 35.0, 50.0 }) {
        const QColor track = picture.pixelColor(30, rowOfBar(y));
        EXPECT_EQ(track, emptyPart) << "track at " << y;
    }
    // Away from the bars the icon shows unchanged.
    EXPECT_EQ(picture.pixelColor(64, 20), icon.pixelColor(64, 20));
    EXPECT_EQ(picture.pixelColor(10, exportRow), icon.pixelColor(10, exportRow));
    // A finished export beside idle transfers is still drawn: one full bar.
    EXPECT_EQ(DockProgress::image(1, 0, 0, icon).pixelColor(100, exportRow), QColor(Qt::white));
}

class IdleJob : public SerialGroupElement { };

TEST(DockProgressImage, BadgeCountsQueuedExportsAndShowsOnTheWindowIcon)
{
    SerialGroup& group = exportSerialGroup();
    ASSERT_EQ(group.count(), 0u);
    std::vector<std::shared_ptr<IdleJob>> jobs(3);
    for (auto& job : jobs) {
        job = std::make_shared<IdleJob>();
        group.add(job);
    }
    ASSERT_TRUE(waitUntil([&] { return group.count() == 3; }));
    DockProgress::update();
    EXPECT_EQ(DockProgress::badgeLabel(), QString("+3"));
    const int before = DockProgress::drawCount();
    ASSERT_TRUE(waitUntil([&] { return DockProgress::drawCount() > before; }));
    const QImage shown = DockProgress::shownImage();
    const QImage plain = DockProgress::applicationIcon();
    ASSERT_EQ(shown.size(), plain.size());
    // The red badge sits in the top right corner.
    const QColor corner = shown.pixelColor(shown.width() - 6, 8);
    EXPECT_GT(corner.red(), 180);
    EXPECT_LT(corner.green(), 90);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());

    for (auto& job : jobs)
        group.finish(job.get());
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0; }));
    DockProgress::update();
    EXPECT_EQ(DockProgress::badgeLabel(), std::nullopt);
    // One job alone gets no badge either.
    auto single = std::make_shared<IdleJob>();
    group.add(single);
    ASSERT_TRUE(waitUntil([&] { return group.count() == 1; }));
    DockProgress::update();
    EXPECT_EQ(DockProgress::badgeLabel(), std::nullopt);
    group.finish(single.get());
    ASSERT_TRUE(waitUntil([&] { return group.count() == 0; }));
}

} // namespace
