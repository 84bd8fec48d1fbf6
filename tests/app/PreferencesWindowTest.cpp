/*
 * Drives a real preferences window through its widgets and checks what lands in the settings, what
 * a newly opened window shows and which notifications go out. The fixture swaps the standard
 * settings for a store in a temporary directory and answers alerts through a test responder, so
 * the tests run without a user. A typical test changes a control, reads the value back through
 * Preferences, then calls open again to see the value come back from storage. Because open
 * destroys the old controller, pane pointers have to be fetched anew after it.
 */
#include "app/ui/PreferencesExportViewController.h"
#include "app/ui/PreferencesGeneralViewController.h"
#include "app/ui/PreferencesMenuViewController.h"
#include <QLabel>
#include <QSpinBox>
#include "app/ui/PreferencesOverlayViewController.h"
#include "app/ui/PreferencesPlaybackViewController.h"
#include "app/ui/PreferencesTimelineViewController.h"
#include "app/ui/PreferencesWindowController.h"
#include "platform/DocumentController.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "timeline/ui/TimelineView.h"
#include "widgets/ColorWell.h"
#include "widgets/HotKeyField.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using P = PreferenceIdentifier;

// A preferences window over a settings file of its own; alerts are answered by `answer` once on screen.
struct PreferencesWindowTest : ::testing::Test {
    // Declared before `defaults`, whose initializer asks it for a path. Members are built in this
    // order and destroyed in reverse, so the directory also outlasts the fixture's own reference
    // to the store.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<PreferencesWindowController> controller;
    // Empty until a test sets it, in which case an alert is recorded but no button is pressed for
    // it. Once set, it stays in place for later alerts until it is replaced.
    std::function<void(SkinnedAlert&)> answer;
    // Grows over the whole test and is not cleared between steps, so the tests compare its size
    // with a running total.
    QStringList alertTexts;

    // The order matters: the test store becomes the standard settings first, so the registration
    // of defaults and the window built at the end both run with it in place.
    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        // The text is noted before `answer` runs, so a test that waits for the count of texts may
        // continue before a deferred button press has happened. The lambda holds `this`, which is
        // why TearDown takes the responder out again.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
        });
        // A failed assertion inside open returns from open alone, but as a fatal failure during
        // SetUp it also makes GoogleTest skip the test body.
        open();
    }
    void TearDown() override
    {
        // The window goes first, while the test settings and the alert responder it was working
        // with are still installed.
        controller.reset();
        SkinnedAlert::setTestResponder({});
        // The shared appearance outlives the fixture, so a skin applied by one test would
        // otherwise carry over into the next.
        Appearance::shared().applySkin(QStringLiteral("Dark"));
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Closes the window, if open, and opens a new one on `pane`.
    void open(PreferencesWindowController::Pane pane = PreferencesWindowController::generalPane)
    {
        // Destroys the old window before the new one is built. The assignment below alone would
        // construct the new controller first, and two windows would exist for a moment.
        controller.reset();
        controller = std::make_unique<PreferencesWindowController>();
        controller->showPane(pane);
        controller->showWindow();
        ASSERT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
    }
    // Gives null when the pane at `index` is of another class, so the call doubles as a type
    // check. The pointer is good until the next open or the end of the test.
    template <typename Pane> Pane* pane(PreferencesWindowController::Pane index)
    {
        return qobject_cast<Pane*>(controller->pane(index));
    }
    void answerWithButton(int index)
    {
        // The press is put off by a zero timer, so it runs from the event loop after the responder
        // has returned. With the alert as context object, Qt drops the timer if the alert is
        // destroyed first. The index is captured by value because the function has ended by then.
        answer = [index](SkinnedAlert& alert) {
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        };
    }
    // A choice of the user in a pop-up.
    static void choose(QComboBox* popUp, int index)
    {
        // Setting the index from code does not make Qt emit `activated`, which it reserves for
        // choices of the user, so the signal is sent by hand. The index is set first so that a
        // slot reading the current item finds the new one.
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
    static QString stored(const char* key) { return Preferences::getString(QString::fromLatin1(key), QString()); }
};

// Counts the posts of one notification.
struct PostCounter {
    int count = 0;
    ObserverToken token;
    explicit PostCounter(const char* name)
    {
        // The handler writes to `count` through `this`, so a counter has to stay at its address
        // for as long as it observes. The destructor removes the observer before the count goes
        // away.
        token = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(name), nullptr,
            NotificationCenter::Delivery::PostingThread, [this](const Notification&) { ++count; });
    }
    ~PostCounter() { NotificationCenter::defaultCenter().removeObserver(token); }
};
} // namespace

TEST_F(PreferencesWindowTest, sidebarListsThePanesInOrderAndTitlesTheWindow)
{
    QListWidget* outline = controller->menuViewController()->outlineView();
    // The rows have to be present before their texts are read, since `item` returns null for a row
    // that does not exist.
    ASSERT_TRUE(waitUntil([&] { return outline->count() == controller->paneTabView()->count(); }));
    const QStringList titles { "General", "Timeline", "Capture", "Playback", "Overlay", "Export", "Hesk", "QorlRemote",
        "Web hooks" };
    for (int row = 0; row < titles.size(); ++row)
        EXPECT_EQ(outline->item(row)->text(), titles[row]);
    // The cast succeeds only if the pane constant leads to a pane of the expected class, which the
    // other tests rely on when they fetch panes by constant.
    EXPECT_TRUE(pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane));
    EXPECT_TRUE(pane<PreferencesPlaybackViewController>(PreferencesWindowController::playbackPane));
    // The capture pane says where capture is set up.
    const auto* captureText = controller->paneTabView()
                                  ->widget(PreferencesWindowController::capturePane)
                                  ->findChild<QLabel*>(QStringLiteral("notAvailableLabel"));
    ASSERT_TRUE(captureText);
    EXPECT_EQ(captureText->text(), "Capture settings are made in each project's capture setup.");

    // A pane constant serves both as sidebar row and as tab index, so selecting row overlayPane
    // has to bring up the tab with the same number.
    outline->setCurrentRow(PreferencesWindowController::overlayPane);
    EXPECT_EQ(controller->paneTabView()->currentIndex(), PreferencesWindowController::overlayPane);
    EXPECT_EQ(controller->window()->windowTitle(), "Overlay");
    // A pane command leaves the sidebar and the title as they were.
    controller->timeline();
    EXPECT_EQ(controller->paneTabView()->currentIndex(), PreferencesWindowController::timelinePane);
    EXPECT_EQ(outline->currentRow(), PreferencesWindowController::overlayPane);
    EXPECT_EQ(controller->window()->windowTitle(), "Overlay");
    // A pane without a title is "Settings".
    controller->paneTabView()->widget(PreferencesWindowController::exportPane)->setWindowTitle(QString());
    // The sidebar's current row is still overlayPane here, so this is a real row change. Selecting
    // a row that is already current would emit no change signal and the title would not be worked
    // out again.
    outline->setCurrentRow(PreferencesWindowController::exportPane);
    EXPECT_EQ(controller->window()->windowTitle(), "Settings");
}

// Runs the same steps over several pop-ups: choose, check the stored text, open the window again
// and check the index. The last part covers a stored text that matches no item.
TEST_F(PreferencesWindowTest, generalPopUpsStoreTheEnglishValueAndShowItWhenOpenedAgain)
{
    // The getter is a pointer to member rather than a widget, so the same cases can be applied to
    // the new pane after the window has been opened again.
    struct Case {
        QComboBox* (PreferencesGeneralViewController::*popUp)() const;
        const char* key;
        int choice;
        const char* value;
    };
    // `choice` is an index and `value` the text expected in the settings. For the skin, choosing
    // item 2 has to store "System preferences", and that text has to lead back to index 2 later.
    const Case cases[] = {
        { &PreferencesGeneralViewController::skin, P::General::skin, 2, "System preferences" },
        { &PreferencesGeneralViewController::onCreateProjectPopup, P::General::moveOrCopyVideo, 1,
            "Copy video to project" },
        { &PreferencesGeneralViewController::showVideoControlsPopup, P::General::showVideoControls, 2, "Never" },
    };
    auto* general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ((general->*c.popUp)()->currentIndex(), 0);
        choose((general->*c.popUp)(), c.choice);
        EXPECT_EQ(stored(c.key), c.value);
        // Reads the store directly as well, which shows that the value reached the fixture's own
        // settings object and not just the Preferences layer.
        EXPECT_EQ(defaults->stringForKey(c.key), c.value);
    }
    open();
    general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    for (const Case& c : cases)
        EXPECT_EQ((general->*c.popUp)()->currentIndex(), c.choice) << c.key;

    // A value that is none of the items selects nothing and is left as it is.
    Preferences::set(P::General::showVideoControls, QStringLiteral("Sometimes"));
    open();
    general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    // Index -1 is how QComboBox reports that nothing is selected. Falling back to item 0 here
    // would show the user a setting that is not the stored one.
    EXPECT_EQ(general->showVideoControlsPopup()->currentIndex(), -1);
    EXPECT_EQ(stored(P::General::showVideoControls), "Sometimes");
}

TEST_F(PreferencesWindowTest, hotKeysAreStoredClearedAndRefusedWhenAnotherFieldUsesThem)
{
    auto* general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    // The pane ignores edits for a while after it opens. A key sent before this flag clears could
    // be lost, so the same wait is repeated after the window is opened again.
    ASSERT_TRUE(waitUntil([&] { return !general->ignoreEdit(); }));
    EXPECT_EQ(general->hotKey()->text(), "⇥ (tab)");
    EXPECT_EQ(general->removeEndHighlight()->text(), "ESC");

    QTest::keyClick(general->removeEndHighlight(), Qt::Key_F5);
    auto end = Preferences::getHotKey(P::General::removeEndHighlightHotkey);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->keyCode(), KeyCodes::Key::F5);
    // Escape is a key like any other for this field: it replaces F5 in the settings instead of
    // cancelling the edit.
    QTest::keyClick(general->removeEndHighlight(), Qt::Key_Escape);
    EXPECT_EQ(Preferences::getHotKey(P::General::removeEndHighlightHotkey)->keyCode(), KeyCodes::Key::Escape);

    // Cleared: the empty key is stored and not shown the next time.
    QTest::keyClick(general->removeEndHighlight(), Qt::Key_Backspace);
    end = Preferences::getHotKey(P::General::removeEndHighlightHotkey);
    // A cleared hot key is still a value, with an empty string and key code 0. That sets it apart
    // from a key that was never stored, for which the field showed ESC at the start of this test.
    ASSERT_TRUE(end);
    EXPECT_EQ(end->stringValue(), QString());
    EXPECT_EQ(end->keyCode(), 0);
    open();
    general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    ASSERT_TRUE(waitUntil([&] { return !general->ignoreEdit(); }));
    EXPECT_TRUE(general->removeEndHighlight()->text().isEmpty());

    // Tab is the stop key already: the marker field refuses it and shows its own key again. Tab stays in the field.
    answerWithButton(0);
    general->addGlobalMarker()->setFocus();
    QTest::keyClick(general->addGlobalMarker(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_EQ(alertTexts[0], "This hotkey is already in use for \"End active highlights\".");
    // The refusal has two halves: the field goes back to the text of its old key, and the settings
    // keep that key's code.
    EXPECT_EQ(general->addGlobalMarker()->text(), "* (keypad)");
    EXPECT_EQ(Preferences::getHotKey(P::General::addGlobalMarkerHotkey)->keyCode(), KeyCodes::Key::KeypadMultiply);
    // The cleared key conflicts with nothing.
    QTest::keyClick(general->addGlobalMarker(), Qt::Key_A);
    EXPECT_EQ(Preferences::getHotKey(P::General::addGlobalMarkerHotkey)->keyCode(), KeyCodes::Key::A);
    EXPECT_EQ(alertTexts.size(), 1);
}

TEST_F(PreferencesWindowTest, awayFromTheScreenThePaneStoresNoHotKey)
{
    auto* general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    controller->window()->hide();
    // Hiding the window takes the pane off as the field's delegate, possibly a little later, so
    // the key is not sent before that has happened.
    ASSERT_TRUE(waitUntil([&] { return general->hotKey()->hotKeyDelegate() == nullptr; }));
    // Away from the screen the pane is no field's delegate.
    QTest::keyClick(general->hotKey(), Qt::Key_F6);
    // Tab is the default of this field, so finding it here means that F6 was not stored.
    EXPECT_EQ(Preferences::getHotKey(P::General::stopHighlightsHotKey)->keyCode(), KeyCodes::Key::Tab);
}

// Uses a real project window beside the preferences window, to tell a setting that makes open
// timelines redraw from one that is merely stored for later.
TEST_F(PreferencesWindowTest, timelineDrawingChangesRedrawOpenTimelinesAndRowOrderOnlyStores)
{
    QTemporaryDir folder;
    auto project = std::make_shared<ProjectDocument>();
    bool saved = false;
    // Saving reports its end through a callback that writes to the local `saved`, so the test
    // waits for it before going on.
    project->saveAs(folder.filePath("Match.Qorlproject"), [&](const std::optional<Error>&) { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    DocumentController::shared().addDocument(project);
    project->makeWindowControllers();
    project->showWindows();
    TimelineView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The timeline view is looked up through the application's visible top-level windows, and
        // the search is repeated until the project window is on screen. The test on `view` keeps
        // the first match.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!view && window->isVisible())
                view = window->findChild<TimelineView*>();
        }
        return view != nullptr;
    }));
    EXPECT_FALSE(view->showsRowInColor());

    controller->timeline();
    auto* timeline = pane<PreferencesTimelineViewController>(PreferencesWindowController::timelinePane);
    ASSERT_TRUE(waitUntil([&] { return timeline->isVisible(); }));
    // Created after the pane is visible, so posts made while the window and the project were
    // opening are not counted.
    PostCounter changed(NotificationName::timelineChanged);
    choose(timeline->rowAppearancePopUp(), 1);
    EXPECT_EQ(stored(P::Timeline::timelineAppearanceColor), "Show row in colour");
    // The view follows the notification with a delay, so its state is waited for, while the stored
    // text above can be read at once.
    ASSERT_TRUE(waitUntil([&] { return view->showsRowInColor(); }));
    EXPECT_EQ(changed.count, 1);

    choose(timeline->rowInsertionPopUp(), 3);
    EXPECT_EQ(stored(P::Timeline::timelineRowInsertion), "By colour descending");
    // That something does not happen cannot be waited for. The event loop gets a short time in
    // which an unwanted post could arrive, and the count then has to be 1 still.
    spinEventLoop(20);
    EXPECT_EQ(changed.count, 1);

    ASSERT_TRUE(timeline->showCountCheckBox()->isChecked());
    timeline->showCountCheckBox()->click();
    EXPECT_FALSE(Preferences::getBool(P::Timeline::timelineShowHighlightCount, true));
    // The count goes from 1 to 2: one post for the row colour, none for the row order, one for
    // this check box.
    ASSERT_TRUE(waitUntil([&] { return changed.count == 2; }));

    open(PreferencesWindowController::timelinePane);
    timeline = pane<PreferencesTimelineViewController>(PreferencesWindowController::timelinePane);
    EXPECT_EQ(timeline->rowAppearancePopUp()->currentIndex(), 1);
    EXPECT_EQ(timeline->rowInsertionPopUp()->currentIndex(), 3);
    EXPECT_FALSE(timeline->showCountCheckBox()->isChecked());

    // The project was handed to the shared document controller, which outlives this test, so it is
    // closed here and the event loop gets time to finish that while the temporary folder still
    // exists.
    project->close();
    spinEventLoop(20);
}

TEST_F(PreferencesWindowTest, playbackChoicesStoreTheirValuesAndPostWhatOpenVideosFollow)
{
    controller->playback();
    auto* playback = pane<PreferencesPlaybackViewController>(PreferencesWindowController::playbackPane);
    ASSERT_TRUE(waitUntil([&] { return playback->isVisible(); }));
    PostCounter dots(NotificationName::toggleAngleLayoutDots);
    PostCounter angles(NotificationName::resetAllAngles);
    PostCounter names(NotificationName::toggleAngleNameOnVideo);

    // This pop-up stores its index as a number, so item 3 is stored as 3, whereas the pop-up for
    // empty angles stores the text of its item.
    EXPECT_EQ(playback->angleLayoutDots()->currentIndex(), 1);
    choose(playback->angleLayoutDots(), 3);
    // The fallback of -1 is not a possible choice, so a missing value cannot pass for a stored
    // one. The boolean checks do the same by passing the opposite of the value they expect.
    EXPECT_EQ(Preferences::getInt(P::Playback::showMultiAngleDots, -1), 3);
    EXPECT_EQ(dots.count, 1);
    choose(playback->emptyAngleVideoPopUp(), 1);
    EXPECT_EQ(stored(P::Playback::emptyAngleVideo), "Display as PAL testing screen");
    EXPECT_EQ(angles.count, 1);
    choose(playback->subvideoOrderPopUp(), 1);
    EXPECT_EQ(stored(P::Playback::Sub::subVideoOrderPlay), "Highlight start time");
    choose(playback->drawingToolPosition(), 2);
    EXPECT_EQ(Preferences::getInt(P::Playback::Sub::drawingToolPosition, -1), 2);
    choose(playback->presentationMode(), 1);
    EXPECT_EQ(Preferences::getInt(P::Playback::Sub::Presentation::subVideoPresentationDisplayMode, -1), 1);
    playback->angleNameCheckBox()->click();
    EXPECT_TRUE(Preferences::getBool(P::Playback::showAngleNameOnVideo, false));
    EXPECT_EQ(names.count, 1);
    // Full screen: the window's own screen, then each connected screen by its number.
    ASSERT_EQ(playback->fullscreenScreen()->count(), 1 + int(QGuiApplication::screens().size()));
    EXPECT_EQ(playback->fullscreenScreen()->currentIndex(), 0);
    choose(playback->fullscreenScreen(), 1);
    // Item 0 is the window's own screen, so the number stored is one less than the index: item 1
    // stores "0", as text.
    EXPECT_EQ(stored(P::Playback::selectedScreenForFullscreen), "0");

    // Switching the field overlay off warns every time; switching it on does not.
    answerWithButton(0);
    // The box starts checked and is clicked twice in a round, off and then on. The number of
    // alerts is therefore 1 after the first round and 2 after the second, and it must not grow on
    // the second click.
    for (int round = 1; round <= 2; ++round) {
        playback->fieldOverlayCheckBox()->click();
        EXPECT_FALSE(Preferences::getBool(P::Playback::enableDrawingToolFieldOverlay, true));
        // There is no wait here: the warning has to have been raised by the time the click
        // returns.
        ASSERT_EQ(alertTexts.size(), round);
        EXPECT_TRUE(alertTexts.back().startsWith("WARNING: Some drawing types will be disabled."));
        playback->fieldOverlayCheckBox()->click();
        EXPECT_TRUE(Preferences::getBool(P::Playback::enableDrawingToolFieldOverlay, false));
        EXPECT_EQ(alertTexts.size(), round);
    }

    // No item has index 7, so the pane must select nothing, and opening it must not write a
    // corrected value back.
    Preferences::set(P::Playback::showMultiAngleDots, qint64(7));
    open(PreferencesWindowController::playbackPane);
    playback = pane<PreferencesPlaybackViewController>(PreferencesWindowController::playbackPane);
    EXPECT_EQ(playback->angleLayoutDots()->currentIndex(), -1);
    EXPECT_EQ(Preferences::getInt(P::Playback::showMultiAngleDots, -1), 7);
    EXPECT_EQ(playback->emptyAngleVideoPopUp()->currentIndex(), 1);
    EXPECT_EQ(playback->subvideoOrderPopUp()->currentIndex(), 1);
    EXPECT_EQ(playback->drawingToolPosition()->currentIndex(), 2);
    EXPECT_EQ(playback->presentationMode()->currentIndex(), 1);
    EXPECT_TRUE(playback->angleNameCheckBox()->isChecked());
    EXPECT_EQ(playback->fullscreenScreen()->currentIndex(), 1);
    choose(playback->fullscreenScreen(), 0);
    EXPECT_EQ(stored(P::Playback::selectedScreenForFullscreen), "");
}

TEST_F(PreferencesWindowTest, overlayColoursSizeFilterAndEventListAreStoredAtOnce)
{
    controller->overlay();
    auto* overlay = pane<PreferencesOverlayViewController>(PreferencesWindowController::overlayPane);
    ASSERT_TRUE(waitUntil([&] { return overlay->isVisible(); }));
    // Colour wells and enabling boxes are fetched by the preference key they edit, so a wrong
    // pairing of control and key shows up as a failed check.
    ColorWell* eventText = overlay->colorWell(P::Overlay::Event::overlayEventTextColor);
    ASSERT_TRUE(eventText);
    EXPECT_EQ(eventText->color(), QColor(Qt::white));
    // The white shown above comes from the registered default: a value can be readable although
    // nothing is stored for its key.
    EXPECT_FALSE(defaults->hasStoredValue(P::Overlay::Event::overlayEventTextColor));
    eventText->setColor(QColor(255, 0, 0));
    EXPECT_EQ(Preferences::getColor(P::Overlay::Event::overlayEventTextColor, Qt::black), QColor(255, 0, 0));
    overlay->enabledCheckBox(P::Overlay::Comment::overlayCommentEnabled)->click();
    EXPECT_FALSE(Preferences::getBool(P::Overlay::Comment::overlayCommentEnabled, true));
    choose(overlay->overlayFontSizePopUp(), 2);
    EXPECT_EQ(stored(P::Overlay::overlayFontSize), "Large");
    choose(overlay->showEventsWhen(), 2);
    EXPECT_EQ(Preferences::getInt(P::Overlay::Event::overlayShowEventsWhen, -1), 2);

    // Added names keep their blanks; a blank name is refused.
    QStringList typed { "  Goal ", "   ", "Shot", "Pass", "Shot", "Foul" };
    // `typed` is captured by reference, so a name taken for one alert is gone for the next. Six
    // names match the six calls below. If the blank name raised a second alert, that alert would
    // use up "Shot" and the stored list would differ.
    answer = [&typed](SkinnedAlert& alert) {
        QTimer::singleShot(0, &alert, [&alert, &typed] {
            if (auto* field = alert.findChild<QLineEdit*>())
                field->setText(typed.takeFirst());
            alert.pressButton(0);
        });
    };
    for (int i = 0; i < 6; ++i)
        overlay->addEvent();
    // Reads the list from the settings on every call, so the checks below see what was stored and
    // not what the list widget shows.
    const auto storedList = [] {
        QStringList names;
        for (const QVariant& entry : Preferences::get(P::Overlay::Event::overlayShowEventsList, QVariant()).toList())
            names << entry.toString();
        return names;
    };
    // Of six names five remain. Both entries "Shot" are kept, so duplicates are allowed and a row
    // cannot be identified by its text.
    EXPECT_EQ(storedList(), (QStringList { "  Goal ", "Shot", "Pass", "Shot", "Foul" }));

    QListWidget* list = overlay->eventsList();
    // Leftover selected rows would be deleted too. Rows 1 and 3 are the two "Shot" entries. They
    // are deliberately not adjacent: once row 1 is gone the other one sits at row 2, and a
    // deletion working with stale row numbers would hit "Foul".
    list->clearSelection();
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(storedList(), (QStringList { "  Goal ", "Pass", "Foul" }));
    list->item(1)->setText(QString()); // edited in place to nothing: kept
    EXPECT_EQ(storedList(), (QStringList { "  Goal ", "", "Foul" }));

    Preferences::set(P::Overlay::Event::overlayShowEventsWhen, qint64(3));
    open(PreferencesWindowController::overlayPane);
    overlay = pane<PreferencesOverlayViewController>(PreferencesWindowController::overlayPane);
    EXPECT_EQ(overlay->colorWell(P::Overlay::Event::overlayEventTextColor)->color(), QColor(255, 0, 0));
    EXPECT_FALSE(overlay->enabledCheckBox(P::Overlay::Comment::overlayCommentEnabled)->isChecked());
    EXPECT_EQ(overlay->overlayFontSizePopUp()->currentIndex(), 2);
    // The stored 3 matches no item, so nothing is selected, as with the other pop-ups.
    EXPECT_EQ(overlay->showEventsWhen()->currentIndex(), -1);
    EXPECT_EQ(overlay->events(), (QStringList { "  Goal ", "", "Foul" }));
    EXPECT_EQ(overlay->eventsList()->count(), 3);
}

// Answers the reset question once with No and once with Yes. Values that differ from the defaults
// are set up first, so that both the reset ones and the protected ones can be recognised
// afterwards.
TEST_F(PreferencesWindowTest, resetPreferencesWritesTheDefaultsBackButKeepsTheProtectedKeys)
{
    Preferences::set(P::General::UUID, QStringLiteral("machine-1"));
    Preferences::set(P::General::acceptedGeneralConditionsVersion, qint64(1));
    auto* general = pane<PreferencesGeneralViewController>(PreferencesWindowController::generalPane);
    choose(general->skin(), 1);
    Preferences::set(P::Overlay::overlayFontSize, QStringLiteral("Small"));

    answerWithButton(1); // No
    controller->reset(Qt::NoModifier);
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    // Gives a wrongly started reset time to show itself before the skin is checked to be "Light"
    // still.
    spinEventLoop(20);
    EXPECT_EQ(alertTexts[0], "Are you sure you want to reset your preferences?");
    EXPECT_EQ(stored(P::General::skin), "Light");

    answerWithButton(0);
    controller->reset(Qt::NoModifier);
    // The total is 3: the question that was refused, the question asked again and the closing
    // message. The same answer dismisses the last two, and index 2 is the message.
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 3; }));
    EXPECT_EQ(alertTexts[2], "The preferences are reset!");
    EXPECT_EQ(stored(P::General::skin), "Dark");
    EXPECT_EQ(stored(P::Overlay::overlayFontSize), "Medium");
    EXPECT_EQ(stored(P::General::UUID), "machine-1");
    EXPECT_EQ(Preferences::getInt(P::General::acceptedGeneralConditionsVersion, 0), 1);
    // Written, even where nothing was stored before.
    EXPECT_TRUE(defaults->hasStoredValue(P::Timeline::timelineRowInsertion));
    // The window has not been replaced by the reset, so `general` from the start of the test can
    // still be used below.
    EXPECT_TRUE(controller->window()->isVisible());
    // The open pane shows the defaults at once, the others when they appear.
    EXPECT_EQ(general->skin()->currentIndex(), 0);
    // The pane can be fetched before it is shown. Its controls are checked after the switch to it,
    // since a pane takes over the reset values when it appears. "Small" has become "Medium", which
    // is item 1.
    auto* overlay = pane<PreferencesOverlayViewController>(PreferencesWindowController::overlayPane);
    controller->overlay();
    EXPECT_EQ(overlay->overlayFontSizePopUp()->currentIndex(), 1);
}

// Checks the settings file itself through a second UserDefaults on the same path, and uses a
// project file outside the settings to show that documents are not touched.
TEST_F(PreferencesWindowTest, resetApplicationLeavesOnlyTheMachineIdentityInTheSettingsFile)
{
    QTemporaryDir documents;
    QFile project(documents.filePath("Match.Qorlproject/project.plist"));
    // QFile does not create missing directories, so the folder has to exist before the file is
    // opened for writing.
    QDir().mkpath(documents.filePath("Match.Qorlproject"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("kept");
    project.close();
    Preferences::set(P::General::UUID, QStringLiteral("machine-1"));
    Preferences::set(P::General::skin, QStringLiteral("Light"));
    Appearance::shared().applySkin();
    Preferences::set(P::Timeline::timelineRowInsertion, QStringLiteral("By name descending"));
    ASSERT_TRUE(defaults->synchronize());
    // Makes sure that the file holds more than the reset is to leave behind. Otherwise the
    // comparison at the end could succeed without anything having been removed.
    ASSERT_GT(UserDefaults(defaults->filePath()).dictionaryRepresentation().size(), 2);

    answerWithButton(0);
    // The Alt modifier selects the reset of the application. Without a modifier the same call
    // resets the preferences.
    controller->reset(Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 2; }));
    EXPECT_TRUE(alertTexts[0].startsWith("Are you sure you want to reset the application?"));
    EXPECT_EQ(alertTexts[1], "The application is reset to the defaults!");
    // Written out first, because the comparison reads the file anew. In contrast to the
    // preferences reset, the defaults are not written into it: a single entry remains.
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(UserDefaults(defaults->filePath()).dictionaryRepresentation(),
        (QVariantMap { { "UUID", QStringLiteral("machine-1") } }));
    // The running application reads the defaults.
    EXPECT_EQ(stored(P::General::skin), "Dark");
    // Nothing is stored for this key any more, so the text comes from the registered defaults,
    // which remain in force in the running process.
    EXPECT_EQ(stored(P::Timeline::timelineRowInsertion), "By name ascending");
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    EXPECT_EQ(project.readAll(), "kept");
}

// "Custom" shows the writer's settings (and hides the plain audio choice); every choice is stored at once, as
// the custom export reads it, and shows again when the pane is opened anew.
TEST_F(PreferencesWindowTest, exportPaneAsksForTheCustomWriterSettings)
{
    using V = PreferenceIdentifier::Export::Video;
    using A = PreferenceIdentifier::Export::Audio;
    // The checks on `isVisible` depend on this: a widget counts as visible only when its window
    // and its parents are, so the export pane has to be the one showing.
    open(PreferencesWindowController::exportPane);
    auto* exportPane = pane<PreferencesExportViewController>(PreferencesWindowController::exportPane);
    ASSERT_NE(exportPane, nullptr);
    QComboBox* quality = exportPane->videoExportQuality();
    EXPECT_EQ(quality->currentText(), "HD 720");
    EXPECT_FALSE(exportPane->customExportSettings()->isVisible());
    EXPECT_TRUE(exportPane->includeAudio()->isVisible());
    choose(quality, 0);
    EXPECT_TRUE(exportPane->overlayComment()->isVisible());
    // "Custom" is the last item, so it is reached through the count and not through a fixed index.
    choose(quality, quality->count() - 1);
    EXPECT_EQ(stored(PreferenceIdentifier::Export::exportQuality), "Custom");
    EXPECT_TRUE(exportPane->customExportSettings()->isVisible());
    EXPECT_TRUE(exportPane->warningComment()->isVisible());
    EXPECT_FALSE(exportPane->includeAudio()->isVisible());
    EXPECT_FALSE(exportPane->overlayComment()->isVisible());

    // `findText` gives -1 when the codec is not offered. The check stops the test there instead of
    // choosing an invalid item.
    const int hevc = exportPane->videoCodec()->findText("H.265/HEVC");
    ASSERT_GE(hevc, 0);
    choose(exportPane->videoCodec(), hevc);
    EXPECT_EQ(stored(V::videoExportCodec), "H.265/HEVC");
    EXPECT_FALSE(exportPane->videoSizeWidth()->isVisible());
    choose(exportPane->videoSizeButton(), 1);
    EXPECT_TRUE(exportPane->videoSizeWidth()->isVisible());
    exportPane->videoSizeWidth()->setValue(640);
    exportPane->videoSizeHeight()->setValue(360);
    choose(exportPane->videoFrameRateButton(), 1);
    exportPane->videoFrameRate()->setValue(12);
    choose(exportPane->videoDataRateButton(), 1);
    exportPane->videoDataRate()->setValue(900);
    // Size, frame rate and data rate are each stored in two parts: a flag saying that a value of
    // one's own is used, and the numbers themselves.
    EXPECT_TRUE(Preferences::getBool(V::videoExportSize, false));
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeWidth, 0), 640);
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeHeight, 0), 360);
    EXPECT_TRUE(Preferences::getBool(V::videoExportFrameRate, false));
    EXPECT_EQ(Preferences::getInt(V::videoExportFrameRateFps, 0), 12);
    EXPECT_TRUE(Preferences::getBool(V::videoExportDataRate, false));
    EXPECT_EQ(Preferences::getInt(V::videoExportDataRateKbps, 0), 900);

    choose(exportPane->audioExportSampleRate(), 2);
    // Compared with the item's own text, so the check holds whatever sample rates the pop-up
    // lists.
    EXPECT_EQ(stored(A::audioExportSampleRate), exportPane->audioExportSampleRate()->itemText(2));
    choose(exportPane->audioExportSampleRate(), 0);
    EXPECT_EQ(stored(A::audioExportSampleRate), "");
    // The pop-up runs opposite to the flag: item 1 stores false. Turning audio off also disables
    // the codec choice.
    choose(exportPane->audioExportEnabled(), 1);
    EXPECT_FALSE(Preferences::getBool(A::audioExportEnabled, true));
    EXPECT_FALSE(exportPane->audioCodec()->isEnabled());
    choose(exportPane->videoSizeButton(), 0);
    EXPECT_FALSE(Preferences::getBool(V::videoExportSize, true));
    // Going back to item 0 clears the flag but keeps the width of 640, so the number is still
    // there when the size is switched on again.
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeWidth, 0), 640);

    open(PreferencesWindowController::exportPane);
    exportPane = pane<PreferencesExportViewController>(PreferencesWindowController::exportPane);
    EXPECT_EQ(exportPane->videoExportQuality()->currentText(), "Custom");
    EXPECT_EQ(exportPane->videoCodec()->currentText(), "H.265/HEVC");
    EXPECT_EQ(exportPane->videoFrameRate()->value(), 12);
    EXPECT_TRUE(exportPane->videoFrameRate()->isVisible());
    // The width stays hidden although 640 is stored, because visibility follows the flag. The
    // frame rate, whose flag is still set, is shown with its 12.
    EXPECT_FALSE(exportPane->videoSizeWidth()->isVisible());
    EXPECT_EQ(exportPane->audioExportEnabled()->currentIndex(), 1);
}
