/*
 * Switches a project of two angles between its layouts through the selector, hot keys and dots,
 * and checks what the document, the player and the picture make of it. The document holds the
 * current layout, and the pane follows it by refilling its selector and building a new player
 * item. That rebuild is queued, so tests remember the old item and wait until another one has
 * replaced it. Settings reach the dots and the angle names in two steps: the preference is stored,
 * then a notification tells the pane to read it. Layouts are addressed by list index throughout,
 * which is one less than their selector index.
 */
#include "media/Player.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/MultiAnglePopover.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/CATextLayerAngle.h"
#include "video/ui/VideoViewController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

using P = PreferenceIdentifier;

// A project with two angles of a 6 s video, its pane in a window of its own.
struct AngleLayoutSelection : PackageFixture {
    std::unique_ptr<ProjectDocument> document;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout, so it is valid only as long as `window` is.
    VideoViewController* pane = nullptr;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        // Clears values that an earlier test may have stored, so that these settings start from
        // their defaults.
        for (const char* key : { P::Playback::Main::playbackRateMainVideo, P::Playback::showMultiAngleDots,
                 P::Playback::videoAngleSwitchRewindTime, P::Playback::autoRewindVideo })
            Preferences::remove(QString::fromLatin1(key));
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        addVideoFile(MediaFixtures::keyFramesMp4(6, 24), QStringLiteral("wide.mp4"));
        addVideoFile(MediaFixtures::keyFramesMp4(6, 24), QStringLiteral("close.mp4"));
        document = std::make_unique<ProjectDocument>();
        const auto& angles = document->projectAngles().angles();
        for (const char* file : { "wide.mp4", "close.mp4" }) {
            // Cutting off the four characters of ".mp4" names the angles "wide" and "close", the
            // names later expected on the picture.
            auto angle = Angle::create(videos, QString::fromLatin1(file).chopped(4), QUuid::createUuid());
            ASSERT_TRUE(angle->appendVideoFile(QString::fromLatin1(file)));
            angles->append(angle);
        }
        ASSERT_GE(layouts().size(), 3u);
        // Set before the pane is built, so the selector starts on the first layout, at index 1.
        document->setCurrentAngleLayout(layouts().front());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new VideoViewController(document.get());
        layout->addWidget(pane);
        window->resize(480, 320);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return !pane->mainVideoPlayer()->currentImage().isNull(); }));
    }

    void TearDown() override
    {
        // The pane was given a raw pointer to the document, so the window that owns it must go
        // first. Both resets also work after a skipped SetUp, when the pointers are still null.
        window.reset();
        document.reset();
        for (const char* key : { P::Playback::showMultiAngleDots, P::Playback::videoAngleSwitchRewindTime,
                 P::Playback::showAngleNameOnVideo })
            Preferences::remove(QString::fromLatin1(key));
        PackageFixture::TearDown();
    }

    // Gives the live list, not a copy. generateLayouts() puts new objects in it, so a test must
    // call this again afterwards instead of keeping an old element.
    const std::vector<std::shared_ptr<AngleLayout>>& layouts() const
    {
        return document->projectAngles().angles()->layouts()->items;
    }
    std::shared_ptr<PlayerItem> item() { return pane->mainPlayer()->currentItem(); }
    // Waits for the rebuild a switch queues.
    bool waitForNewItem(const std::shared_ptr<PlayerItem>& before)
    {
        // The player is checked first because item() dereferences it. The caller's shared pointer
        // keeps the old item alive, so a new item cannot get the same address and be taken for it.
        return waitUntil([&] { return pane->mainPlayer() && item() != before; });
    }
    // A dot's tag is the index of its layout, so this list shows which layouts have a dot and in
    // what order.
    std::vector<int> dotTags()
    {
        std::vector<int> tags;
        for (auto* dot : pane->angleDots())
            tags.push_back(dot->tag);
        return tags;
    }
};

TEST_F(AngleLayoutSelection, SelectorListsTheLayoutsAndSwitchesBetweenThem)
{
    QComboBox* selector = pane->angleSelector();
    ASSERT_EQ(selector->count(), int(layouts().size()) + 1); // the fixed title item first
    for (size_t i = 0; i < layouts().size(); ++i)
        EXPECT_EQ(selector->itemText(int(i) + 1), layouts()[i]->title);
    EXPECT_EQ(selector->currentIndex(), 1);
    EXPECT_EQ(item()->naturalSize(), layouts()[0]->renderSize());

    // The same layout again changes nothing.
    auto before = item();
    pane->angleSelectorActivated(1);
    // Since a rebuild would be queued, the event loop has to run for a while before an unchanged
    // item proves anything.
    spinEventLoop(100);
    EXPECT_EQ(item(), before);
    pane->angleSelectorActivated(0); // the title item is no layout
    // An index beyond the end of the list has to be ignored just like the title item.
    pane->angleSelectorActivated(99);
    spinEventLoop(50);
    EXPECT_EQ(item(), before);

    // "2 angles horizontal": both angles side by side in one picture.
    pane->angleSelectorActivated(3);
    ASSERT_EQ(document->currentAngleLayout(), layouts()[2]);
    ASSERT_TRUE(waitForNewItem(before));
    EXPECT_EQ(item()->naturalSize(), layouts()[2]->renderSize());
    EXPECT_EQ(item()->videoTracks().size(), 2u);
    ASSERT_TRUE(waitUntil([&] {
        // Waits for a frame of the new shape: two pictures side by side are more than twice as
        // wide as high.
        return pane->mainVideoPlayer()->currentImage().width() > pane->mainVideoPlayer()->currentImage().height() * 2;
    }));
    EXPECT_EQ(selector->currentIndex(), 3); // refilled with the new current layout

    // The next layout after the last is the first.
    document->setCurrentAngleLayout(layouts().back());
    pane->selectNextAngleLayout();
    EXPECT_EQ(document->currentAngleLayout(), layouts().front());
    EXPECT_EQ(selector->currentIndex(), 1);
    pane->selectNextAngleLayout();
    EXPECT_EQ(document->currentAngleLayout(), layouts()[1]);
}

TEST_F(AngleLayoutSelection, RebuiltLayoutsKeepTheDocumentsLayoutNotTheSelectorsStaleOne)
{
    // As at reopening: the document's stored layout is set while the selector still shows another.
    QComboBox* selector = pane->angleSelector();
    ASSERT_EQ(selector->currentIndex(), 1);
    // The uuid identifies a layout across a rebuild, while the object itself is replaced; both are
    // checked below.
    const QUuid horizontal = layouts()[2]->uuid;
    document->setCurrentAngleLayout(layouts()[2]);
    document->projectAngles().angles()->generateLayouts(false);
    ASSERT_TRUE(waitUntil([&] { return selector->currentIndex() == 3; }));
    // Gives a late selector signal the chance to arrive, so a wrong switch back to the old layout
    // would show in the checks that follow.
    spinEventLoop(100);
    ASSERT_NE(document->currentAngleLayout(), nullptr);
    EXPECT_EQ(document->currentAngleLayout()->uuid, horizontal);
    EXPECT_EQ(document->currentAngleLayout(), layouts()[2]); // the rebuilt object, not the dropped one
    EXPECT_EQ(selector->currentIndex(), 3);

    // A current layout the rebuilt list no longer has gives way to the first, and that is stored.
    document->setCurrentAngleLayout(
        std::make_shared<AngleLayout>(QStringLiteral("Gone"), std::vector<AnglePosition> {}, QUuid::createUuid()));
    document->projectAngles().angles()->generateLayouts(false);
    ASSERT_TRUE(waitUntil([&] { return document->currentAngleLayout() == layouts().front(); }));
    // The setting holds the uuid in upper case without braces, so the expected text is brought
    // into the same form.
    EXPECT_EQ(document->setting(QStringLiteral("currentAngleLayout")).toString(),
        layouts().front()->uuid.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(AngleLayoutSelection, AHotKeyPicksItsOwnLayoutBeforeTheBoardsKeys)
{
    // Two layouts of one title: the key of the second picks the second.
    layouts()[2]->title = layouts()[1]->title;
    layouts()[2]->hotkey = HotKey(QStringLiteral("k"), KeyCodes::Key::K, 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    EXPECT_TRUE(document->handleKeyDown(press));
    // With both titles equal, a lookup by title would have stopped at layouts()[1].
    EXPECT_EQ(document->currentAngleLayout(), layouts()[2]);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
    // No layout has this key, so false tells the caller that the key is still free for other uses.
    EXPECT_FALSE(pane->selectAngleLayout(other));
}

TEST_F(AngleLayoutSelection, DotsFollowTheSettingWithTheirLayoutsIndexAsTag)
{
    // With one layout that is not a system layout, modes 2 and 3 give different lists: everything
    // but index 1, and index 1 alone.
    layouts()[1]->systemLayout = false; // as a stored preset
    std::vector<int> all(layouts().size());
    std::vector<int> system;
    for (size_t i = 0; i < layouts().size(); ++i) {
        all[i] = int(i);
        if (layouts()[i]->systemLayout)
            system.push_back(int(i));
    }
    // Mode 0 shows no dots, 1 all layouts, 2 the system layouts and 3 the others. Any other
    // number, or text that is no number, counts as no dots. The tags keep the index in the full
    // list even when some layouts are left out.
    struct Case {
        QVariant mode;
        std::vector<int> tags;
    } cases[] = {
        { 0, {} }, { 1, all }, { 2, system }, { 3, { 1 } }, { 7, {} }, { QStringLiteral("many"), {} }, // not a number
    };
    for (const Case& c : cases) {
        Preferences::set(QString::fromLatin1(P::Playback::showMultiAngleDots), c.mode);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::toggleAngleLayoutDots), nullptr);
        // Read without waiting, because the dots are rebuilt while the notification is being
        // posted.
        EXPECT_EQ(dotTags(), c.tags) << c.mode.toString().toStdString();
        EXPECT_EQ(pane->multiAngleStackView()->isVisible(), !c.tags.empty());
    }
    Preferences::set(QString::fromLatin1(P::Playback::showMultiAngleDots), 1);
    // No notification is posted this time, so the dots have to be rebuilt by a direct call.
    pane->rebuildAngleDots();
    auto dots = pane->angleDots();
    ASSERT_EQ(dots.size(), layouts().size());
    EXPECT_EQ(dots[2]->popupText, QStringLiteral("Switch to %1").arg(layouts()[2]->title));
    auto before = item();
    dots[2]->click();
    EXPECT_EQ(document->currentAngleLayout(), layouts()[2]);
    ASSERT_TRUE(waitForNewItem(before));
}

TEST_F(AngleLayoutSelection, ASwitchRewindsNeverBeforeZeroAndKeepsTheRate)
{
    // The rewind is longer than the time played: 2.0 - 3.0 would give -1.0, which must become 0.
    Preferences::set(QString::fromLatin1(P::Playback::videoAngleSwitchRewindTime), 3.0);
    pane->seekToSeconds(2.0);
    // The seek has to arrive before the switch, otherwise the rewind would be taken from another
    // time.
    ASSERT_TRUE(waitUntil([&] { return std::abs(pane->mainPlayer()->currentTime().seconds() - 2.0) < 0.05; }));
    pane->mainPlayer()->setRate(0.5);
    auto before = item();
    pane->angleSelectorActivated(3);
    ASSERT_TRUE(waitForNewItem(before));
    EXPECT_DOUBLE_EQ(document->mainVideo()->currentTime(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer()->rate() == 0.5; }));
    // The new item may already be playing at half speed, so its time need not be exactly 0.
    // Anything below 1.0 still proves the rewind, since the switch happened at about 2.0.
    EXPECT_LT(pane->mainPlayer()->currentTime().seconds(), 1.0);
}

TEST_F(AngleLayoutSelection, ThePopoverFollowsTheDotUnderThePointer)
{
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    MultiAngleButton a(QIcon(), {}, window.get());
    MultiAngleButton b(QIcon(), {}, window.get());
    MultiAngleButton silent(QIcon(), {}, window.get());
    a.popupText = QStringLiteral("Switch to A");
    b.popupText = QStringLiteral("Switch to a layout with a much longer title");
    // Events are sent straight to the buttons, so the test decides their order and does not depend
    // on the real pointer.
    auto enter = [](QWidget& button) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(&button, &event);
    };
    auto leave = [](QWidget& button) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &event);
    };
    // One popover is shared by all buttons, so it is closed first to start from a known state.
    MultiAnglePopover& popover = MultiAnglePopover::shared();
    popover.close();
    enter(silent);
    EXPECT_FALSE(popover.isVisible()); // no text, no popover
    enter(a);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.text(), *a.popupText);
    const int narrow = popover.width();
    enter(b);
    // Only the button whose text is showing may close the popover; otherwise moving from one dot
    // to the next would hide the new text.
    leave(a); // A's exit arrives after B's enter
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.text(), *b.popupText);
    EXPECT_GT(popover.width(), narrow);
    EXPECT_EQ(popover.height(), 35);
    leave(b);
    EXPECT_FALSE(popover.isVisible());
}

// The names as the analyst sees them: each in its angle's cell of the picture, half a text height inside its
// top-left corner, following layout switches and resizes; the setting's toggle hides and shows them.
TEST_F(AngleLayoutSelection, AngleNamesSitInTheirAnglesCellsAndFollowTheSetting)
{
    const QString key = QString::fromLatin1(P::Playback::showAngleNameOnVideo);
    // The preference is stored before the notification is posted, so whoever reacts to it reads
    // the new value.
    const auto toggle = [&](bool on) {
        Preferences::set(key, on);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::toggleAngleNameOnVideo), nullptr);
    };
    toggle(true);
    PlayerViewCustom* view = pane->mainVideoPlayer();
    // The labels are fetched anew on every call, because a layout switch replaces them.
    const auto labels = [&] { return view->angleNameLayers().textLayers(); };
    const auto names = [&] {
        QStringList shown;
        for (const auto& label : labels())
            shown << label->string;
        return shown;
    };
    // Where each label belongs: the layout's picture fitted into the view, then the position's cell in it.
    const auto checkPlaces = [&](const std::shared_ptr<AngleLayout>& layout) {
        // Fits the picture as the player does, centred and with its proportions kept. A 640 x 480
        // picture in a 480 x 320 view would become about 427 x 320, with a margin of about 27
        // pixels on the left and right.
        const QSizeF fitted = QSizeF(layout->renderSize()).scaled(QSizeF(view->size()), Qt::KeepAspectRatio);
        const QRectF picture(QPointF((view->width() - fitted.width()) / 2, (view->height() - fitted.height()) / 2), fitted);
        ASSERT_EQ(labels().size(), layout->positions.size());
        for (size_t i = 0; i < labels().size(); ++i) {
            const AnglePosition& position = layout->positions[i];
            // x and y are fractions of the whole picture, while scale is measured in the layout's
            // own units: a scale of 1 in a layout 2 wide takes half the picture's width.
            const QRectF cell(picture.left() + position.x * picture.width(), picture.top() + position.y * picture.height(),
                position.scale / layout->width * picture.width(), position.scale / layout->height * picture.height());
            const QRectF frame = labels()[i]->frame();
            SCOPED_TRACE(layout->title.toStdString() + " / " + labels()[i]->string.toStdString());
            EXPECT_GT(frame.height(), 0);
            // The inset is half the label's own height on both axes, with one pixel allowed for
            // rounding.
            EXPECT_NEAR(frame.left(), cell.left() + frame.height() / 2, 1);
            EXPECT_NEAR(frame.top(), cell.top() + frame.height() / 2, 1);
            EXPECT_TRUE(cell.contains(frame));
            EXPECT_FALSE(labels()[i]->hidden);
            EXPECT_EQ(labels()[i]->opacity, 1);
        }
    };
    const QStringList one { QStringLiteral("wide") }, both { QStringLiteral("wide"), QStringLiteral("close") };
    ASSERT_TRUE(waitUntil([&] { return names() == one; }));
    checkPlaces(layouts()[0]);

    // "2 angles horizontal", then "2 angles vertical".
    for (size_t index : { size_t(2), size_t(3) }) {
        const auto before = item();
        pane->angleSelectorActivated(int(index) + 1);
        ASSERT_TRUE(waitForNewItem(before));
        // Both layouts show the same two names, so the names alone do not prove that the second
        // switch is done. The frames must differ too, as labels that are not placed yet could
        // share one.
        ASSERT_TRUE(waitUntil([&] { return names() == both && labels()[1]->frame() != labels()[0]->frame(); }));
        checkPlaces(layouts()[index]);
    }
    window->resize(640, 300);
    // The pane still shows layouts()[3] from the last round of the loop. Waiting for the view's
    // new size keeps the places from being checked against the old one.
    ASSERT_TRUE(waitUntil([&] { return view->size() != QSize(480, 320) && labels().size() == 2; }));
    checkPlaces(layouts()[3]);

    // Off: still built, hidden, and no longer on the picture.
    const QRect place = labels()[0]->frame().toAlignedRect();
    const QImage shown = view->grab().toImage().copy(place);
    toggle(false);
    // Switching the names off only sets the hidden flag; the labels and their texts stay in the
    // list.
    ASSERT_EQ(names(), both);
    for (const auto& label : labels())
        EXPECT_TRUE(label->hidden);
    EXPECT_NE(view->grab().toImage().copy(place), shown);
    toggle(true);
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_FALSE(labels()[0]->hidden);
    // Nothing starts playback here, so the video behind the label stays the same and the crop must
    // match the first one exactly.
    EXPECT_EQ(view->grab().toImage().copy(place), shown);
}

} // namespace
