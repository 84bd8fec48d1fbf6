/*
 * Switches the main video among the project's angle layouts, chosen in the selector, by hotkey, by
 * stepping to the next or by the dots over the picture. Outside capture mode these ways meet in
 * switchToAngleLayout, which makes the layout current in the document and, if the preference asks
 * for it, jumps back in time. The selector's item 0 is a title, so layout i is item i + 1, while a
 * dot carries the plain index i. In capture mode the dots choose preview layouts of the cameras
 * instead. Selector and dots hold no choice of their own: they are refilled from the current
 * layout.
 */
#include "video/ui/VideoViewController.h"

#include "media/Player.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/AnglesPreview.h"
#include "video/MainVideo.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/PlayerViewCustom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using VideoAnglesPreference = PreferenceIdentifier;

// A stored value of another type than the registered double counts as 0.
double storedRewindSeconds()
{
    const double seconds = Preferences::getDouble(QString::fromLatin1(VideoAnglesPreference::Playback::videoAngleSwitchRewindTime), 0);
    // An infinity or NaN counts as no rewind; it would otherwise enter the computation of the seek
    // target.
    return std::isfinite(seconds) ? seconds : 0;
}

// A stored value that is not an integer counts as 0 (no dots).
int storedDotsMode()
{
    return int(Preferences::getInt(QString::fromLatin1(VideoAnglesPreference::Playback::showMultiAngleDots), 0));
}

} // namespace

void VideoViewController::refillAngleSelector()
{
    // The title is read from the selector itself before clear() drops it, and goes back in as item
    // 0.
    const QString title = m_angleSelector->itemText(0);
    m_angleSelector->clear();
    m_angleSelector->addItem(title);
    // Ahead of the early returns, so that dots of former layouts also go when there is no document
    // or no angle left.
    rebuildAngleDots();
    if (!m_document)
        return;
    const auto& angles = m_document->projectAngles().angles();
    const auto& layouts
        = angles && angles->layouts() ? angles->layouts()->items : std::vector<std::shared_ptr<AngleLayout>> {};
    if (!angles || angles->items.empty() || layouts.empty())
        return;
    for (const auto& layout : layouts) {
        m_angleSelector->addItem(layout->title);
        if (layout->hotkey && !layout->hotkey->displayString().isEmpty()) {
            // The letter's case tells whether Shift is part of the hotkey: the tooltip is "A" with
            // Shift and "a" without.
            const bool shift = layout->hotkey->modifierFlags() & KeyCodes::Flag::Shift;
            const QString key
                = shift ? layout->hotkey->displayString().toUpper() : layout->hotkey->displayString().toLower();
            m_angleSelector->setItemData(m_angleSelector->count() - 1, key, Qt::ToolTipRole);
        }
    }
    if (const auto& current = m_document->currentAngleLayout()) {
        for (size_t i = 0; i < layouts.size(); ++i) {
            // Matched by uuid, as titles may repeat. When no layout matches, the title item stays
            // current.
            if (layouts[i]->uuid == current->uuid) {
                m_angleSelector->setCurrentIndex(int(i) + 1);
                break;
            }
        }
    }
}

void VideoViewController::angleSelectorActivated(int index)
{
    if (!m_document || !m_document->projectAngles().angles() || !m_document->projectAngles().angles()->layouts())
        return;
    const auto& layouts = m_document->projectAngles().angles()->layouts()->items;
    // The title item 0 becomes -1 and is ignored below.
    const int layoutIndex = index - 1;
    if (layoutIndex < 0 || layoutIndex >= int(layouts.size()))
        return;
    const auto& layout = layouts[size_t(layoutIndex)];
    // Choosing the layout that is already current does nothing: no rebuild and no rewind.
    if (m_document->currentAngleLayout() && m_document->currentAngleLayout()->uuid == layout->uuid)
        return;
    // A call from a hotkey has not moved the selector yet. Setting the index in code does not emit
    // activated.
    m_angleSelector->setCurrentIndex(index);
    switchToAngleLayout(layout);
}

void VideoViewController::switchToAngleLayout(const std::shared_ptr<AngleLayout>& layout)
{
    if (!m_document || !layout || !m_document->projectAngles().angles()
        || !m_document->projectAngles().angles()->layouts())
        return;
    const auto& layouts = m_document->projectAngles().angles()->layouts()->items;
    // Looked up by uuid so that the document gets the instance of its own list, whichever one the
    // caller holds. A layout that is no longer listed is ignored.
    auto found
        = std::find_if(layouts.begin(), layouts.end(), [&](const auto& each) { return each->uuid == layout->uuid; });
    if (found == layouts.end())
        return;
    m_document->setCurrentAngleLayout(*found);
    m_document->storeCurrentAngleLayout(); // queues the rebuild of the player item, which keeps time and rate
    // What the analyst looks at is what highlights follow: sub-video windows, playlist items and exports of
    // highlights without a layout of their own take the sub-video layout first.
    m_document->setCurrentSubVideoAngleLayout(*found);
    const double rewind = storedRewindSeconds();
    if (rewind == 0)
        return;
    Player* player = mainPlayer();
    // The rate is remembered and the player halted before the time is read, so that the target is
    // computed from a standing position.
    const double rate = player ? player->rate() : 0;
    if (player)
        player->setRate(0);
    const double now = player ? player->currentTime().seconds()
                              : (m_document->mainVideo() ? m_document->mainVideo()->currentTime() : 0);
    // With a rewind of 5, a switch at 12.5 goes to 7.5, and one at 3 goes to 0 rather than -2.
    const double target = std::max(0.0, now - rewind);
    // The main video's time is set even when there is no player to seek.
    if (MainVideo* mainVideo = m_document->mainVideo())
        mainVideo->setCurrentTime(target, false);
    if (ProjectWindows* windows = ProjectWindows::shared())
        if (ToolPane* tools = windows->toolPane(*m_document))
            tools->cancelAfterClickButtons();
    if (player) {
        m_mainVideoPlayer->seekToSeconds(target);
        // Asked during the seek, the rate applies once it lands; the rebuild then finds it.
        player->setRate(rate);
    }
}

bool VideoViewController::selectAngleLayout(const QKeyEvent& event)
{
    if (!m_document || !m_document->projectAngles().angles() || !m_document->projectAngles().angles()->layouts())
        return false;
    const auto& layouts = m_document->projectAngles().angles()->layouts()->items;
    for (size_t i = 0; i < layouts.size(); ++i) {
        // The first layout whose hotkey matches wins. The result is true even when that layout is
        // already current and nothing changes, so it tells whether the key belongs to a layout.
        if (!layouts[i]->hotkey || !layouts[i]->hotkey->matches(event))
            continue;
        // The layout itself, by its place: titles may repeat.
        angleSelectorActivated(int(i) + 1);
        return true;
    }
    return false;
}

void VideoViewController::selectNextAngleLayout()
{
    if (!m_document || !m_document->currentAngleLayout() || !m_document->projectAngles().angles()
        || !m_document->projectAngles().angles()->layouts())
        return;
    const auto& layouts = m_document->projectAngles().angles()->layouts()->items;
    const QUuid current = m_document->currentAngleLayout()->uuid;
    auto found = std::find_if(layouts.begin(), layouts.end(), [&](const auto& each) { return each->uuid == current; });
    if (found == layouts.end())
        return;
    const size_t next = size_t(found - layouts.begin()) + 1;
    // Wraps around: with three layouts and the last one current, next is 3 and index becomes 0,
    // which is item 1 of the selector. With a single layout the step leads back to the same one.
    const size_t index = next < layouts.size() ? next : 0;
    // switchToAngleLayout does not touch the selector, so it is moved here.
    m_angleSelector->setCurrentIndex(int(index) + 1);
    switchToAngleLayout(layouts[index]);
}

void VideoViewController::switchAngle(int tag)
{
    // The tag is a dot's index, in capture mode into the preview layouts, otherwise into the
    // project's. It is checked against the list as it is now, not as it was when the dot was made.
    if (m_captureMode) {
        selectPreviewLayout(tag);
        return;
    }
    if (!m_document || !m_document->projectAngles().angles() || !m_document->projectAngles().angles()->layouts())
        return;
    const auto& layouts = m_document->projectAngles().angles()->layouts()->items;
    if (tag >= 0 && tag < int(layouts.size()))
        switchToAngleLayout(layouts[size_t(tag)]);
}

std::vector<MultiAngleButton*> VideoViewController::angleDots() const
{
    // The stack's direct children are the only record of the dots; no member lists them.
    std::vector<MultiAngleButton*> dots;
    for (auto* dot : m_multiAngleStackView->findChildren<MultiAngleButton*>(Qt::FindDirectChildrenOnly))
        dots.push_back(dot);
    return dots;
}

void VideoViewController::rebuildAngleDots()
{
    for (auto* dot : angleDots())
        delete dot;
    // Hidden first, so that each early return below leaves no empty row over the picture.
    m_multiAngleStackView->hide();
    // The dots lie over what is shown: the live preview in capture mode, else the player.
    QWidget* host = m_captureMode && m_captureView ? m_captureView : m_mainVideoPlayer;
    if (host && m_multiAngleStackView->parentWidget() != host)
        m_multiAngleStackView->setParent(host);
    if (!m_document)
        return;
    // In capture mode the dots choose among the preview layouts of the cameras, else among the project's.
    std::shared_ptr<AngleLayout> current;
    std::shared_ptr<AngleLayouts> source;
    if (m_captureMode) {
        // With fewer than two pictures there is nothing to choose between; the project's angles
        // are held to the same limit below.
        if (!m_anglesPreview || m_anglesPreview->items.size() < 2)
            return;
        source = m_anglesPreview->layouts;
        current = m_selectedAnglePreviewLayout;
    } else {
        const auto& angles = m_document->projectAngles().angles();
        if (!angles || angles->items.size() < 2)
            return;
        source = angles->layouts();
        current = m_document->currentAngleLayout();
    }
    if (!source)
        return;
    const int mode = storedDotsMode();
    // Mode 1 shows a dot for each layout, 2 only for system layouts, 3 only for the others. Any
    // other value shows none.
    if (mode != 1 && mode != 2 && mode != 3)
        return;
    const auto& layouts = source->items;
    QPointer<VideoViewController> self(this);
    for (size_t i = 0; i < layouts.size(); ++i) {
        const auto& layout = layouts[i];
        if ((mode == 2 && !layout->systemLayout) || (mode == 3 && layout->systemLayout))
            continue;
        // The tag is the index in the unfiltered list, so it still fits in switchAngle when the
        // mode skips layouts: in mode 3, with two system layouts ahead of one other, the only dot
        // has tag 2.
        MultiAngleButton::addDot(
            *layout, int(i), current && current->uuid == layout->uuid,
            [self](int tag) {
                if (self)
                    self->switchAngle(tag);
            },
            m_multiAngleStackView);
    }
    // Modes 2 and 3 may have left out every layout; the stack then stays hidden.
    if (angleDots().empty())
        return;
    m_multiAngleStackView->adjustSize();
    placeAngleDots();
    m_multiAngleStackView->show();
    m_multiAngleStackView->raise();
}

void VideoViewController::placeAngleDots()
{
    QWidget* host = m_multiAngleStackView ? m_multiAngleStackView->parentWidget() : nullptr;
    if (!host)
        return;
    const QSize size = m_multiAngleStackView->sizeHint();
    // Centred, 8 above the lower edge: a stack of 60 × 20 in a host of 800 × 450 goes to x 370, y
    // 422.
    m_multiAngleStackView->setGeometry(
        (host->width() - size.width()) / 2, host->height() - size.height() - 8, size.width(), size.height());
}

void VideoViewController::reloadAngles(const Notification& notification)
{
    QPointer<VideoViewController> self(this);
    // Only the address is carried along, for the comparison below; it is never dereferenced, so
    // the object need not live until the call runs.
    const void* object = notification.object;
    runOnMain([self, object] {
        // The pane or its document may be gone by the time this runs on the main thread.
        if (!self || !self->m_document)
            return;
        const auto& angles = self->m_document->projectAngles().angles();
        if (object != angles.get())
            return; // another project's layouts
        // The document keeps its current layout by identity; the selector follows it, never the reverse.
        self->reloadPlayerItemAsync();
    });
}
