// What the pane shows of a recording: the record mark, the recording clock, a row per camera with its offset
// stopwatch, and one level meter per sound channel.

#include "video/ui/VideoViewController.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "platform/Localized.h"
#include "project/RecordingSession.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AnglesPreview.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

using CaptureKeys = PreferenceIdentifier::Capture;

// A white stopwatch: the dial, its crown and one hand.
QIcon stopwatchIcon()
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QPointF(20, 23), 13, 13);
    painter.drawLine(QPointF(20, 4), QPointF(20, 9));
    painter.drawLine(QPointF(15, 4), QPointF(25, 4));
    painter.drawLine(QPointF(20, 23), QPointF(27, 15));
    // Set after the drawing, so the coordinates above are plain pixels; the 40 x 40 picture then
    // measures 20 x 20 in logical units.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// A setting that was never stored counts as on.
bool captureSetting(const char* key)
{
    return Preferences::getBool(QString::fromLatin1(key), true);
}

} // namespace

void VideoViewController::showRecordingStarted()
{
    // The timer has no parent and belongs to the pointer alone, so a second start replaces the old
    // blink instead of adding one. The mark changes state every 500 ms, one full blink a second.
    m_recordingBlink = std::make_unique<QTimer>();
    m_recordingBlink->setInterval(500);
    connect(m_recordingBlink.get(), &QTimer::timeout, this,
        [this] { m_recordingIcon->setVisible(!m_recordingIcon->isVisible()); });
    m_recordingIcon->show();
    m_recordingIcon->raise();
    m_recordingBlink->start();
    m_droppedFrameBox->hide();
}

void VideoViewController::showRecordedDuration()
{
    const double seconds = m_document ? m_document->recordingSession().recordedDuration().seconds() : 0;
    m_recordingTime->setText(Functions::timeString(seconds));
    m_recordingTime->adjustSize();
}

void VideoViewController::recordingStopped()
{
    // Hiding the mark is not enough: with the timer still running, its next tick would show it
    // again.
    m_recordingBlink.reset();
    m_recordingIcon->hide();
}

// The rows are children of the capture view as well, so this has to run while that view exists.
// Clearing both lists keeps later refreshes from reaching deleted widgets.
void VideoViewController::removeCameraInformation()
{
    for (auto* label : m_cameraInformationLabels)
        delete label;
    for (auto* button : m_cameraOffsetButtons)
        delete button;
    m_cameraInformationLabels.clear();
    m_cameraOffsetButtons.clear();
}

void VideoViewController::rebuildCameraInformation()
{
    // The old rows go before the setting is read, so a rebuild with the setting off leaves none.
    removeCameraInformation();
    if (!captureSetting(CaptureKeys::showCameraInformation))
        return;
    // QRect's bottom is top + height - 1. A mark whose bottom is 27 puts the first row at 31, and
    // with steps of 20 the third at 71.
    int top = m_recordingIcon->geometry().bottom() + 4;
    for (size_t i = 0; i < cameraEngines().size(); ++i) {
        auto* button = new QToolButton(m_captureView);
        button->setObjectName(QStringLiteral("cameraOffset%1").arg(i));
        button->setIcon(stopwatchIcon());
        button->setIconSize(QSize(18, 18));
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("color: white;"));
        button->setToolTip(localized("Count this camera's delay; Shift-click clears it", "capture offset stopwatch"));
        button->setGeometry(18, top, 20, 20);
        const int tag = int(i);
        // The clicked signal carries no modifiers, so Shift is read as the click is handled. The
        // tag is captured by value, as the loop variable is gone by then.
        connect(button, &QToolButton::clicked, this,
            [this, tag] { setOffset(tag, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
        auto* label = new QLabel(m_captureView);
        label->setObjectName(QStringLiteral("cameraInformation%1").arg(i));
        label->setStyleSheet(QStringLiteral("color: white;"));
        auto* shadow = new QGraphicsDropShadowEffect(label);
        shadow->setOffset(1, 1);
        shadow->setBlurRadius(2);
        shadow->setColor(Qt::black);
        label->setGraphicsEffect(shadow);
        label->move(18 + 20 + 4, top + 2);
        button->show();
        label->show();
        m_cameraOffsetButtons.push_back(button);
        m_cameraInformationLabels.push_back(label);
        // Needs the label already in the list: refreshCameraInformation ignores an index without
        // one. A row's place in both lists equals its camera's index, which is also its tag.
        refreshCameraInformation(tag);
        top += 20;
    }
}

void VideoViewController::refreshCameraInformation(int index)
{
    // With the camera information switched off there are cameras but no labels, so the index is
    // checked against both lists.
    if (!m_document || index < 0 || index >= int(cameraEngines().size())
        || index >= int(m_cameraInformationLabels.size()))
        return;
    const auto& engine = cameraEngines()[size_t(index)];
    // The camera being counted shows its running count; the others show what the session has
    // stored.
    const double offset = m_captureDelayTimer && m_captureDelayTimerIndex == index
        ? m_captureDelayTimerSeconds
        : m_document->recordingSession().storedOffset(index);
    const auto device = engine->videoDevice();
    const auto status = device ? device->warningText() : std::nullopt;
    QString text
        = engine->angleName + QStringLiteral(": ") + (status && !status->isEmpty() ? *status : QStringLiteral("-"));
    // An angle named "Left" without a warning and with an offset of 1.5 reads "Left: - (+1.50s)";
    // an offset of 0 leaves the bracket out.
    if (offset > 0)
        text += QStringLiteral(" (+") + QString::asprintf("%.2f", offset) + QStringLiteral("s)");
    QLabel* label = m_cameraInformationLabels[size_t(index)];
    label->setText(text);
    label->adjustSize();
}

void VideoViewController::setOffset(int tag, bool clear)
{
    // While a count runs, a click on whichever stopwatch ends it, with or without Shift, and the
    // time goes to the camera that was being counted. With camera 0 counting, a click on camera 1
    // stores camera 0's offset; camera 1 needs another click to start. The timer goes before the
    // store, so a refresh from then on reads the stored offset and not the count.
    if (m_captureDelayTimer) {
        m_captureDelayTimer.reset();
        if (const auto index = m_captureDelayTimerIndex) {
            m_captureDelayTimerIndex.reset();
            // A count shorter than the minimum is stored as 0, that is, as no offset; one exactly
            // at the minimum is kept.
            const double seconds
                = m_captureDelayTimerSeconds < CaptureDeviceRecords::minimumOffset ? 0 : m_captureDelayTimerSeconds;
            storeCaptureOffset(seconds, *index);
        }
        m_captureDelayTimerSeconds = 0;
        return;
    }
    if (clear) {
        storeCaptureOffset(0, tag);
        return;
    }
    m_captureDelayTimerIndex = tag;
    m_captureDelayTimerSeconds = 0;
    m_captureDelayTimer = std::make_unique<QTimer>();
    m_captureDelayTimer->setTimerType(Qt::PreciseTimer);
    m_captureDelayTimer->setInterval(1000 / 60);
    connect(m_captureDelayTimer.get(), &QTimer::timeout, this, [this, tag] {
        m_captureDelayTimerSeconds += 1.0 / 60;
        refreshCameraInformation(tag);
    });
    m_captureDelayTimer->start();
}

void VideoViewController::storeCaptureOffset(double seconds, int index)
{
    if (m_document)
        m_document->recordingSession().storeOffset(seconds, index);
}

void VideoViewController::rebuildAudioMeters()
{
    const auto& engines = cameraEngines();
    int channels = 0;
    // A negative count is taken as 0, so that it cannot cancel out another camera's channels.
    for (const auto& engine : engines)
        channels += std::max(0, engine->enabledAudioChannels());
    if (channels == int(m_audioChannelIndicators.size()))
        return;
    for (auto* meter : m_audioChannelIndicators)
        delete meter;
    m_audioChannelIndicators.clear();
    // Past this point there is at least one camera, so engines.size() - 1 below cannot wrap
    // around.
    if (channels == 0)
        return;
    // Each meter takes 10, with 10 more between cameras. Cameras with 2 and 1 channels give a
    // strip of 40, and their meters get initialX 50, 40 and 20, which are distances from the
    // view's right edge to the meter's left side.
    const double strip = 10.0 * double(engines.size() - 1) + 10.0 * channels;
    const bool shown = captureSetting(CaptureKeys::showCaptureAudioLevelMeters);
    double gap = 0;
    int counted = 0;
    for (const auto& engine : engines) {
        for (int c = 1; c <= engine->enabledAudioChannels(); ++c) {
            auto* meter = new VerticalLevelIndicator(m_captureView);
            meter->initialX = strip - (10.0 * counted + gap) + 10;
            meter->setRange(0, 50);
            meter->setWarningValue(30);
            meter->setCriticalValue(40);
            meter->setValue(-20);
            // Upright: 8 wide and 80 high, which is the rotated bar.
            meter->resize(8, 80);
            meter->setToolTip(engine->angleName + QStringLiteral(": ")
                + localized("Channel", "The word channel for 1 audio channel") + QLatin1Char(' ') + QString::number(c));
            // With the setting off the meters are still built but hidden, so their indexes stay
            // valid for showAudioLevel.
            meter->setVisible(shown);
            // The order is camera by camera, then channel by channel, and the place in this list
            // is the index showAudioLevel takes: with 2 and 1 channels, index 2 is the second
            // camera's only channel.
            m_audioChannelIndicators.push_back(meter);
            ++counted;
        }
        gap += 10;
    }
    placeAudioMeters();
}

void VideoViewController::placeAudioMeters()
{
    for (auto* meter : m_audioChannelIndicators) {
        // Measured from the right edge, so a call after each resize of the capture view keeps the
        // strip there: at a width of 800, an initialX of 50 gives x = 750.
        meter->move(int(std::lround(m_captureView->width() - meter->initialX)), 40);
        meter->raise();
    }
}

void VideoViewController::showFrame(int engineIndex, const CaptureVideoSample& sample)
{
    if (!m_previewView || !m_selectedAnglePreviewLayout || engineIndex < 0
        || engineIndex >= int(cameraEngines().size()))
        return;
    CameraEngine& engine = *cameraEngines()[size_t(engineIndex)];
    const auto& positions = m_selectedAnglePreviewLayout->positions;
    const auto& views = m_previewView->views();
    // The display copy is made no larger than the largest view that shows the camera.
    QSize shown;
    // Position i of the layout is drawn by view i; the shorter list ends the loop. A camera placed
    // several times feeds each of its views.
    for (size_t i = 0; i < positions.size() && i < views.size(); ++i) {
        // The layout holds its previews, and they their cameras, by weak pointers: a position
        // whose preview or camera is gone matches nothing.
        const auto preview = positions[i].anglePreview.lock();
        if (preview && preview->cameraEngine.lock().get() == &engine) {
            views[i]->enqueue(sample);
            // In device pixels, with width and height enlarged separately: views of 640 x 360 and
            // 400 x 500 ask for 640 x 500.
            shown = shown.expandedTo(views[i]->size() * views[i]->devicePixelRatioF());
        }
    }
    // For a camera that no view shows, this passes the default QSize, which is invalid (-1 x -1).
    engine.setPreviewSize(this, shown);
}

void VideoViewController::showAudioLevel(int meter, float level)
{
    // Levels for an index without a meter are dropped, and a disabled meter keeps its last value.
    if (meter >= 0 && meter < int(m_audioChannelIndicators.size())
        && m_audioChannelIndicators[size_t(meter)]->isEnabled())
        m_audioChannelIndicators[size_t(meter)]->setValue(level);
}

void VideoViewController::showDroppedFrames()
{
    // The names the recording logs give these counts.
    const std::int32_t dropped = m_document ? m_document->recordingSession().droppedFrames() : 0;
    const std::int32_t refused = m_document ? m_document->recordingSession().refusedPictures() : 0;
    // The dropped count is shown even when it is 0; the line for refused pictures is added only
    // when there are some.
    QString text = localized("Pictures dropped: %@", "capture dropped pictures", QString::number(dropped));
    if (refused > 0)
        text += QLatin1Char('\n')
            + localized("Pictures refused by the busy encoder: %@", "capture refused pictures", QString::number(refused));
    m_droppedFrameBox->setText(text);
    m_droppedFrameBox->adjustSize();
    // Stays up after the recording, until showRecordingStarted hides it for the next one.
    m_droppedFrameBox->show();
}
