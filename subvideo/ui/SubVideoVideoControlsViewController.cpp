#include "subvideo/ui/SubVideoVideoControlsViewController.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "video/AngleLayout.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* imageNameProperty = "imageName";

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
        if (!m_updatingSlider)
            sliderChanged(value);
    });
    bar->addWidget(m_slider, 1);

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
    m_angleLayoutSelectorButton->setEnabled(false);
    bar->addWidget(m_angleLayoutSelectorButton);

    updatePlayPauseButton(false);
}

SubVideoVideoControlsViewController::~SubVideoVideoControlsViewController() = default;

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
        button->setProperty(imageNameProperty, playing ? QStringLiteral("pause.fill") : QStringLiteral("play-fill"));
        button->setToolTip(playing ? localized("Pause video", "tooltip in sub video player")
                                   : localized("Play video", "tooltip in sub video player"));
    });
}

void SubVideoVideoControlsViewController::updatePosition(double seconds)
{
    onMain([seconds](SubVideoVideoControlsViewController& bar) {
        const double shown = bar.m_resizingMode ? seconds + bar.m_rangeMinimum : seconds;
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
        bar.m_rangeMinimum = minimum;
        bar.m_rangeMaximum = maximum;
        const double length = maximum - minimum;
        bar.m_selectionStart = length > 0 ? (start - minimum) / length : 0;
        bar.m_selectionEnd = length > 0 ? (end - minimum) / length : 1;
        bar.m_activeRangeHandle = 0;
        bar.m_updatingSlider = true;
        bar.m_slider->setRange(toMilliseconds(minimum), toMilliseconds(maximum));
        bar.m_slider->setValue(toMilliseconds(start));
        bar.m_updatingSlider = false;
        bar.updateTimeLabels();
    });
}

void SubVideoVideoControlsViewController::setTickMarks(std::vector<double> tickMarks, double duration)
{
    onMain([tickMarks = std::move(tickMarks), duration](SubVideoVideoControlsViewController& bar) mutable {
        bar.m_resizingMode = false;
        bar.m_activeRangeHandle = 2;
        bar.m_updatingSlider = true;
        bar.m_slider->setRange(0, toMilliseconds(duration));
        bar.m_updatingSlider = false;
        bar.m_slider->setTickMarks(std::move(tickMarks));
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
        bar.m_angleLayoutMenu->clear();
        for (const auto& layout : layouts) {
            if (!layout)
                continue;
            QAction* item = bar.m_angleLayoutMenu->addAction(layout->title);
            item->setCheckable(true);
            item->setChecked(current && layout->uuid == current->uuid);
            // Switching the layout of a playing window is not offered here yet: the menu shows the layouts.
            item->setEnabled(false);
        }
        bar.m_angleLayoutSelectorButton->setEnabled(!bar.m_angleLayoutMenu->isEmpty());
        if (current)
            bar.m_angleLayoutSelectorButton->setText(current->title);
    });
}

std::pair<double, double> SubVideoVideoControlsViewController::rangeSelection() const
{
    const double length = m_rangeMaximum - m_rangeMinimum;
    return { m_rangeMinimum + length * m_selectionStart, m_rangeMinimum + length * m_selectionEnd };
}

void SubVideoVideoControlsViewController::toggleActiveRangeHandle()
{
    if (m_activeRangeHandle == 2)
        return;
    m_activeRangeHandle = m_activeRangeHandle == 0 ? 1 : 0;
    const auto [start, end] = rangeSelection();
    const double handle = m_activeRangeHandle == 0 ? start : end;
    emit positionChosen(handle - m_rangeMinimum);
}

double SubVideoVideoControlsViewController::sliderSeconds() const
{
    return m_slider->value() / 1000.0;
}

void SubVideoVideoControlsViewController::sliderChanged(int milliseconds)
{
    if (milliseconds == m_previousSliderValue)
        return;
    m_previousSliderValue = milliseconds;
    if (m_resizingMode) {
        // The active handle follows the slider, never past the other one.
        const double length = m_rangeMaximum - m_rangeMinimum;
        const double fraction = length > 0 ? (milliseconds / 1000.0 - m_rangeMinimum) / length : 0;
        if (m_activeRangeHandle == 1)
            m_selectionEnd = std::max(fraction, m_selectionStart);
        else
            m_selectionStart = std::min(fraction, m_selectionEnd);
    }
    updateTimeLabels();
    emit positionChosen(m_resizingMode ? milliseconds / 1000.0 - m_rangeMinimum : milliseconds / 1000.0);
}

void SubVideoVideoControlsViewController::updateTimeLabels()
{
    if (m_resizingMode) {
        const auto [start, end] = rangeSelection();
        m_playedTimeLabel->setText(Functions::timeString(float(start)));
        m_unplayedTimeLabel->setText(Functions::timeString(float(end)));
        return;
    }
    const double remaining = std::max(0.0, (m_slider->maximum() - m_slider->value()) / 1000.0);
    m_playedTimeLabel->setText(Functions::timeString(float(sliderSeconds())));
    m_unplayedTimeLabel->setText(QStringLiteral("-") + Functions::timeString(float(remaining)));
}
