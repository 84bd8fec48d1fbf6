/*
 * Sends simulated mouse and key events to a real sub-video window and reads the outcome from the
 * highlight's drawing, the drawing tool and the undo manager. The first test draws one scene,
 * keeps it as dictionaries and rebuilds it from them before each table case, which then seeks,
 * selects, presses a key, answers the question and checks. Seeking comes before selecting, because
 * selections are made on the objects the tool holds while most checks read the drawing's
 * keyframes. The second test follows a still frame from the toolbar button through its length
 * dialog and saved picture to its removal.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ui/DrawingRemoveDialog.h"
#include "drawing/ui/DrawingView.h"
#include "platform/UndoManager.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/common/AlertAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using T = DrawingObjectType;
using Choice = DrawingRemoveDialog::Choice;

} // namespace

// Through the sub-video window's own key handling: Delete, Return, Escape and the arrows on a line and on two
// spotlights joined by a connector and each answer of the questions asked; none of them registers undo.
TEST(DrawingKeysEndToEnd, keysDeleteAndEndDrawingsAfterTheirQuestionsAndRegisterNoUndo)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    window.open(folder, folder.filePath(QStringLiteral("Keys.Qorlproject")));
    // A fatal assertion inside open() only leaves open(), so the test has to look for it and stop
    // before using the window's pointers.
    if (::testing::Test::HasFatalFailure())
        return;
    DrawingView* overlay = window.overlay;
    auto* controller = window.windowController->subVideoViewController();
    const auto tool = overlay->drawingTool();
    UndoManager* undo = window.document->undoManager();
    ASSERT_TRUE(undo);
    // Looked up anew on each call, because reset() below puts a new drawing in the highlight and a
    // kept pointer would go on showing the old one.
    const auto drawing = [&] { return tool->currentHighlight()->animatedDrawingInCurrentAngle(); };
    // Finds a kind by the type of an owner's first keyframe. An owner is one drawing over time and
    // its objects are its keyframes, so a line with two keyframes still counts once.
    const auto owners = [&](T kind) {
        std::vector<std::shared_ptr<AnimatedDrawingObject>> found;
        for (const auto& owner : drawing()->objects) {
            if (!owner->objects.empty() && owner->objects.front()->type() == kind)
                found.push_back(owner);
        }
        return found;
    };
    // Takes a time from the highlight's start and adds that start for the view: with a start of 2,
    // goTo(3) sets position 5. It returns once the tool has followed to within 0.02 s. The
    // assertion in it ends only this lambda, not the test.
    const auto goTo = [&](double t) {
        window.view->setPosition(window.view->currentHighlight()->start() + t);
        ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - t) < 0.02; }, 10000));
    };

    // At 1 s: a line and two spotlights joined by a connector.
    window.useTool(T::line);
    QTest::mousePress(overlay, Qt::LeftButton, {}, window.at(0.1, 0.2));
    QTest::mouseMove(overlay, window.at(0.2, 0.3));
    QTest::mouseMove(overlay, window.at(0.3, 0.4));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, window.at(0.3, 0.4));
    window.useTool(T::spotlight);
    for (const QPointF p : { QPointF(0.5, 0.3), QPointF(0.8, 0.5) })
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(p.x(), p.y()));
    window.useTool(T::spotlightConnector);
    // owners() returns its own list, so the connector drawn during the loop can't disturb the
    // iteration. The centre comes from the spotlight's own rect and uses the same fractions of the
    // picture as the clicks that placed it.
    for (const auto& owner : owners(T::spotlight)) {
        const QPointF centre = owner->objects.front()->rect().center();
        QTest::mouseMove(overlay, window.at(centre.x(), centre.y()));
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(centre.x(), centre.y()));
    }
    QTest::keyClick(controller, Qt::Key_Return); // the connection ends
    window.useTool(T::none);
    ASSERT_EQ(owners(T::line).size(), 1u);
    ASSERT_EQ(owners(T::spotlight).size(), 2u);
    ASSERT_EQ(owners(T::spotlightConnector).size(), 1u);
    // A copy by value, used twice: reset() rebuilds the scene from it, and the Cancel case
    // compares against it to show that nothing changed. It is taken only after the counts above
    // have proved the scene complete.
    const QVariantList fixture = *drawing()->dictionaries();
    // Read from the drawing instead of assuming 1, as the line starts at the play head's real time
    // and the first case has to stand exactly there.
    const double lineStart = owners(T::line).front()->start;

    // Works on a copy of the tool's list, since removing objects while walking the list itself
    // would invalidate the loop. The undo actions are cleared last, so whatever the reset
    // registered can't be mistaken for an action of the case that follows.
    const auto reset = [&] {
        const auto listed = tool->objects();
        for (const auto& object : listed)
            tool->remove(*object, false);
        tool->currentHighlight()->setAnimatedDrawingInCurrentAngle(AnimatedDrawing::fromDictionaries(fixture));
        tool->refreshBackground();
        undo->removeAllActions();
    };
    // Picks the index-th object of the kind in the tool's list; seen goes up only on a matching
    // type, so index 1 means the second spotlight whatever lies between. It clears no earlier
    // selection and relies on reset() or a seek for that.
    const auto select = [&](T kind, int index = 0) {
        int seen = 0;
        for (const auto& object : tool->objects()) {
            if (object->type() == kind && seen++ == index) {
                object->isSelected = true;
                tool->updateSelection(false);
                return;
            }
        }
        ADD_FAILURE() << "no drawing of kind " << static_cast<int>(kind);
    };
    // Runs after the key press has returned, so it waits for the dialog to show instead of
    // expecting it at once. The closing wait lasts until the dialog is no longer a child of the
    // window; otherwise the next case could find this one.
    const auto answerDialog = [&](Choice choice, bool all) {
        DrawingRemoveDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = overlay->window()->findChild<DrawingRemoveDialog*>();
            return dialog && dialog->isVisible();
        }));
        ASSERT_TRUE(dialog->applyToAll()) << "several drawings are shown: the box is offered";
        EXPECT_FALSE(dialog->applyToAll()->isChecked());
        if (all)
            dialog->applyToAll()->setChecked(true);
        dialog->button(choice)->click();
        ASSERT_TRUE(waitUntil([&] { return !overlay->window()->findChild<DrawingRemoveDialog*>(); }));
    };
    // A drawing ended at t has its last keyframe stop one keyframeGap before t, not at t itself.
    // Only the last keyframe is looked at.
    const auto endedAt = [](const AnimatedDrawingObject& owner, double t) {
        return std::abs(owner.objects.back()->end - (t - AnimatedDrawingObject::keyframeGap)) < 1e-6;
    };

    // One row of the table, run in the order time, prepare, key, answer, check. An empty prepare
    // or answer is skipped.
    struct Case {
        const char* name;
        double time;
        // The state before the key: selection, an animation made by nudging at 3 s.
        std::function<void()> prepare;
        Qt::Key key;
        // Answers the remove dialog. The Return cases leave it empty, because their alert is
        // answered by the AlertAnswerer from alertChoice, which prepare sets before the key.
        std::function<void()> answer;
        std::function<void()> check;
    };
    AlertAnswerer* alerts = nullptr;
    QString alertChoice;
    // Reads alertChoice by reference at the moment an alert is shown, so a case changes the answer
    // by assigning the text. A text that matches no button gives -1.
    AlertAnswerer answerer([&](const QString&, const QStringList& buttons) { return int(buttons.indexOf(alertChoice)); });
    alerts = &answerer;
    const Case cases[] = {
        { "Delete at the line's start: gone at once", lineStart, [&] { select(T::line); }, Qt::Key_Delete, {},
            [&] { EXPECT_TRUE(owners(T::line).empty()); } },
        { "Delete later, Remove", 3, [&] { select(T::line); }, Qt::Key_Delete,
            [&] { answerDialog(Choice::remove, false); }, [&] { EXPECT_TRUE(owners(T::line).empty()); } },
        { "Delete later, stop and hide", 3, [&] { select(T::line); }, Qt::Key_Delete,
            [&] { answerDialog(Choice::endAndHide, false); },
            [&] { EXPECT_TRUE(endedAt(*owners(T::line).front(), 3)); } },
        { "Delete later, Cancel", 3, [&] { select(T::line); }, Qt::Key_Delete,
            [&] { answerDialog(Choice::cancel, false); },
            [&] { EXPECT_EQ(*drawing()->dictionaries(), fixture); } },
        { "Delete on an animated line, stop and keep", 2,
            [&] {
                // The nudge at 3 s splits off a second keyframe. Going back to 2 s puts the play
                // head between the two, and the line is selected again there for the Delete.
                goTo(3);
                select(T::line);
                QTest::keyClick(controller, Qt::Key_Up);
                ASSERT_EQ(owners(T::line).front()->objects.size(), 2u);
                goTo(2);
                select(T::line);
            },
            Qt::Key_Delete, [&] { answerDialog(Choice::endAndKeep, false); },
            [&] {
                // Ending at 2 s drops the keyframe made at 3 s. Keeping the line means the
                // remaining keyframe runs on to 8; stop and hide would have cut it just before 2.
                const auto& keyframes = owners(T::line).front()->objects;
                ASSERT_EQ(keyframes.size(), 1u);
                EXPECT_DOUBLE_EQ(keyframes.front()->end, 8);
            } },
        { "Delete on a spotlight, Remove: its connector goes with it", 3, [&] { select(T::spotlight); },
            Qt::Key_Delete, [&] { answerDialog(Choice::remove, false); },
            [&] {
                EXPECT_EQ(owners(T::spotlight).size(), 1u);
                EXPECT_TRUE(owners(T::spotlightConnector).empty());
            } },
        { "Delete on all, stop and hide: every drawing ends", 3, [&] { select(T::line); }, Qt::Key_Delete,
            [&] { answerDialog(Choice::endAndHide, true); },
            [&] {
                for (const auto& owner : drawing()->objects) {
                    EXPECT_TRUE(endedAt(*owner, 3));
                }
            } },
        { "Return on a spotlight, end all linked", 3,
            [&] {
                select(T::spotlight);
                alertChoice = QStringLiteral("End all linked");
            },
            Qt::Key_Return, {},
            [&] {
                // The alert's answer takes effect after the key press returns, hence the wait.
                // Once the last spotlight has ended, the other linked drawings are checked without
                // waiting.
                ASSERT_TRUE(waitUntil([&] { return endedAt(*owners(T::spotlight).back(), 3); }));
                for (const auto& owner : drawing()->objects) {
                    // The line is left out because no connector joins it to the spotlights.
                    if (owner->objects.front()->type() != T::line) {
                        EXPECT_TRUE(endedAt(*owner, 3));
                    }
                }
                // Two spotlights and their connector make three; the line is not among them.
                EXPECT_EQ(overlay->objectsToEnd().size(), 3u);
            } },
        { "Return on a spotlight, end only selected", 3,
            [&] {
                select(T::spotlight, 0);
                alertChoice = QStringLiteral("End only selected");
            },
            Qt::Key_Return, {},
            [&] {
                // The connector ends even though only one spotlight was chosen.
                ASSERT_TRUE(waitUntil([&] { return endedAt(*owners(T::spotlightConnector).front(), 3); }));
                const auto spotlights = owners(T::spotlight);
                // Comparing the two results for inequality demands that exactly one spotlight
                // ended: both or neither would fail. It leaves open which one, because select()
                // counts in the tool's list and owners() in the drawing's.
                EXPECT_NE(endedAt(*spotlights.at(0), 3), endedAt(*spotlights.at(1), 3));
            } },
        { "Return on the line, end animation", 3,
            [&] {
                select(T::line);
                alertChoice = QStringLiteral("End animation");
            },
            Qt::Key_Return, {}, [&] { ASSERT_TRUE(waitUntil([&] { return endedAt(*owners(T::line).front(), 3); })); } },
    };
    for (const Case& test : cases) {
        // Adds the case's name to failure messages, which would otherwise point at lambdas shared
        // by several rows.
        SCOPED_TRACE(test.name);
        reset();
        goTo(test.time);
        if (test.prepare)
            test.prepare();
        spinEventLoop(5);
        QTest::keyClick(controller, test.key);
        if (test.answer)
            test.answer();
        test.check();
        spinEventLoop(5);
        EXPECT_FALSE(undo->canUndo()) << "drawing edits register no undo";
    }
    // The three Return cases each depend on an alert, so a lower count means one of them ended
    // without asking.
    EXPECT_GE(alerts->shown, 3);

    // Arrows move the selection and nothing without one; Escape leaves nothing selected.
    reset();
    goTo(lineStart);
    // Turns the stored fractions into canvas units so that a nudge can be compared with 1: on a
    // canvas 960 wide, 0.1 becomes 96. The cast is unchecked, so only lines may be passed.
    const auto startOf = [&](const DrawingObject& line) {
        const QPointF p = static_cast<const DrawingObjectLine&>(line).startPoint;
        return QPointF(p.x() * tool->canvasWidth(), p.y() * tool->canvasHeight());
    };
    const QPointF placed = startOf(*owners(T::line).front()->objects.front());
    // Nothing is selected after the reset, so the key has no drawing to move.
    QTest::keyClick(controller, Qt::Key_Up);
    EXPECT_EQ(startOf(*owners(T::line).front()->objects.front()), placed);
    select(T::line);
    QTest::keyClick(controller, Qt::Key_Right);
    QTest::keyClick(controller, Qt::Key_Up);
    // Moved at the current time: the keyframe there (split off when the play head is past the start).
    const QPointF moved = startOf(*owners(T::line).front()->objects.back());
    EXPECT_NEAR(moved.x() - placed.x(), 1, 1e-6);
    // Up raises y, because the drawing's y axis points upwards, unlike a widget's.
    EXPECT_NEAR(moved.y() - placed.y(), 1, 1e-6);
    QTest::keyClick(controller, Qt::Key_Escape);
    EXPECT_FALSE(overlay->firstSelectedObject());

    // With drawing off the keys are the window's: Delete deletes nothing.
    select(T::line);
    // The line stays selected and the play head is near its start, where the first case showed
    // Delete removing it without a question. A key that still reached the drawings would therefore
    // show in the count at once.
    controller->setDrawingToolEnabled(false);
    QTest::keyClick(controller, Qt::Key_Delete);
    controller->setDrawingToolEnabled(true);
    EXPECT_EQ(owners(T::line).size(), 1u);

    // The line's options with the wheel, for the record.
    const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
    if (!screenshots.isEmpty()) {
        window.useTool(T::line);
        spinEventLoop(300);
        window.windowController->window()->grab().save(
            QDir(screenshots).filePath(QStringLiteral("drawing-option-bar.png")));
    }
    window.closeSaved();
}

// The still-frame button holds the frame under the play head for the length asked, with its picture saved in
// the package; Delete inside the hold, after its question, takes it out again.
TEST(DrawingKeysEndToEnd, aStillFrameIsAddedWithItsPictureAndRemovedWithDelete)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    window.open(folder, folder.filePath(QStringLiteral("Still.Qorlproject")));
    if (::testing::Test::HasFatalFailure())
        return;
    auto* controller = window.windowController->subVideoViewController();
    const auto entry = window.view->currentHighlight();
    const double length = entry->playbackDuration();
    const auto tool = window.overlay->drawingTool();
    // Sets a known length, so the dialog's first value can be checked and the 2.5 entered later is
    // seen to replace it.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::DrawingTool::DrawingToolStillFrameDuration), 5.0);

    QTest::mouseClick(window.toolbar->stillFrameButton(), Qt::LeftButton);
    QInputDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = window.windowController->window()->findChild<QInputDialog*>();
        return question && question->isVisible();
    }));
    EXPECT_DOUBLE_EQ(question->doubleValue(), 5.0);
    question->setDoubleValue(2.5);
    question->accept();
    ASSERT_EQ(entry->stillFrames().size(), 1u);
    const auto still = entry->stillFrames().front();
    EXPECT_NEAR(still->start.seconds(), 1, 0.05);
    EXPECT_DOUBLE_EQ(still->durationSeconds(), 2.5);
    // The hold lengthens playback by its own duration: 8 s would become 10.5 s.
    EXPECT_NEAR(entry->playbackDuration(), length + 2.5, 1e-6);
    ASSERT_TRUE(still->url.isLocalFile());
    const QString picture = still->url.toLocalFile();
    ASSERT_TRUE(QFile::exists(picture));
    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_DOUBLE_EQ(
        Preferences::getDouble(QString::fromLatin1(PreferenceIdentifier::DrawingTool::DrawingToolStillFrameDuration), 0),
        2.5);

    // Inside the hold the key asks, then takes it out.
    window.view->setPosition(entry->start() + 2);
    // The hold runs from about 1 s to 3.5 s of playback, so 2 s lies well inside it.
    ASSERT_TRUE(waitUntil([&] { return std::abs(tool->currentTime - 2) < 0.05; }, 10000));
    AlertAnswerer yes([](const QString&, const QStringList& buttons) { return int(buttons.indexOf(QStringLiteral("Yes"))); });
    QTest::keyClick(controller, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return entry->stillFrames().empty(); }));
    EXPECT_EQ(yes.shown, 1);
    EXPECT_NEAR(entry->playbackDuration(), length, 1e-6);
    // The path was kept before the removal, since the picture has to leave the disk together with
    // its entry.
    EXPECT_FALSE(QFile::exists(picture));
    window.closeSaved();
}
