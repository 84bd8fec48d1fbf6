/*
 * Builds a row of playback controls that takes state in through operations posted by onMain and
 * sends the user's choices out as signals. The position slider counts in milliseconds, while
 * updates and signals use seconds. It shares its place with the range slider: setResizeRange
 * switches to the range, setTickMarks switches back, and m_resizingMode decides which of the two
 * feeds the time labels and positionChosen. m_updatingSlider marks slider changes made by code, so
 * that playback progress is not sent back as a seek. The overlay and caption switches are stored
 * here, whereas volume and rate are just read.
 */
#include "subvideo/ui/SubVideoVideoControlsViewController.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoPresentation.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "video/AngleLayout.h"
#include "widgets/RangeSlider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Dynamic property that keeps the name of the icon for a button's present state, next to the
// standard icon actually drawn, so the state can be read back by name.
constexpr const char* iconNameProperty = "imageName";

using P = PreferenceIdentifier;

// Makes a flat button that never takes the keyboard focus, so a click leaves key handling where it
// was. The parent owns it; the caller still has to add it to the layout.
QToolButton* barButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

// Only a stored false hides the texts.
bool overlayShown()
{
    const QVariant stored = Preferences::get(QString::fromLatin1(P::Playback::Sub::showOverlaySubVideo), true);
    // The type is tested before the value: a stored string "false" is not a Boolean and therefore
    // leaves the texts shown.
    return stored.typeId() != QMetaType::Bool || stored.toBool();
}

float storedVolume()
{
    bool isNumber = false;
    const float volume = Preferences::get(P::Playback::Sub::volumeSubVideo, 1.0f).toFloat(&isNumber);
    // A value that does not convert to a number counts as full volume, and one outside the range
    // is pulled in: 1.7 gives 1.0 and -0.2 gives 0.
    return isNumber ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

// Slider units from seconds, rounded to the nearest: 1.2346 becomes 1235. Negative times become 0,
// the slider's lower end.
int toMilliseconds(double seconds)
{
    return int(std::lround(std::max(0.0, seconds) * 1000));
}

} // namespace

SubVideoVideoControlsViewController::SubVideoVideoControlsViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("SubVideoVideoControlsViewController"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(6, 4, 6, 4);

    m_playPauseButton = new QToolButton(this);
    m_playPauseButton->setObjectName(QStringLiteral("playPauseButton"));
    m_playPauseButton->setFocusPolicy(Qt::NoFocus);
    connect(m_playPauseButton, &QToolButton::clicked, this, &SubVideoVideoControlsViewController::playPauseClicked);
    bar->addWidget(m_playPauseButton);

    m_playedTimeLabel = new QLabel(Functions::timeString(0), this);
    m_playedTimeLabel->setObjectName(QStringLiteral("playedTimeLabel"));
    bar->addWidget(m_playedTimeLabel);

    m_slider = new NSSliderCellSubVideo(this);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // A choice equal to the position shown is no change; one equal to an earlier choice that playback has
        // since moved away from is.
        if (m_updatingSlider)
            m_previousSliderValue = value;
        else
            sliderChanged(value);
    });
    bar->addWidget(m_slider, 1);

    // Takes the same stretch as the position slider. One of the two is hidden at a time, so the
    // visible one fills the middle of the bar.
    m_rangeSlider = new RangeSlider(this);
    m_rangeSlider->setObjectName(QStringLiteral("rangeSlider"));
    m_rangeSlider->onControlChanged = [this](RangeSlider& range) { rangeChanged(range); };
    m_rangeSlider->hide();
    bar->addWidget(m_rangeSlider, 1);

    m_unplayedTimeLabel = new QLabel(QStringLiteral("-") + Functions::timeString(0), this);
    m_unplayedTimeLabel->setObjectName(QStringLiteral("unplayedTimeLabel"));
    bar->addWidget(m_unplayedTimeLabel);

    m_angleLayoutSelectorButton = new QToolButton(this);
    m_angleLayoutSelectorButton->setObjectName(QStringLiteral("angleLayoutSelectorButton"));
    m_angleLayoutSelectorButton->setFocusPolicy(Qt::NoFocus);
    m_angleLayoutSelectorButton->setPopupMode(QToolButton::InstantPopup);
    m_angleLayoutSelectorButton->setText(localized("Layout", "angle layout menu in sub video player"));
    m_angleLayoutMenu = new QMenu(m_angleLayoutSelectorButton);
    m_angleLayoutSelectorButton->setMenu(m_angleLayoutMenu);
    // Stays disabled until updateLayoutMenu has put at least one item into the menu.
    m_angleLayoutSelectorButton->setEnabled(false);

    m_pauseAfterButton = barButton(this, "presentationPauseAfterHighlightButton");
    connect(m_pauseAfterButton, &QToolButton::clicked, this,
        &SubVideoVideoControlsViewController::pauseAfterHighlightClicked);
    bar->addWidget(m_pauseAfterButton);
    m_playbackModeButton = barButton(this, "presentationPlaybackModeButton");
    // The text beside the icon is needed for the "1" that tells repeating once from repeating
    // without end.
    m_playbackModeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(
        m_playbackModeButton, &QToolButton::clicked, this, &SubVideoVideoControlsViewController::playbackModeClicked);
    bar->addWidget(m_playbackModeButton);

    m_playbackRatePopUpButton = new QComboBox(this);
    m_playbackRatePopUpButton->setObjectName(QStringLiteral("playbackRatePopUpButton"));
    m_playbackRatePopUpButton->setFocusPolicy(Qt::NoFocus);
    for (float rate : SubVideoPresentation::offeredSpeeds())
        m_playbackRatePopUpButton->addItem(SubVideoPresentation::rateTitle(rate));
    m_playbackRatePopUpButton->setToolTip(localized("Playback rate", "tooltip in sub video player"));
    connect(m_playbackRatePopUpButton, &QComboBox::textActivated, this,
        &SubVideoVideoControlsViewController::playbackRateChosen);
    bar->addWidget(m_playbackRatePopUpButton);

    m_volumeButton = barButton(this, "volumeButton");
    m_volumeButton->setToolTip(localized("Volume", "tooltip in sub video player"));
    connect(m_volumeButton, &QToolButton::clicked, this, &SubVideoVideoControlsViewController::showVolumePopover);
    bar->addWidget(m_volumeButton);

    m_showHideOverlayButton = barButton(this, "showHideOverlayButton");
    m_showHideOverlayButton->setText(QStringLiteral("Aa"));
    m_showHideOverlayButton->setCheckable(true);
    connect(
        m_showHideOverlayButton, &QToolButton::clicked, this, &SubVideoVideoControlsViewController::toggleOverlayText);
    bar->addWidget(m_showHideOverlayButton);

    bar->addWidget(m_angleLayoutSelectorButton);

    // Presentation on a second screen comes later: the button shows its state, off.
    m_presentationModeButton = barButton(this, "presentationModeButton");
    m_presentationModeButton->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    m_presentationModeButton->setCheckable(true);
    m_presentationModeButton->setChecked(false);
    m_presentationModeButton->setToolTip(localized("Presentation mode", "tooltip in sub video player"));
    setUpPresentationMenu();
    bar->addWidget(m_presentationModeButton);

    m_fullscreenButton = barButton(this, "fullscreenButton");
    m_fullscreenButton->setToolTip(localized("Full screen", "tooltip in sub video player"));
    connect(m_fullscreenButton, &QToolButton::clicked, this, &SubVideoVideoControlsViewController::toggleFullScreen);
    bar->addWidget(m_fullscreenButton);

    // Gives the buttons a first appearance before the player view reports anything. The
    // pause-after and play-mode buttons start disabled; a stored rate that has no item leaves the
    // pop-up's selection alone.
    updatePlayPauseButton(false);
    updatePauseAfterButton(false, false);
    updatePlaybackModeButton(false, PlaylistHighlightPlaybackMode::Normal);
    showPlaybackRate(Preferences::getFloat(P::Playback::Sub::playbackRateSubVideo, 1.0f));
    updateOverlayButton(overlayShown());
    updateVolumeIcon(storedVolume());
    updateFullScreenIcon(false);
}

SubVideoVideoControlsViewController::~SubVideoVideoControlsViewController() = default;

// Posts work to the main thread. The pointer is tested when the work runs, not when it is posted,
// so work still waiting when the bar is destroyed does nothing. The bar is passed in as an
// argument so that callers need not capture this.
void SubVideoVideoControlsViewController::onMain(std::function<void(SubVideoVideoControlsViewController&)> work)
{
    QPointer<SubVideoVideoControlsViewController> self(this);
    runOnMain([self, work = std::move(work)] {
        if (self)
            work(*self);
    });
}

void SubVideoVideoControlsViewController::updatePlayPauseButton(bool playing)
{
    onMain([playing](SubVideoVideoControlsViewController& bar) {
        QToolButton* button = bar.m_playPauseButton;
        button->setIcon(bar.style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        button->setProperty(iconNameProperty, playing ? QStringLiteral("pause.fill") : QStringLiteral("play-fill"));
        button->setToolTip(playing ? localized("Pause video", "tooltip in sub video player")
                                   : localized("Play video", "tooltip in sub video player"));
    });
}

void SubVideoVideoControlsViewController::updatePosition(double seconds)
{
    onMain([seconds](SubVideoVideoControlsViewController& bar) {
        // While resizing, positions come in relative to the range's minimum: with a minimum of
        // 100, a position of 5 stands for 105. rangeChanged subtracts the same minimum on the way
        // out.
        const double shown = bar.m_resizingMode ? seconds + bar.m_rangeSlider->minValue() : seconds;
        // setValue emits valueChanged before it returns, so the flag must be up around the call.
        // The handler then just records the value; without the flag each playback update would be
        // emitted as positionChosen and seek the player.
        bar.m_updatingSlider = true;
        bar.m_slider->setValue(toMilliseconds(shown));
        bar.m_updatingSlider = false;
        bar.updateTimeLabels();
    });
}

void SubVideoVideoControlsViewController::setResizeRange(double minimum, double maximum, double start, double end)
{
    onMain([=](SubVideoVideoControlsViewController& bar) {
        bar.m_resizingMode = true;
        // Set without hearing it back; the start knob is the active one.
        RangeSlider& range = *bar.m_rangeSlider;
        // m_resizingMode is already true here, so a change heard during the setup could pass
        // through rangeChanged and move the playback with a half-set range.
        range.controlChangedEnabled = false;
        range.setMinValue(minimum);
        range.setMaxValue(maximum);
        const double length = maximum - minimum;
        // The handles are placed as fractions of the range: from 10 to 30, a start of 15 and an
        // end of 25 give 0.25 and 0.75. A range without length selects all of it, 0 to 1, instead
        // of dividing by zero.
        range.setSelection({ length > 0 ? (start - minimum) / length : 0, length > 0 ? (end - minimum) / length : 1 });
        // A knob stays marked as active even when nobody is dragging it. rangeChanged and
        // toggleActiveRangeHandle do nothing without one.
        range.currentSliderDragging = RangeSlider::DraggedSlider::start;
        range.controlChangedEnabled = true;
        bar.m_slider->hide();
        range.show();
        bar.updateTimeLabels();
    });
}

// Besides setting the marks, this is the way out of resizing: it clears the mode and the active
// knob and brings the position slider back.
void SubVideoVideoControlsViewController::setTickMarks(std::vector<double> tickMarks, double duration)
{
    onMain([tickMarks = std::move(tickMarks), duration](SubVideoVideoControlsViewController& bar) mutable {
        bar.m_resizingMode = false;
        bar.m_rangeSlider->currentSliderDragging.reset();
        bar.m_rangeSlider->hide();
        bar.m_slider->show();
        // A shorter duration can force the slider's value down, say from 90000 to 60000 when the
        // duration becomes 60 seconds. That emits valueChanged too, and it must not count as the
        // user's choice.
        bar.m_updatingSlider = true;
        bar.m_slider->setRange(0, toMilliseconds(duration));
        bar.m_updatingSlider = false;
        bar.m_slider->setTickMarks(std::move(tickMarks));
        // Has to follow both the change of mode and the new range, since the labels are computed
        // from them.
        bar.updateTimeLabels();
    });
}

void SubVideoVideoControlsViewController::setStillFrameMarks(std::vector<std::pair<double, double>> fractions)
{
    onMain([fractions = std::move(fractions)](SubVideoVideoControlsViewController& bar) mutable {
        bar.m_slider->setStillFrames(std::move(fractions));
    });
}

void SubVideoVideoControlsViewController::setAnimatedDrawingMarks(std::vector<double> starts, std::vector<double> ends)
{
    onMain([starts = std::move(starts), ends = std::move(ends)](SubVideoVideoControlsViewController& bar) mutable {
        bar.m_slider->setAnimatedDrawingMarks(std::move(starts), std::move(ends));
    });
}

void SubVideoVideoControlsViewController::updateLayoutMenu(
    std::vector<std::shared_ptr<AngleLayout>> layouts, std::shared_ptr<AngleLayout> current)
{
    onMain([layouts = std::move(layouts), current = std::move(current)](SubVideoVideoControlsViewController& bar) {
        // Clearing the menu deletes the actions it owns, so the hot-key list that points to them
        // is rebuilt along with it.
        bar.m_angleLayoutMenu->clear();
        bar.m_angleLayoutHotKeys.clear();
        for (const auto& layout : layouts) {
            if (!layout)
                continue;
            if (SubVideoPresentation::isPictureLayout(layout))
                continue;
            QAction* item = bar.m_angleLayoutMenu->addAction(layout->title);
            item->setCheckable(true);
            // Layouts are matched by uuid rather than by pointer, so another object with the same
            // uuid counts as the current one. Without a current layout nothing is checked and the
            // button keeps its text.
            item->setChecked(current && layout->uuid == current->uuid);
            if (layout->hotkey)
                bar.m_angleLayoutHotKeys.emplace_back(item, *layout->hotkey);
            // The handler keeps copies of the uuid and the title and so does not hold on to the
            // layout itself.
            const QUuid uuid = layout->uuid;
            QPointer<SubVideoVideoControlsViewController> self(&bar);
            QObject::connect(item, &QAction::triggered, &bar, [self, item, uuid, title = layout->title] {
                if (!self)
                    return;
                // Makes the items behave as one exclusive choice. Choosing the item that is
                // already checked has just unchecked it, and this loop checks it again. setChecked
                // does not emit triggered, so the handler is not entered a second time.
                for (QAction* other : self->m_angleLayoutMenu->actions())
                    other->setChecked(other == item);
                // The button names the layout shown.
                self->m_angleLayoutSelectorButton->setText(title);
                emit self->angleLayoutChosen(uuid);
            });
        }
        // The menu can end up empty although layouts were given, because null ones and picture
        // layouts are left out.
        bar.m_angleLayoutSelectorButton->setEnabled(!bar.m_angleLayoutMenu->isEmpty());
        if (current)
            bar.m_angleLayoutSelectorButton->setText(current->title);
    });
}

bool SubVideoVideoControlsViewController::chooseAngleLayoutForKey(const QKeyEvent& event)
{
    for (const auto& [item, hotkey] : m_angleLayoutHotKeys) {
        if (item && hotkey.matches(event)) {
            // Triggering the action takes the same path as a click in the menu, check marks and
            // button text included. Returning at once means the list is not walked any further,
            // even if a listener has changed it.
            item->trigger();
            return true;
        }
    }
    return false;
}

// Converts the two handles' places on the slider back into seconds, the reverse of what
// setResizeRange does with start and end.
std::pair<double, double> SubVideoVideoControlsViewController::rangeSelection() const
{
    return { m_rangeSlider->valueOf(m_rangeSlider->start()), m_rangeSlider->valueOf(m_rangeSlider->end()) };
}

void SubVideoVideoControlsViewController::toggleActiveRangeHandle()
{
    RangeSlider& range = *m_rangeSlider;
    if (!m_resizingMode || !range.currentSliderDragging)
        return;
    using Knob = RangeSlider::DraggedSlider;
    range.currentSliderDragging = range.currentSliderDragging == Knob::start ? Knob::end : Knob::start;
    range.update();
    // Neither handle has moved, so rangeChanged is called directly to send the playback to the
    // newly active knob.
    rangeChanged(range);
}

// The playback follows the active knob.
void SubVideoVideoControlsViewController::rangeChanged(RangeSlider& range)
{
    if (!m_resizingMode || !range.currentSliderDragging)
        return;
    const auto [start, end] = rangeSelection();
    const double knob = range.currentSliderDragging == RangeSlider::DraggedSlider::end ? end : start;
    updateTimeLabels();
    // The position goes out relative to the range's minimum: with a minimum of 100 and the active
    // knob at 112, listeners get 12.
    emit positionChosen(knob - range.minValue());
}

double SubVideoVideoControlsViewController::sliderSeconds() const
{
    return m_slider->value() / 1000.0;
}

void SubVideoVideoControlsViewController::sliderChanged(int milliseconds)
{
    // m_previousSliderValue holds the last value from either side, playback or user. It starts at
    // -1, which lies below the slider's range, so no real position matches it at first.
    if (milliseconds == m_previousSliderValue)
        return;
    m_previousSliderValue = milliseconds;
    updateTimeLabels();
    // While resizing, rangeChanged reports positions instead, measured from the range's minimum;
    // the hidden slider must not send a second, differently based one.
    if (!m_resizingMode)
        emit positionChosen(milliseconds / 1000.0);
}

// While resizing, the two labels show the ends of the selection. Otherwise they show the position
// and, with a minus sign, the time left: a maximum of 90000 and a value of 30000 give 30 seconds
// played and 60 remaining.
void SubVideoVideoControlsViewController::updateTimeLabels()
{
    if (m_resizingMode) {
        const auto [start, end] = rangeSelection();
        m_playedTimeLabel->setText(Functions::timeString(start));
        m_unplayedTimeLabel->setText(Functions::timeString(end));
        return;
    }
    const double remaining = std::max(0.0, (m_slider->maximum() - m_slider->value()) / 1000.0);
    m_playedTimeLabel->setText(Functions::timeString(sliderSeconds()));
    m_unplayedTimeLabel->setText(QStringLiteral("-") + Functions::timeString(remaining));
}

// Icon and tooltip describe the setting in force, not what a click would do. A click just emits
// pauseAfterHighlightClicked, so the button changes when the new state is passed in here.
void SubVideoVideoControlsViewController::updatePauseAfterButton(bool enabled, bool pauseAfter)
{
    onMain([enabled, pauseAfter](SubVideoVideoControlsViewController& bar) {
        QToolButton* button = bar.m_pauseAfterButton;
        button->setEnabled(enabled);
        button->setIcon(bar.style()->standardIcon(pauseAfter ? QStyle::SP_MediaPause : QStyle::SP_MediaSkipForward));
        button->setProperty(
            iconNameProperty, pauseAfter ? QStringLiteral("playpause") : QStringLiteral("forward.end"));
        button->setToolTip(pauseAfter
                ? localized("Pause after this highlight", "tooltip in sub video player")
                : localized("Continue playing after this highlight", "tooltip in sub video player"));
    });
}

void SubVideoVideoControlsViewController::updatePlaybackModeButton(bool enabled, PlaylistHighlightPlaybackMode mode)
{
    onMain([enabled, mode](SubVideoVideoControlsViewController& bar) {
        QToolButton* button = bar.m_playbackModeButton;
        button->setEnabled(enabled);
        // The two repeating modes share one standard icon and differ by the text "1". The button
        // is reused across modes, so the others must empty the text or the "1" would remain.
        switch (mode) {
        case PlaylistHighlightPlaybackMode::Normal:
            button->setIcon(bar.style()->standardIcon(QStyle::SP_ArrowRight));
            button->setText(QString());
            button->setProperty(iconNameProperty, QStringLiteral("arrow.turn.up.right"));
            button->setToolTip(localized("Play highlight once", "tooltip in sub video player"));
            break;
        case PlaylistHighlightPlaybackMode::RepeatOnce:
            button->setIcon(bar.style()->standardIcon(QStyle::SP_BrowserReload));
            button->setText(QStringLiteral("1"));
            button->setProperty(iconNameProperty, QStringLiteral("repeat.1"));
            button->setToolTip(localized("Repeat highlight once", "tooltip in sub video player"));
            break;
        case PlaylistHighlightPlaybackMode::Repeat:
            button->setIcon(bar.style()->standardIcon(QStyle::SP_BrowserReload));
            button->setText(QString());
            button->setProperty(iconNameProperty, QStringLiteral("repeat"));
            button->setToolTip(localized("Continue repeating this highlight", "tooltip in sub video player"));
            break;
        }
    });
}

void SubVideoVideoControlsViewController::showPlaybackRate(float rate)
{
    onMain([rate](SubVideoVideoControlsViewController& bar) {
        // The rate is found by its title, so it has to be formatted by the same rateTitle that
        // filled the pop-up. Setting the index from code does not emit textActivated, hence
        // playbackRateChosen stays silent.
        const int index = bar.m_playbackRatePopUpButton->findText(SubVideoPresentation::rateTitle(rate));
        if (index >= 0)
            bar.m_playbackRatePopUpButton->setCurrentIndex(index);
    });
}

// Both limits belong to the outer steps: 0.25 still gives "speaker" and 0.75 already gives
// "speaker.wave.2", while 0.5 falls between them. Just an exact 0 counts as muted.
QString SubVideoVideoControlsViewController::volumeIconName(float volume)
{
    if (volume == 0)
        return QStringLiteral("speaker.slash");
    if (volume <= 0.25f)
        return QStringLiteral("speaker");
    if (volume >= 0.75f)
        return QStringLiteral("speaker.wave.2");
    return QStringLiteral("speaker.wave.1");
}

// Changes the button directly rather than through onMain, so it must be called on the main thread.
// Two standard icons stand for the four names, and the property keeps the finer distinction.
void SubVideoVideoControlsViewController::updateVolumeIcon(float volume)
{
    const QString name = volumeIconName(volume);
    m_volumeButton->setIcon(style()->standardIcon(
        name == QLatin1String("speaker.slash") ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    m_volumeButton->setProperty(iconNameProperty, name);
}

void SubVideoVideoControlsViewController::showVolumePopover()
{
    // Built once and then reused, so the slider's connection is made a single time. Until the
    // first opening, volumePopover and volumeSlider return null.
    if (!m_volumePopover) {
        m_volumePopover = new QWidget(this, Qt::Popup);
        m_volumePopover->setObjectName(QStringLiteral("volumePopover"));
        auto* layout = new QVBoxLayout(m_volumePopover);
        layout->setContentsMargins(6, 6, 6, 6);
        m_volumeSlider = new QSlider(Qt::Vertical, m_volumePopover);
        m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
        m_volumeSlider->setRange(0, 100);
        m_volumeSlider->setFixedHeight(105);
        // Slider steps are hundredths: 37 is sent as 0.37. The volume is not stored here, and the
        // next opening reads the setting again, so a listener has to store it for the choice to
        // last.
        connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
            const float volume = value / 100.0f;
            updateVolumeIcon(volume);
            emit volumeChosen(volume);
        });
        layout->addWidget(m_volumeSlider);
    }
    {
        // Showing the stored volume must not be announced as a choice. The blocker ends with this
        // block, before the popup opens, so the user's own moves are heard.
        const QSignalBlocker quiet(m_volumeSlider);
        m_volumeSlider->setValue(int(std::lround(storedVolume() * 100)));
    }
    // The size must be settled first, because the position below is computed from the popup's
    // width and height.
    m_volumePopover->adjustSize();
    // This is the button's top left corner on the screen; the popup is centred on the button and
    // sits directly above it. For a button at x 500 that is 30 wide and a popup 40 wide, the left
    // edge comes to 500 - 5 = 495.
    const QPoint below = m_volumeButton->mapToGlobal(QPoint(0, 0));
    m_volumePopover->move(
        below.x() + (m_volumeButton->width() - m_volumePopover->width()) / 2, below.y() - m_volumePopover->height());
    m_volumePopover->show();
}

// Sets the check mark explicitly, so the button agrees with the setting whether the change came
// from a click or from a direct call.
void SubVideoVideoControlsViewController::updateOverlayButton(bool shown)
{
    m_showHideOverlayButton->setChecked(shown);
    m_showHideOverlayButton->setProperty(
        iconNameProperty, shown ? QStringLiteral("dock.rectangle") : QStringLiteral("slash.rectangle"));
    m_showHideOverlayButton->setToolTip(shown ? localized("Hide overlay text", "hide overlay in sub video")
                                              : localized("Show overlay text", "hide overlay in sub video"));
}

void SubVideoVideoControlsViewController::toggleOverlayText()
{
    // The new state is derived from the stored setting, not from the button, whose check mark a
    // click has already flipped. It is stored before the signal goes out, so listeners that read
    // the setting find the new value.
    const bool shown = !overlayShown();
    Preferences::set(P::Playback::Sub::showOverlaySubVideo, shown);
    updateOverlayButton(shown);
    emit overlayToggled();
}

void SubVideoVideoControlsViewController::toggleFullScreen()
{
    QWidget* top = window();
    // Without a parent window the bar would be its own top-level widget, and it must not go full
    // screen by itself.
    if (!top || top == this)
        return;
    if (top->isFullScreen()) {
        top->showNormal();
        didExitFullScreen();
    } else {
        top->showFullScreen();
        didEnterFullScreen();
    }
}

// The icon does not watch the window. When full screen is entered or left by other means than
// toggleFullScreen, this method or didExitFullScreen must be called to keep it right.
void SubVideoVideoControlsViewController::didEnterFullScreen()
{
    updateFullScreenIcon(true);
}

void SubVideoVideoControlsViewController::didExitFullScreen()
{
    updateFullScreenIcon(false);
}

void SubVideoVideoControlsViewController::updateFullScreenIcon(bool fullScreen)
{
    m_fullscreenButton->setIcon(
        style()->standardIcon(fullScreen ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    m_fullscreenButton->setProperty(iconNameProperty,
        fullScreen ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                   : QStringLiteral("arrow.up.left.and.arrow.down.right"));
}

namespace {

// The captions of the presentation screen by menu tag.
const char* presentationCaptionKey(int tag)
{
    using Presentation = PreferenceIdentifier::Playback::Sub::Presentation;
    switch (tag) {
    case 0:
        return Presentation::subVideoPresentationShowName;
    case 1:
        return Presentation::subVideoPresentationShowEvents;
    case 2:
        return Presentation::subVideoPresentationShowComment;
    default:
        // Null tells setUpPresentationMenu to leave an item with an unknown tag as it is.
        return nullptr;
    }
}

// Property in which each caption item carries its settings key, so that presentationItemToggled
// needs nothing but the item.
const char* const presentationCaptionKeyProperty = "storedValue";

// A caption shows unless false is stored (or registered).
bool presentationCaptionShown(const QString& key)
{
    // A missing value arrives as an invalid variant, whose type is not Boolean, and so counts as
    // shown.
    const QVariant stored = UserDefaults::standard().objectForKey(key);
    return stored.typeId() != QMetaType::Bool || stored.toBool();
}

} // namespace

// Builds the menu on the first call and reads the check marks from the settings on every call, so
// calling it again refreshes the items without adding more.
void SubVideoVideoControlsViewController::setUpPresentationMenu()
{
    if (!m_presentationMenu) {
        m_presentationMenu = new QMenu(m_presentationModeButton);
        m_presentationMenu->setObjectName(QStringLiteral("presentationMenu"));
        const QString titles[] = { localized("Show name", "presentation caption menu item"),
            localized("Show events", "presentation caption menu item"),
            localized("Show comment", "presentation caption menu item") };
        // The tag is both the index into titles and the case in presentationCaptionKey, so the two
        // orders must be changed together.
        for (int tag = 0; tag < 3; ++tag) {
            QAction* item = m_presentationMenu->addAction(titles[tag]);
            item->setProperty(Functions::menuItemTagProperty, tag);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, item] { presentationItemToggled(item); });
        }
        // The arrow opens the captions; the button itself still switches presentation mode.
        m_presentationModeButton->setMenu(m_presentationMenu);
        m_presentationModeButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    for (QAction* item : m_presentationMenu->actions()) {
        // An item without the tag property would read as 0 and be tied to the name caption, so any
        // item added to this menu needs a tag of its own.
        const char* key = presentationCaptionKey(item->property(Functions::menuItemTagProperty).toInt());
        if (!key)
            continue;
        item->setProperty(presentationCaptionKeyProperty, QString::fromLatin1(key));
        item->setChecked(presentationCaptionShown(QString::fromLatin1(key)));
    }
}

// Works from the stored setting, so the result is the same whatever the item shows at the moment:
// with nothing stored the caption counts as shown, and the first call unchecks the item and stores
// false. A null item, or one that setUpPresentationMenu has given no key, is ignored.
void SubVideoVideoControlsViewController::presentationItemToggled(QAction* item)
{
    const QString key = item ? item->property(presentationCaptionKeyProperty).toString() : QString();
    if (key.isEmpty())
        return;
    // A triggered checkable action has flipped already; a call from elsewhere flips it here.
    const bool was = presentationCaptionShown(key);
    // setChecked does not emit triggered, so this does not lead back into the method.
    item->setChecked(!was);
    Preferences::set(key, !was);
    // Comes after the setting is stored, so that a listener reading it gets the new state.
    emit presentationCaptionsToggled();
}
