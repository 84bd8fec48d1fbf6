// The guide's sentences on the mouse and the keys, done as they say on the windows: the timeline's gestures with the
// mouse as the window system delivers it, and the review window's keys.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/ShortcutTable.h"
#include "app/ui/SubVideoWindowController.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/media/MediaFixtures.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "video/MainVideo.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A saved project with a 10-second video in its window.
struct GuideWindows : SavedProjectWindow {
    // Found in SetUp and owned by the window's widget tree, so the fixture keeps a plain pointer
    // and never deletes it.
    TimelineView* view = nullptr;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // A skip or a fatal failure in the base returns from the base's function alone. Without
        // this check the lines below would go on with a document that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        addAngle(MediaFixtures::indexedMp4(10, QSize(320, 240)), QStringLiteral("match.mp4"));
        // The duration is known some time after the angle is added, so the event loop has to run
        // until it arrives. The limit of 9.9 accepts a 10-second file whose measured length comes
        // out slightly short, and still covers the last bar, which ends at 8 s.
        ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->maxVideoTime() > 9.9; }));
        view = controller()->contentViewController()->timelinePane()->content()->findChild<TimelineView*>();
        ASSERT_TRUE(view);
    }

    // Rows "Goal" (2–4 s and 6–8 s), "Shot" (1–3 s and a narrow 7–7.1 s) and "Empty", nothing selected, the
    // canvas drawn.
    void freshTimeline()
    {
        Timeline& timeline = *document->timeline();
        timeline.removeAllRows();
        const auto add = [](const std::shared_ptr<Row>& row, double start, double end) {
            row->addHighlight(std::make_shared<Highlight>(row, start, end));
        };
        auto goal = timeline.addRow(QStringLiteral("Goal"), Qt::red, false);
        add(goal, 2, 4);
        add(goal, 6, 8);
        auto shot = timeline.addRow(QStringLiteral("Shot"), Qt::blue, false);
        add(shot, 1, 3);
        // At 100 pixels to the second this bar is 10 pixels wide, under the guide's limit of 20,
        // while the 2-second bars are 200.
        add(shot, 7, 7.1);
        timeline.addRow(QStringLiteral("Empty"), Qt::gray, false);
        // The checks read the `selected` flags, so a gesture must start with none of them set.
        timeline.deselectAll();
        document->undoManager()->removeAllActions();
        // Queued work from the row changes runs first, then the frame is fitted, then the canvas
        // is painted. repaint() paints at once, where update() would leave it for a later pass of
        // the event loop.
        spinEventLoop(50);
        view->adjustFrame();
        view->repaint();
    }

    // The row must exist, because the result of rowNamed is dereferenced unchecked; a wrong index
    // throws from at(). freshTimeline replaces the bars, so a reference is looked up anew for each
    // check and not kept from one gesture to the next.
    Highlight& bar(const char* row, int index) const
    {
        return *document->timeline()->rowNamed(QString::fromLatin1(row))->highlights().at(size_t(index));
    }
    // Gives the row's position from the top, counted from 0, or -1 for an unknown name, which at()
    // would turn into a point half a row above the first one.
    int rowIndex(const char* row) const
    {
        const auto& rows = document->timeline()->rows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index]->name() == QLatin1String(row))
                return int(index);
        return -1;
    }
    // Where `seconds` of `row` lies in the project window, for the mouse.
    QPoint at(const char* row, double seconds, double pixels = 0) const
    {
        // The y is the middle of the row: "Empty" has index 2 and so lies 2.5 row heights down.
        // `pixels` shifts x regardless of the time scale, which the edge gestures need: at("Goal",
        // 4, -3) is 3 pixels inside the right end of the 2–4 s bar.
        const QPointF point(view->xForTime(seconds) + pixels, TimelineView::rowHeight * (rowIndex(row) + 0.5));
        return view->mapTo(view->window(), point.toPoint());
    }
    // Events go to the native window and not to the widget, so Qt itself picks the widget under
    // the point. That is why at() maps its points to the top-level window.
    QWindow* window() const { return view->window()->windowHandle(); }

    void click(QPoint where, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window(), button, keys, where);
        spinEventLoop(20);
    }
    void dragFrom(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        // The moves cover a quarter of the way each: over 100 pixels they land at 25, 50, 75 and
        // 100, so the release comes where the last move ended. QTest::mouseMove takes no
        // modifiers, so `keys` goes with the press and the release but not with the moves between
        // them.
        QTest::mousePress(window(), Qt::LeftButton, keys, from);
        // In steps, as a hand moves.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window(), from + (to - from) * step / 4);
        QTest::mouseRelease(window(), Qt::LeftButton, keys, to);
        spinEventLoop(20);
    }
    // Null when no popup is open, and also when the open popup is not a menu.
    static QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Waits because a menu can come up later than the click that asks for it. The text must match
    // in full, so an action named "Resize it" does not count as "Resize".
    bool menuOffers(const QString& item) const
    {
        if (!waitUntil([] { return shownMenu() != nullptr; }, 5000))
            return false;
        QMenu* menu = shownMenu();
        bool offered = false;
        for (QAction* action : menu->actions())
            offered = offered || action->text() == item;
        // Closed after its texts are read, since an open popup would take the mouse events of the
        // next gesture.
        menu->close();
        spinEventLoop(20);
        return offered;
    }
};

} // namespace

// Each entry ties a sentence to a gesture and to a check of its result. A change to either the
// page's wording or the timeline's behaviour therefore fails under the sentence concerned.
TEST_F(GuideWindows, EachSentenceOfTheGuideIsWhatTheTimelineDoes)
{
    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/guide/04-tag-and-edit-highlights.md"));
    ASSERT_FALSE(page.isEmpty());
    // Taken as a difference, so an offset of time 0 from the canvas's left edge drops out.
    const double second = view->xForTime(1) - view->xForTime(0);
    // Above 40 pixels to the second a 2-second bar is wider than 80, and its middle lies more than
    // 40 pixels from either edge. The Meta-click at 3 s is thus well outside the 10 pixels that
    // would resize.
    ASSERT_GT(second, 40) << "the narrow highlight is narrower than 20 pixels and the others wider";
    struct Gesture {
        const char* sentence;
        std::function<void()> act;
        std::function<bool()> done;
    };
    // The rubber band runs from "Empty" at 5 s up to "Goal" at 2.5 s, so it crosses Goal 2–4 and
    // Shot 1–3 but misses Goal 6–8. The first Meta-drag presses 8 pixels inside the start at 2 s,
    // within the 10 allowed. The second presses at 7.08 s, nearer to the end at 7.1 than to the
    // start at 7, so the end is the edge that moves.
    const Gesture gestures[] = {
        { "Click a highlight on the timeline to select it", [&] { click(at("Goal", 3)); },
            [&] { return bar("Goal", 0).selected && !bar("Goal", 1).selected; } },
        { "Ctrl-click or Shift-click adds to the selection",
            [&] {
                // The plain click leaves one bar selected; the next two must add to it without
                // clearing it.
                click(at("Goal", 3));
                click(at("Goal", 7), Qt::ControlModifier);
                click(at("Shot", 2), Qt::ShiftModifier);
            },
            [&] { return bar("Goal", 0).selected && bar("Goal", 1).selected && bar("Shot", 0).selected; } },
        { "drag a rubber band around several", [&] { dragFrom(at("Empty", 5), at("Goal", 2.5)); },
            [&] { return bar("Goal", 0).selected && bar("Shot", 0).selected && !bar("Goal", 1).selected; } },
        { "Drag a highlight's edge to resize it.", [&] { dragFrom(at("Goal", 4, -3), at("Goal", 5)); },
            [&] { return std::abs(bar("Goal", 0).end() - 5) < 0.05 && bar("Goal", 0).start() == 2; } },
        { "Ctrl-drag along the empty part of a row draws a new highlight there.",
            [&] { dragFrom(at("Empty", 4), at("Empty", 6), Qt::ControlModifier); },
            [&] {
                // Mouse positions are whole pixels, so drawn times are compared within 0.05 s: at
                // 50 pixels to the second one pixel is 0.02 s.
                const auto& drawn = document->timeline()->rowNamed(QStringLiteral("Empty"))->highlights();
                return drawn.size() == 1 && std::abs(drawn.front()->start() - 4) < 0.05
                    && std::abs(drawn.front()->end() - 6) < 0.05;
            } },
        { "Meta-drag (the Windows or Super key) from within 10 pixels of a highlight's edge resizes it at its "
          "nearer edge",
            [&] { dragFrom(at("Goal", 2, 8), at("Goal", 1), Qt::MetaModifier); },
            [&] { return std::abs(bar("Goal", 0).start() - 1) < 0.05 && bar("Goal", 0).end() == 4; } },
        { "(a highlight narrower than 20 pixels from anywhere on it)",
            [&] { dragFrom(at("Shot", 7.08), at("Shot", 7.5), Qt::MetaModifier); },
            [&] { return std::abs(bar("Shot", 1).end() - 7.5) < 0.05 && bar("Shot", 1).start() == 7; } },
        { "a Meta-click further inside opens its menu, as a right click does",
            [&] { click(at("Goal", 3), Qt::MetaModifier); },
            [&] { return menuOffers(QStringLiteral("Resize")) && bar("Goal", 0).selected; } },
        { "Right-click a highlight for \"Resize\"", [&] { click(at("Goal", 7), {}, Qt::RightButton); },
            [&] { return menuOffers(QStringLiteral("Resize")) && bar("Goal", 1).selected; } },
        { "Meta-double-click opens it for resizing: it plays in a window of its own",
            [&] { QTest::mouseDClick(window(), Qt::LeftButton, Qt::MetaModifier, at("Goal", 3)); },
            [&] {
                // The count is tested first, so front() is not called on an empty list when the
                // wait runs out.
                const bool resizing = waitUntil([&] { return document->subVideos().size() == 1; }, 10000)
                    && document->subVideos().front()->resizing();
                // The menu of its first click never comes up.
                spinEventLoop(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
                // The wait above outlasts the double-click interval by 200 ms, so a menu held back
                // for a second click would be up by now.
                return resizing && !shownMenu();
            } },
        { "Alt-drag carries a copy of a highlight to another row.",
            [&] { dragFrom(at("Goal", 7), at("Empty", 7), Qt::AltModifier); },
            [&] {
                // The drag goes straight down at 7 s, so the copy must keep 6–8 exactly, and
                // "Goal" must still hold both of its bars.
                const auto& copies = document->timeline()->rowNamed(QStringLiteral("Empty"))->highlights();
                return copies.size() == 1 && copies.front()->start() == 6 && copies.front()->end() == 8
                    && document->timeline()->rowNamed(QStringLiteral("Goal"))->highlights().size() == 2;
            } },
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.sentence);
        // A missing sentence does not end the pass, so its gesture is still tried.
        EXPECT_TRUE(page.contains(QString::fromUtf8(gesture.sentence))) << "the guide says otherwise";
        freshTimeline();
        gesture.act();
        EXPECT_TRUE(gesture.done());
        // Loops over a copy of the list, because closing a window can take its sub-video out of
        // the document's own list during the loop.
        for (const auto& subVideo : std::vector(document->subVideos()))
            if (SubVideoWindow* shown = subVideo->windowController())
                shown->close();
        // The next pass removes the rows, so it must not begin while a window still plays one of
        // their highlights.
        ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
        if (QMenu* menu = shownMenu())
            menu->close();
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

// The review window has no menu bar: the keyboard page lists its own keys as the window holds them, and the
// review window's section names the two that reach nothing else.
TEST_F(GuideWindows, TheKeyboardPageListsTheReviewWindowsKeys)
{
    // The key texts compared below depend on the platform, so a table generated on a desktop is
    // compared on one.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the desktop's keys: tests_app_desktop runs this under an X server";
    auto row = document->timeline()->addRow(QStringLiteral("Attack"), Qt::red, false);
    // Selected by hand, since playSelectedHighlights needs a selection to open a window for.
    row->addHighlight(std::make_shared<Highlight>(row, 1, 3))->selected = true;
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    auto* review = dynamic_cast<SubVideoWindowController*>(document->subVideos().front()->windowController());
    ASSERT_TRUE(review && review->window());

    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/guide/15-keyboard-shortcuts.md"));
    const QString begin = QStringLiteral("<!-- generated by scripts/guide-screenshots from the review window -->\n");
    const QString end = QStringLiteral("<!-- end of generated table -->\n");
    ASSERT_TRUE(page.contains(begin));
    // The marker includes its line break, so the table starts at the beginning of its first line.
    // The end marker is searched for from here, which passes over one belonging to an earlier
    // table.
    const int from = int(page.indexOf(begin) + begin.size());
    const QString table = page.mid(from, page.indexOf(end, from) - from);
    EXPECT_EQ(table.toStdString(), ShortcutTable::markdown(*review->window()).toStdString())
        << "run scripts/guide-screenshots";
    const QString section = textOfFile(sourceDir() + QStringLiteral("/docs/guide/07-playlists-and-review.md"));
    // These are the actions' object names, not the texts shown to the user.
    for (const char* name : { "editComment", "addRemoveEvents" }) {
        const QAction* key = review->window()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(key) << name;
        const QString keys = key->shortcut().toString(QKeySequence::NativeText);
        // An action "Comment" on key K must stand as "| Comment | K |" in the table and as K
        // ("Comment") in the section.
        EXPECT_TRUE(table.contains(QStringLiteral("| %1 | %2 |").arg(key->text(), keys))) << name;
        EXPECT_TRUE(section.contains(QStringLiteral("%1 (\"%2\")").arg(keys, key->text()))) << name;
    }
    // Closed and waited for, so the fixture is not torn down with the review window still open.
    review->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
}
