/*
 * Follows two arrows from mouse drags in a sub-video window into the JSON files of a project
 * package and back into a second window. The first document imports a video, plays a tagged
 * highlight and takes the drags; closing the window saves the project. The reopened highlight is
 * checked first as plain data and then on the drawing tool, where its layers have to exist. The
 * package on disk is what links the two halves, so closing, waiting for the file and reopening
 * must keep that order.
 */
#include "app/ui/SubVideoWindowController.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "platform/Layer.h"
#include "platform/ShapeLayer.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/common/DrawingGestures.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// Joins the text of the JSON files found at any depth of the package. A file that can't be opened
// is skipped and no files give an empty text, so it can be polled while the project is still being
// written. The order of the files is not fixed, which suits a search for a key but not a parse.
QString timelineText(const QString& package)
{
    QString text;
    QDirIterator files(package, { QStringLiteral("*.json") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

TEST(DrawingOverlayEndToEnd, ArrowsDrawnInASubVideoWindowAreKeptInTheTimelineFile)
{
    SKIP_WITHOUT_FFMPEG();
    const QString source = MediaFixtures::indexedMp4(16, QSize(320, 180));
    ASSERT_FALSE(source.isEmpty());
    QTemporaryDir folder;
    Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
    // Without autoplay the play head stays where drawAt puts it, so the arrows' start times can be
    // checked.
    Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    Preferences::set(QString::fromLatin1(P::DrawingTool::DrawingToolCleanOnPlay), false);
    // Flat arrows: the body under the chord's middle.
    Preferences::set(QString::fromLatin1(P::DrawingTool::Line::DrawingToolLineLine3DV2), false);
    const QString package = folder.filePath(QStringLiteral("Match.Qorlproject"));
    {
        // The block ends the first document's scope before the package is opened again, so the
        // second half works from what was stored.
        auto document = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*document, package).has_value());
        document->makeWindowControllers();
        document->showWindows();
        const QString video = folder.filePath(QStringLiteral("wide.mp4"));
        ASSERT_TRUE(QFile::copy(source, video));
        // Empty until the callback runs, which keeps an import still under way apart from one that
        // failed. The call's own return value reports a failure to start.
        std::optional<bool> imported;
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported.has_value(); }));
        ASSERT_TRUE(*imported);
        auto goal = document->timeline()->addRow(QStringLiteral("Goal"), QColor(220, 60, 60), false);
        auto tagged = goal->addHighlight(std::make_shared<Highlight>(goal, 2, 10));
        // playSelectedHighlights opens a window for what is selected, so the flag has to be set
        // before the call.
        tagged->selected = true;

        document->playSelectedHighlights(false);
        ASSERT_EQ(document->subVideos().size(), 1u);
        const auto subVideo = document->subVideos().front();
        auto* windowController = dynamic_cast<SubVideoWindowController*>(subVideo->windowController());
        ASSERT_TRUE(windowController);
        windowController->window()->resize(960, 640);
        SubVideoView* view = windowController->subVideoView();
        DrawingView* overlay = view->drawingView();
        DrawingToolMainToolbar* toolbar = windowController->subVideoViewController()->drawingToolMainToolbar();
        ASSERT_TRUE(overlay && toolbar);
        // The window fills after it is opened, and drawAt uses currentHighlight() without a check,
        // so both conditions must hold first.
        ASSERT_TRUE(waitUntil([&] { return overlay->isVisible() && view->currentHighlight(); }));
        ASSERT_TRUE(toolbar->isVisible());
        auto tool = overlay->drawingTool();

        // Seconds count from the highlight's start and the points are fractions of the picture.
        // The wait matters because an arrow starts at the tool's current time, and a drag made too
        // early would give it the wrong one. The line button is pressed only when another type is
        // selected, so the second arrow reuses the first one's choice.
        const auto drawAt = [&](double seconds, const QPointF& from, const QPointF& to) {
            view->setPosition(view->currentHighlight()->start() + seconds);
            ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - seconds) < 0.05; }));
            if (toolbar->selectedType() != DrawingObjectType::line)
                QTest::mouseClick(toolbar->buttonForType(DrawingObjectType::line), Qt::LeftButton);
            dragOn(overlay, overlayPoint(*overlay, from), overlayPoint(*overlay, to));
        };
        drawAt(1, { 0.2, 0.3 }, { 0.45, 0.6 });
        drawAt(4, { 0.6, 0.2 }, { 0.85, 0.5 });
        // Taken from the timeline's own highlight, which shows that drawing in the sub-video
        // window reaches the project's data.
        auto drawing = tagged->animatedDrawingInCurrentAngle();
        ASSERT_TRUE(drawing);
        ASSERT_EQ(drawing->objects.size(), 2u);
        EXPECT_NEAR(drawing->objects[0]->start, 1, 0.05);
        EXPECT_NEAR(drawing->objects[1]->start, 4, 0.05);
        EXPECT_TRUE(document->isDocumentEdited());

        // At 4 s the first arrow moves: it gains a keyframe there.
        QTest::mouseClick(toolbar->buttonForType(DrawingObjectType::none), Qt::LeftButton);
        // The middle of the first arrow: (0.2 + 0.45) / 2 = 0.325 and (0.3 + 0.6) / 2 = 0.45. With
        // no drawing tool chosen, a drag from there moves the arrow instead of drawing a third.
        const QPoint middle = overlayPoint(*overlay, { 0.325, 0.45 });
        dragOn(overlay, middle, middle + QPoint(0, 60));
        // The play head is still at 4 s from the second arrow while this one began at 1 s, so the
        // move adds a keyframe and leaves the first as drawn.
        EXPECT_EQ(drawing->objects[0]->objects.size(), 2u);
        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty())
            windowController->window()->grab().save(QDir(screenshots).filePath(QStringLiteral("drawing-overlay.png")));

        // Closing the window saves the project.
        windowController->close();
        ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty() && !document->isDocumentEdited(); }));
        document->close();
    }
    // Polls the disk itself, because the document's state alone doesn't show that the drawing is
    // in a file.
    ASSERT_TRUE(waitUntil([&] { return timelineText(package).contains(QStringLiteral("animatedDrawingInAngle")); }));

    const QString stored = timelineText(package);
    EXPECT_TRUE(stored.contains(QStringLiteral("animatedDrawingInAngle")));
    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    ASSERT_TRUE(reopened.timelineLoaded);
    auto goal = reopened.document->timeline()->storedRows().front();
    ASSERT_EQ(goal->highlights().size(), 1u);
    auto drawing = goal->highlights().front()->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->objects.size(), 2u);
    EXPECT_EQ(drawing->objects[0]->objects.size(), 2u);
    EXPECT_EQ(drawing->objects[1]->objects.size(), 1u);
    // Keyframes are in time order, so the last is the moved one and the first the arrow as drawn.
    const auto moved = std::dynamic_pointer_cast<DrawingObjectLine>(drawing->objects[0]->objects.back());
    const auto drawn = std::dynamic_pointer_cast<DrawingObjectLine>(drawing->objects[0]->objects.front());
    ASSERT_TRUE(moved && drawn);
    // The drag went 60 pixels down the widget, which lowers y in the drawing, where y points
    // upwards.
    EXPECT_LT(moved->startPoint.y(), drawn->startPoint.y());

    // Read from the file, the keyframes hold no layers; in the window again both arrows are on its tool with their
    // layer trees set up.
    EXPECT_FALSE(drawn->didSetupLayers);
    reopened.document->makeWindowControllers();
    reopened.document->showWindows();
    // Selected again here, so the test doesn't depend on whether a selection is stored.
    goal->highlights().front()->selected = true;
    reopened.document->playSelectedHighlights(false);
    ASSERT_EQ(reopened.document->subVideos().size(), 1u);
    auto* windowController
        = dynamic_cast<SubVideoWindowController*>(reopened.document->subVideos().front()->windowController());
    ASSERT_TRUE(windowController);
    SubVideoView* view = windowController->subVideoView();
    DrawingView* overlay = view->drawingView();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(waitUntil([&] { return overlay->isVisible() && view->currentHighlight(); }));
    auto tool = overlay->drawingTool();
    view->setPosition(view->currentHighlight()->start() + 5);
    // At 5 s both arrows are showing, one begun at 1 s and the other at 4 s. Two objects are
    // expected although there are three keyframes, as an arrow appears once however many it has.
    ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - 5) < 0.05 && tool->objects().size() == 2u; }));
    for (const auto& shown : tool->objects()) {
        const auto line = std::dynamic_pointer_cast<DrawingObjectLine>(shown);
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->didSetupLayers);
        EXPECT_FALSE(line->lineLayerDirect()->path.isEmpty());
        // Having layers is not enough to be seen: they must also hang under one of the tool's two
        // parent layers.
        const Layer* placed = line->layers().front()->superlayer();
        EXPECT_TRUE(placed == tool->layerAbove().get() || placed == tool->layerUnder().get());
    }
    windowController->close();
    ASSERT_TRUE(waitUntil([&] { return reopened.document->subVideos().empty(); }));
    reopened.document->close();
    spinEventLoop(50);
}
