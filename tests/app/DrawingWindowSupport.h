#pragma once

#include "app/ui/SubVideoWindowController.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "widgets/RangeSlider.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

// The clip's start a second earlier in its resize window, kept as the window goes. Fails the test on the way.
inline void trimStartASecondEarlier(ProjectDocument& document, const std::shared_ptr<HighlightProtocol>& clip)
{
    auto resizing = SubVideo::create(document, { clip }, true);
    ASSERT_NE(resizing, nullptr);
    auto* controller = dynamic_cast<SubVideoWindowController*>(resizing->windowController());
    ASSERT_TRUE(controller);
    RangeSlider& range = *controller->videoControls()->rangeSlider();
    ASSERT_TRUE(waitUntil([&] { return controller->videoControls()->resizingMode() && range.width() > 20; }, 20000));
    const QPointF knob(range.fractionOf(1) * range.width(), range.height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, knob, range.mapToGlobal(knob), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&range, &move);
    controller->close();
    ASSERT_TRUE(waitUntil([&] { return document.subVideos().empty(); }, 20000));
}

// A saved project with one angle of the indexed video and a highlight from 2 s to 10 s of the row "Press", played in
// its sub-video window (960 × 640) and stopped 1 s in, where the overlay draws. `open` fails the test on the way.
struct DrawingWindow {
    std::shared_ptr<ProjectDocument> document;
    std::shared_ptr<Highlight> tagged;
    SubVideoWindowController* windowController = nullptr;
    SubVideoView* view = nullptr;
    DrawingView* overlay = nullptr;
    DrawingToolMainToolbar* toolbar = nullptr;

    // `video`: another 16-second video in place of the indexed one.
    void open(const QTemporaryDir& folder, const QString& package, const QString& video = QString())
    {
        using P = PreferenceIdentifier;
        const QString source = video.isEmpty() ? MediaFixtures::indexedMp4(16, QSize(320, 180)) : video;
        ASSERT_FALSE(source.isEmpty());
        Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::set(QString::fromLatin1(P::DrawingTool::DrawingToolCleanOnPlay), false);
        // The whole width of the window for the picture: the drawings' sizes below are measured in it.
        Preferences::set(QString::fromLatin1(P::Playback::Sub::showNavigatorSubVideo), false);
        document = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*document, package).has_value());
        document->makeWindowControllers();
        document->showWindows();
        const QString copied = folder.filePath(QStringLiteral("wide.mp4"));
        ASSERT_TRUE(QFile::copy(source, copied));
        std::optional<bool> imported;
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, copied, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported.has_value(); }, 20000));
        ASSERT_TRUE(*imported);
        auto row = document->timeline()->addRow(QStringLiteral("Press"), QColor(45, 123, 232), false);
        tagged = row->addHighlight(std::make_shared<Highlight>(row, 2, 10));
        tagged->selected = true;
        play();
    }

    // The selected highlight in a new sub-video window, as `open` leaves it.
    void play()
    {
        document->playSelectedHighlights(false);
        ASSERT_EQ(document->subVideos().size(), 1u);
        windowController = dynamic_cast<SubVideoWindowController*>(document->subVideos().front()->windowController());
        ASSERT_TRUE(windowController);
        windowController->window()->resize(960, 640);
        view = windowController->subVideoView();
        overlay = view->drawingView();
        toolbar = windowController->subVideoViewController()->drawingToolMainToolbar();
        ASSERT_TRUE(overlay && toolbar);
        ASSERT_TRUE(waitUntil([&] { return overlay->isVisible() && view->currentHighlight(); }, 20000));
        const auto tool = overlay->drawingTool();
        view->setPosition(view->currentHighlight()->start() + 1);
        ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - 1) < 0.05; }, 10000));
    }

    // The toolbar's tool, chosen by its button.
    void useTool(DrawingObjectType kind)
    {
        if (toolbar->selectedType() != kind)
            QTest::mouseClick(toolbar->buttonForType(kind), Qt::LeftButton);
        ASSERT_EQ(toolbar->selectedType(), kind);
    }

    // The overlay's point of a place on the canvas (fractions, y up).
    QPoint at(double x, double y) const
    {
        const QRectF canvas = overlay->videoRect();
        return QPoint(
            qRound(canvas.x() + x * canvas.width()), qRound(overlay->height() - (canvas.y() + y * canvas.height())));
    }

    // A lens drawn with a click of the zoom tool at a place on the canvas, then the tool put down and nothing
    // selected; null when none shows.
    std::shared_ptr<DrawingObjectZoom> clickLens(double x, double y)
    {
        useTool(DrawingObjectType::zoom);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, at(x, y));
        useTool(DrawingObjectType::none);
        const auto tool = overlay->drawingTool();
        tool->deselectAll();
        for (const auto& object : tool->objects())
            if (auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(object))
                return zoom;
        return nullptr;
    }

    // A press at `from`, a move in four steps and a release at `to` on the overlay.
    void drag(const QPoint& from, const QPoint& to) const
    {
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(overlay, from + (to - from) * step / 4);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
    }

    // Closes the window, waits for its drawings to be saved, and closes the project.
    void closeSaved()
    {
        windowController->close();
        ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty() && !document->isDocumentEdited(); }, 20000));
        document->close();
    }
};
