// Recording in capture mode: every engine records at once, with the record mark, the recording clock driving
// the project time, a row per camera with its offset stopwatch, and one level meter per sound channel.

#include "video/ui/VideoViewController.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/RecordingFileNames.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/UserNotifications.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AnglesPreview.h"
#include "video/MainVideo.h"
#include "video/TimelinePane.h"

#include <QDateTime>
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

const QString recordingLogName = QStringLiteral("VideoViewController");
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
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

bool captureSetting(const char* key)
{
    return Preferences::getBool(QString::fromLatin1(key), true);
}

} // namespace

void VideoViewController::startRecording()
{
    logInternal(recordingLogName, QStringLiteral("startRecording()"));
    const char* comment = "capture";
    if (!m_document) {
        Functions::runModalAlert(localized("Unable to start capturing, no document found", comment),
            { localized("Ok", comment) }, AlertStyle::informational);
        return;
    }
    if (m_cameraEngines.empty())
        return;
    m_document->dropEndedLiveStreams();
    const QStringList paths = RecordingFileNames::paths(
        m_document->projectAngles().videosFolder(), int(m_cameraEngines.size()), QDateTime::currentSecsSinceEpoch());
    if (paths.isEmpty()) {
        Functions::runModalAlert(localized("Unable to create a unique capture filename", comment),
            { localized("Ok", comment) }, AlertStyle::informational);
        return;
    }
    QPointer<VideoViewController> self(this);
    for (std::size_t index = 0; index < m_cameraEngines.size(); ++index) {
        m_cameraEngines[index]->prepareRecording(paths[qsizetype(index)], [self] {
            if (self)
                self->recordingDidStart();
        });
    }
}

void VideoViewController::recordingDidStart()
{
    MainVideo* video = m_document ? m_document->mainVideo() : nullptr;
    if (!video || video->recording())
        return;
    m_recordingBlink = std::make_unique<QTimer>();
    m_recordingBlink->setInterval(500);
    connect(m_recordingBlink.get(), &QTimer::timeout, this,
        [this] { m_recordingIcon->setVisible(!m_recordingIcon->isVisible()); });
    m_recordingIcon->show();
    m_recordingIcon->raise();
    m_recordingBlink->start();
    m_recordingClock = std::make_unique<QTimer>();
    m_recordingClock->setInterval(100);
    connect(m_recordingClock.get(), &QTimer::timeout, this, &VideoViewController::recordingClockTick);
    m_recordingClock->start();
    m_droppedFrameBox->hide();
    video->didStartRecording();
}

bool VideoViewController::isRecordingClockRunning() const
{
    return m_recordingClock && m_recordingClock->isActive();
}

void VideoViewController::recordingClockTick()
{
    const double seconds = m_recordedDuration.seconds();
    if (!std::isfinite(seconds))
        return;
    m_recordingTime->setText(Functions::timeString(seconds));
    m_recordingTime->adjustSize();
    if (MainVideo* video = m_document ? m_document->mainVideo() : nullptr)
        video->setRecordedTime(seconds);
}

void VideoViewController::stopRecording()
{
    logInternal(recordingLogName, QStringLiteral("stopRecording()"));
    MainVideo* video = m_document ? m_document->mainVideo() : nullptr;
    // A second press while the cameras finish their files stops nothing more.
    if (!video || !video->recording() || m_enginesStopping > 0)
        return;
    m_document->projectAngles().storeAngles();
    m_currentFakeAngle.reset();
    QPointer<VideoViewController> self(this);
    m_enginesStopping = int(m_cameraEngines.size());
    for (size_t i = 0; i < m_cameraEngines.size(); ++i) {
        m_cameraEngines[i]->stopRecording([self, i] {
            if (self)
                self->captureDidFinish(int(i));
        });
    }
}

void VideoViewController::captureDidFinish(int engineIndex)
{
    logInternal(recordingLogName, QStringLiteral("Capture finished"));
    // One stop for the project and its peers, however many cameras it had.
    m_enginesStopping = std::max(0, m_enginesStopping - 1);
    // The engines' last readings (at their stop) came before their files were done: the clock shows them.
    if (m_recordingClock)
        recordingClockTick();
    if (m_document) {
        if (ProjectWindows* windows = ProjectWindows::shared())
            if (ToolPane* tools = windows->toolPane(*m_document))
                tools->endActiveHighlights();
    }
    if (m_captureMode && m_document) {
        const auto& angles = m_document->projectAngles().angles();
        if (angles && engineIndex >= 0 && engineIndex < int(angles->items.size())
            && engineIndex < int(m_cameraEngines.size())) {
            const auto& angle = angles->items[size_t(engineIndex)];
            const auto& engine = m_cameraEngines[size_t(engineIndex)];
            for (const auto& video : angle->videos()) {
                video->reloadAsset();
                // The file just finished may not tell its length yet: its writer knows where its last picture ends.
                if (const auto written = video->fakeVideo ? std::nullopt : engine->finishedDuration(video->url))
                    video->originalDuration = *written;
            }
            angle->dropComposition();
        }
        // The angles were stored as the stop began: stored again with the lengths of the finished files.
        if (m_enginesStopping == 0)
            m_document->projectAngles().storeAngles();
        if (MainVideo* video = m_document->mainVideo(); video && m_enginesStopping == 0)
            video->didStopRecording();
        m_unloadedTime.assign(m_cameraEngines.size(), std::nullopt);
        if (MainVideo* video = m_document->mainVideo())
            if (TimelinePane* timeline = video->timelineViewController())
                timeline->setUnloadedTime(m_unloadedTime);
    }
    recordingStopped();
}

void VideoViewController::recordingStopped()
{
    m_recordingClock.reset();
    m_recordingBlink.reset();
    m_recordingIcon->hide();
    m_recordedDuration = MediaTime::zero();
}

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
    removeCameraInformation();
    if (!captureSetting(CaptureKeys::showCameraInformation))
        return;
    int top = m_recordingIcon->geometry().bottom() + 4;
    for (size_t i = 0; i < m_cameraEngines.size(); ++i) {
        auto* button = new QToolButton(m_captureView);
        button->setObjectName(QStringLiteral("cameraOffset%1").arg(i));
        button->setIcon(stopwatchIcon());
        button->setIconSize(QSize(18, 18));
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("color: white;"));
        button->setToolTip(localized("Count this camera's delay; Shift-click clears it", "capture offset stopwatch"));
        button->setGeometry(18, top, 20, 20);
        const int tag = int(i);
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
        refreshCameraInformation(tag);
        top += 20;
    }
}

void VideoViewController::refreshCameraInformation(int index)
{
    if (index < 0 || index >= int(m_cameraEngines.size()) || index >= int(m_cameraInformationLabels.size()))
        return;
    const auto& engine = m_cameraEngines[size_t(index)];
    const double offset = m_captureDelayTimer && m_captureDelayTimerIndex == index ? m_captureDelayTimerSeconds
                                                                                   : storedCaptureOffset(index);
    const auto device = engine->videoDevice();
    const auto status = device ? device->warningText() : std::nullopt;
    QString text
        = engine->angleName + QStringLiteral(": ") + (status && !status->isEmpty() ? *status : QStringLiteral("-"));
    if (offset > 0)
        text += QStringLiteral(" (+") + QString::asprintf("%.2f", offset) + QStringLiteral("s)");
    QLabel* label = m_cameraInformationLabels[size_t(index)];
    label->setText(text);
    label->adjustSize();
}

double VideoViewController::storedCaptureOffset(int index) const
{
    if (index < 0 || index >= int(m_cameraEngines.size()))
        return 0;
    const auto device = m_cameraEngines[size_t(index)]->videoDevice();
    return device ? CaptureDeviceRecords::storedOffset(device->uniqueID()) : 0;
}

void VideoViewController::setOffset(int tag, bool clear)
{
    if (m_captureDelayTimer) {
        m_captureDelayTimer.reset();
        if (const auto index = m_captureDelayTimerIndex) {
            m_captureDelayTimerIndex.reset();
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
    if (index < 0 || index >= int(m_cameraEngines.size()))
        return;
    const auto device = m_cameraEngines[size_t(index)]->videoDevice();
    if (!device)
        return;
    CaptureDeviceRecords::storeOffset(device->uniqueID(), seconds);
    MainVideo* video = m_document ? m_document->mainVideo() : nullptr;
    if (video && video->recording()) {
        const auto& angles = m_document->projectAngles().angles();
        if (angles && index < int(angles->items.size())) {
            const auto& angle = angles->items[size_t(index)];
            if (!angle->videos().empty()) {
                angle->videos().back()->trimStart = seconds;
                angle->dropComposition();
            }
        }
    }
    refreshCameraInformation(index);
}

void VideoViewController::rebuildAudioMeters()
{
    int channels = 0;
    for (const auto& engine : m_cameraEngines)
        channels += std::max(0, engine->enabledAudioChannels.load());
    if (channels == int(m_audioChannelIndicators.size()))
        return;
    for (auto* meter : m_audioChannelIndicators)
        delete meter;
    m_audioChannelIndicators.clear();
    if (channels == 0)
        return;
    const double strip = 10.0 * double(m_cameraEngines.size() - 1) + 10.0 * channels;
    const bool shown = captureSetting(CaptureKeys::showCaptureAudioLevelMeters);
    double gap = 0;
    int counted = 0;
    for (const auto& engine : m_cameraEngines) {
        for (int c = 1; c <= engine->enabledAudioChannels.load(); ++c) {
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
            meter->setVisible(shown);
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
        meter->move(int(std::lround(m_captureView->width() - meter->initialX)), 40);
        meter->raise();
    }
}

void VideoViewController::engineDidUpdateCaptureDuration(CameraEngine&, MediaTime duration)
{
    m_recordedDuration = duration;
    const double seconds = duration.seconds();
    if (MainVideo* video = m_document ? m_document->mainVideo() : nullptr)
        video->setCaptureTime(seconds);
    if (const auto angle = m_currentFakeAngle.lock()) {
        if (!angle->videos().empty() && angle->videos().back()->originalDuration < seconds) {
            angle->videos().back()->originalDuration = seconds;
            angle->dropComposition();
        }
    }
}

void VideoViewController::engineDidOutputVideo(CameraEngine& engine, const CaptureVideoSample& sample)
{
    if (!m_previewView || !m_selectedAnglePreviewLayout)
        return;
    const auto& positions = m_selectedAnglePreviewLayout->positions;
    const auto& views = m_previewView->views();
    // The display copy is made no larger than the largest view that shows the camera.
    QSize shown;
    for (size_t i = 0; i < positions.size() && i < views.size(); ++i) {
        const auto preview = positions[i].anglePreview.lock();
        if (preview && preview->cameraEngine.lock().get() == &engine) {
            views[i]->enqueue(sample);
            shown = shown.expandedTo(views[i]->size() * views[i]->devicePixelRatioF());
        }
    }
    engine.setPreviewSize(this, shown);
}

void VideoViewController::engineAudioLevel(CameraEngine& engine, int channel, float level)
{
    int offset = 0;
    for (const auto& each : m_cameraEngines) {
        if (each.get() == &engine)
            break;
        offset += each->enabledAudioChannels.load();
    }
    const int index = offset + channel;
    if (index >= 0 && index < int(m_audioChannelIndicators.size())
        && m_audioChannelIndicators[size_t(index)]->isEnabled())
        m_audioChannelIndicators[size_t(index)]->setValue(level);
}

void VideoViewController::engineDidFail(
    CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError)
{
    const QString description = localizedDescription(error);
    const QString message = description + (underlying ? QStringLiteral("\n\n") + *underlying : QString());
    if (isError) {
        logInternal(recordingLogName, QStringLiteral("Error while capturing!\n\n") + message);
        UserNotifications::post(localized("Error while capturing", "capture notification"), message);
        if (error == CameraEngineError::runtimeErrorVideo || error == CameraEngineError::runtimeErrorDeckLinkStream)
            if (const auto device = engine.videoDevice())
                device->isConnected.store(false);
    } else {
        UserNotifications::post(localized("Issue while capturing", "capture notification"), message);
    }
    if (const auto device = engine.videoDevice()) {
        if (error == CameraEngineError::connectionReconnectedIP)
            device->isConnected.store(true);
        else if (error == CameraEngineError::connectionLostIP)
            device->isConnected.store(false);
    }
    const int index = engineIndex(engine);
    if (index >= 0)
        refreshCameraInformation(index);
}

void VideoViewController::engineDroppedFrames(CameraEngine&, std::int32_t count)
{
    m_droppedFrameBox->setText(localized("Dropped frames: %@", "capture dropped frames", QString::number(count)));
    m_droppedFrameBox->adjustSize();
    m_droppedFrameBox->show();
}

void VideoViewController::engineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path)
{
    if (!m_document) {
        Functions::showMessage(
            localized("Can not start capturing. Document does not exist!", "capture"), AlertStyle::informational);
        return;
    }
    const int index = engineIndex(engine);
    if (!path) {
        QPointer<VideoViewController> self(this);
        m_document->projectAngles().appendVideoAsync([self](std::shared_ptr<Angle> angle) {
            if (self)
                self->m_currentFakeAngle = angle;
        });
        return;
    }
    const auto device = engine.videoDevice();
    const std::optional<QString> cameraName
        = device ? std::optional<QString>(device->localizedName()) : std::optional<QString>(engine.angleName);
    m_document->projectAngles().appendAngleAsync(*path, cameraName, index, storedCaptureOffset(index));
}

void VideoViewController::engineDidDiscardRecording(CameraEngine&, const QString& path)
{
    if (m_document)
        m_document->projectAngles().removeAngleVideos(path);
}

void VideoViewController::engineDidCreateSegmentationData(
    CameraEngine&, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    if (m_document)
        m_document->segmentationDataCreated(store, path);
}

void VideoViewController::engineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds)
{
    const int index = engineIndex(engine);
    if (index < 0)
        return;
    if (m_unloadedTime.size() < m_cameraEngines.size())
        m_unloadedTime.resize(m_cameraEngines.size());
    m_unloadedTime[size_t(index)] = seconds;
    if (MainVideo* video = m_document ? m_document->mainVideo() : nullptr)
        if (TimelinePane* timeline = video->timelineViewController())
            timeline->setUnloadedTime(m_unloadedTime);
}
