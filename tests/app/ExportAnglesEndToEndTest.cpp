#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleEditorWindowController.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "export/ExportRow.h"
#include "export/QorlExportRow.h"
#include "export/ui/ExportPanels.h"
#include "export/ui/ExportWindowController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "services/ui/CallbackPopUpButton.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/common/ExportPanelShown.h"
#include "tests/media/FlashAndBeep.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/AngleEditorSession.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/ui/AngleEditorVideoRow.h"
#include "video/ui/AngleEditorView.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace flashandbeep;

// The red of the drawn line in the middle of a decoded picture `at` seconds into the file.
bool showsRedLine(const QString& file, double at)
{
    QByteArray pixels;
    run(QStringLiteral("ffmpeg"),
        { "-v", "error", "-ss", QString::number(at), "-i", file, "-frames:v", "1", "-vf", "scale=64:48", "-pix_fmt",
            "rgb24", "-f", "rawvideo", "-" },
        &pixels);
    if (pixels.size() < 64 * 48 * 3)
        return false;
    for (int y = 18; y < 30; ++y) {
        const auto* pixel = reinterpret_cast<const std::uint8_t*>(pixels.constData()) + (y * 64 + 32) * 3;
        if (pixel[0] > pixel[1] + 60 && pixel[0] > pixel[2] + 60)
            return true;
    }
    return false;
}

struct ExportAnglesEndToEnd : SavedProjectWindow {
    void TearDown() override
    {
        if (ExportWindowController* queue = ExportWindowController::shared())
            queue->removeFinished();
        SavedProjectWindow::TearDown();
    }

    bool addAngle(const QString& name, const QString& source)
    {
        const QString video = folder.filePath(name);
        if (source.isEmpty() || !QFile::copy(source, video))
            return false;
        std::optional<bool> imported;
        if (AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
                [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }))
            return false;
        return waitUntil([&] { return imported.has_value(); }, 60000) && *imported;
    }

    // File ▸ Export video… with the selected highlights, answered with `quality` into `file`; the row it queued.
    std::shared_ptr<ExportRow> exportVideo(const QString& quality, const QString& file, QString* openedIn = nullptr)
    {
        const auto before = ExportWindowController::shared() ? ExportWindowController::shared()->rows().size() : 0;
        window()->findChild<QAction*>(QStringLiteral("exportVideo"))->trigger();
        QFileDialog* panel = nullptr;
        if (!waitUntil([&] { return (panel = shownExportPanel()) != nullptr; }))
            return nullptr;
        if (openedIn)
            *openedIn = panel->directory().absolutePath();
        auto* popUp = panel->findChild<CallbackPopUpButton*>(QStringLiteral("exportQuality"));
        const int index = popUp->findText(quality);
        EXPECT_GE(index, 0) << quality.toStdString();
        popUp->setCurrentIndex(index);
        if (popUp->callback)
            popUp->callback(*popUp);
        if (auto* drawings = panel->findChild<QCheckBox*>(QStringLiteral("exportWithDrawings")))
            drawings->setChecked(true);
        if (auto* audio = panel->findChild<QCheckBox*>(QStringLiteral("exportWithAudio")))
            audio->setChecked(true);
        panel->selectFile(file);
        QMetaObject::invokeMethod(panel, "accept");
        if (!waitUntil([&] {
                return ExportWindowController::shared() && ExportWindowController::shared()->rows().size() > before;
            }))
            return nullptr;
        return ExportWindowController::shared()->rows().back();
    }

    VideoViewController* videoPane() const
    {
        return qobject_cast<VideoViewController*>(controller()->contentViewController()->videoPane()->content());
    }
};

// The road of a coach exporting highlights and then adding a camera: a pass-through copy whose sound keeps to its
// picture, two exports queued with different qualities that each keep their own, the queue window back from the
// Window menu with its running row in sight, and the highlight drawn on before the second angle still played and
// exported (with its drawing) after the angle editor changed the angles. Then the editor's keys and the project
// window's control bar and layout dots.
TEST_F(ExportAnglesEndToEnd, exportsKeepTheirSettingsAndADrawnHighlightSurvivesASecondAngle)
{
    ASSERT_FALSE(flashAndBeepVideo().isEmpty());
    ASSERT_TRUE(addAngle(QStringLiteral("wide.mp4"), flashAndBeepVideo()));
    auto row = document->timeline()->addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    // From 3.0 s, a second after the key frame at 2.0 s, past the flash and tone at 4.0 s.
    auto attack = row->addHighlight(std::make_shared<Highlight>(row, 3.0, 5.5));
    ASSERT_TRUE(attack);
    auto line = DrawingObjectLine::make(Qt::red, 1.0, 0.03, false, false, DrawingObjectLineArrowType::none,
        QPointF(0.1, 0.5), QPointF(0.9, 0.5), std::nullopt, DrawingObjectLineType::solid, std::nullopt);
    line->start = 0;
    line->end = 2.5;
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->objects = { std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { line }) };
    attack->setAnimatedDrawingInCurrentAngle(drawing);
    ASSERT_TRUE(attack->pinnedAngleLayout());
    attack->selected = true;
    document->refreshTimelineNow(true);

    // Pass-through: picture and sound both start at the key frame, so each tone sounds with its flash.
    const QString copy = folder.filePath(QStringLiteral("copy.mov"));
    auto copyRow = exportVideo(QStringLiteral("No compression (Pass through)"), copy);
    ASSERT_TRUE(copyRow);
    ASSERT_TRUE(waitUntil([&] { return copyRow->done || copyRow->error; }, 120000));
    ASSERT_TRUE(copyRow->done) << copyRow->status().toStdString();
    const auto flashes = flashTimes(copy);
    const auto beeps = beepTimes(copy);
    ASSERT_EQ(flashes.size(), 2u) << "the flashes at 2 s (the key frame) and 4 s";
    ASSERT_EQ(beeps.size(), flashes.size());
    for (size_t i = 0; i < flashes.size(); ++i)
        EXPECT_NEAR(beeps[i], flashes[i], frameSeconds) << "tone " << i;
    EXPECT_NEAR(probe(copy, "v:0", "stream=duration").toDouble(), 3.5, 2 * frameSeconds);

    // Two exports queued one after the other with different qualities; the second panel opens where the first went.
    // The queue window, minimised, comes back from Window ▸ "Show video export progress".
    // A day's finished exports above them in the queue: the new one is still in sight.
    for (int i = 0; i < 30; ++i) {
        auto finished = std::make_shared<ExportRow>();
        finished->done = true;
        finished->setStatus(QStringLiteral("Done"));
        finished->setProgress(1);
        ExportWindowController::showAndAddRow(finished);
    }
    // The first export paused at once keeps its turn, so the next two wait behind it as behind a long export.
    const QString first = folder.filePath(QStringLiteral("first.mov"));
    auto firstRow = exportVideo(QStringLiteral("Medium"), first);
    ASSERT_TRUE(firstRow);
    ExportWindowController* queue = ExportWindowController::shared();
    queue->click(int(queue->rows().size()) - 1, int(ExportRowTableModel::columnIdentifiers().indexOf("button")));
    ASSERT_TRUE(firstRow->isPaused);
    EXPECT_TRUE(waitUntil([&] { return firstRow->status() == QStringLiteral("Paused"); }));
    const QString hd = folder.filePath(QStringLiteral("hd.mov"));
    const QString low = folder.filePath(QStringLiteral("low.mov"));
    auto hdRow = exportVideo(QStringLiteral("HD 720"), hd);
    ASSERT_TRUE(hdRow);
    spinEventLoop(50);
    QTableView* list = queue->tableView();
    const int listed = int(queue->rows().size()) - 1;
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->model()->index(listed, 1))))
        << "the queued row below 30 finished ones is in sight";
    queue->showMinimized();
    QString opened;
    auto lowRow = exportVideo(QStringLiteral("Low"), low, &opened);
    ASSERT_TRUE(lowRow);
    EXPECT_EQ(QDir(opened), QDir(folder.path()));
    EXPECT_EQ(hdRow->kindTitle(), QStringLiteral("Export · HD 720"));
    EXPECT_EQ(lowRow->kindTitle(), QStringLiteral("Export · Low"));
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(queue->grab().save(QDir(shots).filePath(QStringLiteral("export-queue.png"))));
    }
    queue->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return queue->isMinimized(); }));
    // What Window ▸ "Show video export progress" runs (the menu needs the application's delegate, absent here).
    ASSERT_TRUE(window()->findChild<QAction*>(QStringLiteral("showProgressWindow")));
    ExportWindowController::showAndAddRow(nullptr);
    EXPECT_TRUE(waitUntil([&] { return queue->isVisible() && !queue->isMinimized(); }));
    const auto firstIndex = std::find(queue->rows().begin(), queue->rows().end(), firstRow) - queue->rows().begin();
    queue->click(int(firstIndex), int(ExportRowTableModel::columnIdentifiers().indexOf("button")));
    ASSERT_FALSE(firstRow->isPaused);
    ASSERT_TRUE(waitUntil([&] { return (hdRow->done || hdRow->error) && (lowRow->done || lowRow->error); }, 180000));
    EXPECT_TRUE(firstRow->done) << firstRow->status().toStdString();
    ASSERT_TRUE(hdRow->done && lowRow->done) << hdRow->status().toStdString() << lowRow->status().toStdString();
    EXPECT_EQ(videoSize(hd), QSize(320, 240)) << "HD 720 keeps a smaller source's size";
    EXPECT_EQ(videoSize(low), QSize(170, 128));
    EXPECT_NEAR(probe(hd, "v:0", "stream=duration").toDouble(), 2.5, 2 * frameSeconds);
    EXPECT_TRUE(showsRedLine(hd, 1.5));

    // A second angle, and the angle editor writing the angles back: the drawn highlight plays and exports as before.
    ASSERT_TRUE(addAngle(QStringLiteral("close.mp4"), flashAndBeepVideo()));
    QPointer<AngleEditorWindowController> editor = AngleEditorWindowController::show(document.get(), window());
    ASSERT_TRUE(editor);
    AngleEditorView* view = editor->contentViewController();
    ASSERT_TRUE(waitUntil([&] { return view->rows().size() == 2; }));
    // The editor's keys: the second angle's video, clicked, is nudged by a hundredth, then moved back.
    AngleEditorVideoRow* second = view->rows()[1];
    auto video = second->angle()->videos()[0];
    editor->window()->activateWindow();
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(int(second->xForTime(video->start + 1)), second->height() / 2));
    ASSERT_TRUE(video->selected);
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    QTest::keyClick(keys, Qt::Key_Right);
    EXPECT_NEAR(video->start, 0.01, 1e-9);
    QTest::keyClick(keys, Qt::Key_Left);
    EXPECT_NEAR(video->start, 0, 1e-9);
    view->session().renameAngle(0, QStringLiteral("Tribune"));
    editor->window()->close();
    ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(document->projectAngles().angles()->items.at(0)->title, QStringLiteral("Tribune"));

    const auto layout = attack->angleLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(document->angleLayouts()->layout(layout->uuid), layout) << "one of the project's layouts";
    ASSERT_TRUE(attack->animatedDrawingInCurrentAngle()) << "the drawing is kept";
    alerts.clear();
    document->playSelectedHighlights(false);
    ASSERT_FALSE(document->subVideos().empty());
    spinEventLoop(500);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    const QString after = folder.filePath(QStringLiteral("after.mov"));
    auto afterRow = exportVideo(QStringLiteral("HD 720"), after);
    ASSERT_TRUE(afterRow);
    ASSERT_TRUE(waitUntil([&] { return afterRow->done || afterRow->error; }, 120000));
    ASSERT_TRUE(afterRow->done) << afterRow->status().toStdString();
    EXPECT_EQ(videoSize(after), QSize(320, 240)) << "the one angle it was drawn on";
    EXPECT_TRUE(showsRedLine(after, 1.5));

    // The project window again: its control bar shows over the picture, and a layout dot switches the layout.
    VideoViewController* pane = videoPane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitUntil([&] { return pane->angleDots().size() >= 2; }));
    auto* controls = pane->findChild<QWidget*>(QStringLiteral("videoControls"));
    ASSERT_TRUE(controls);
    const QString showControls = QString::fromLatin1(PreferenceIdentifier::General::showVideoControls);
    Preferences::set(showControls, QStringLiteral("Auto"));
    spinEventLoop(50);
    controls->hide();
    QWidget* picture = pane->angleDots().front()->parentWidget()->parentWidget();
    QTest::mouseMove(picture, picture->rect().center());
    QMouseEvent hover(QEvent::MouseMove, QPointF(picture->rect().center()), QPointF(picture->mapToGlobal(picture->rect().center())),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &hover);
    EXPECT_TRUE(waitUntil([&] { return controls->isVisible(); }));
    const auto current = document->currentAngleLayout();
    MultiAngleButton* other = nullptr;
    for (MultiAngleButton* dot : pane->angleDots())
        if (document->angleLayouts()->items.at(size_t(dot->tag)) != current)
            other = dot;
    ASSERT_TRUE(other);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return document->currentAngleLayout() != current; }));
    Preferences::remove(showControls);
}

} // namespace
