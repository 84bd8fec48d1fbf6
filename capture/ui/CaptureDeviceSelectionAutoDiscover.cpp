/*
 * Searches for the camera setting that shows a picture by starting the device's engine with one
 * candidate after another. startAutoDiscover() builds the candidate list,
 * tryNextAutoDiscoverFormat() sets one on the connection and starts its engine, and after a wait
 * checkAutoDiscoverSignal() looks at the newest frame and asks the user, or moves on. The steps
 * are chained by callbacks and timers, so each carries the number of its trial and does nothing
 * once m_autoDiscoverTrial has changed. stopAutoDiscover() changes that number too, which makes
 * everything still pending harmless.
 */
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"

#include "capture/AutoDiscoverCandidates.h"
#include "capture/CameraConnection.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceFormatInfo.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/VideoSignal.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSample.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSize>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pause before a candidate whose engine failed to start is tried again.
constexpr int autoDiscoverRetryMs = 500;

// Used for both kinds of device once the candidates have run out.
QString autoDiscoverNoSignalText()
{
    return localized("Unable to find a video signal! Make sure your camera is connected correctly and restart the "
                     "application!",
        "Error during capture device selection");
}

// Null when the connection is gone, is no hardware connection or has no device, so callers need to
// test only one pointer.
std::shared_ptr<HardwareCameraConnection> autoDiscoverConnection(const std::weak_ptr<CameraConnection>& current)
{
    auto connection = std::dynamic_pointer_cast<HardwareCameraConnection>(current.lock());
    return connection && connection->captureDevice() ? connection : nullptr;
}

} // namespace

// Builds the row with the start button and the search view, both hidden at first. The page must
// already have a layout, since the row is added to it.
void CaptureDeviceSelectionMainViewController::buildAutoDiscoverView(QWidget* page)
{
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    autoDiscoverButton = new QPushButton(localized("Auto discover", "Capture setup button"), row);
    autoDiscoverButton->setObjectName(QStringLiteral("autoDiscover"));
    autoDiscoverButton->setToolTip(localized("Try the formats of the device until one shows a picture",
        "Capture setup button"));
    autoDiscoverButton->hide();
    layout->addWidget(autoDiscoverButton);
    autoDiscoverView = new QWidget(row);
    autoDiscoverView->setObjectName(QStringLiteral("autoDiscoverView"));
    auto* box = new QHBoxLayout(autoDiscoverView);
    box->setContentsMargins(0, 0, 0, 0);
    // The label gets its parent from the layout, which belongs to autoDiscoverView.
    box->addWidget(new QLabel(localized("Searching for a video signal…", "Capture setup auto discover")));
    autoDiscoverProgress = new QProgressBar(autoDiscoverView);
    autoDiscoverProgress->setObjectName(QStringLiteral("autoDiscoverProgress"));
    autoDiscoverProgress->setTextVisible(false);
    box->addWidget(autoDiscoverProgress, 1);
    cancelAutoDiscoverButton = new QPushButton(localized("Cancel", "Capture setup auto discover"), autoDiscoverView);
    cancelAutoDiscoverButton->setObjectName(QStringLiteral("cancelAutoDiscover"));
    box->addWidget(cancelAutoDiscoverButton);
    autoDiscoverView->hide();
    layout->addWidget(autoDiscoverView, 1);
    layout->addStretch(0);
    page->layout()->addWidget(row);
    connect(autoDiscoverButton, &QPushButton::clicked, this, [this] { startAutoDiscover(); });
    connect(cancelAutoDiscoverButton, &QPushButton::clicked, this, [this] { stopAutoDiscover(); });
}

// Sets up a fresh search and starts its first trial. At most one of the two candidate lists is
// filled, and later steps tell by it which kind of device is searched. A running search is left
// alone.
void CaptureDeviceSelectionMainViewController::startAutoDiscover()
{
    const auto connection = autoDiscoverConnection(currentConnection);
    if (!connection || isDiscovering)
        return;
    currentAutoDetectFormat = 0;
    possibleAVFormats.reset();
    possibleDeckLinkFormats.reset();
    cancelledAutoDiscover = false;
    const auto device = connection->captureDevice();
    int count = 0;
    // Without any candidate the first trial finds index 0 past the end and reports that there is
    // no signal.
    if (device->type == CaptureDeviceType::Blackmagic && device->deviceDeckLink) {
        possibleDeckLinkFormats = AutoDiscoverCandidates::deckLinkSettings(device->deviceDeckLink->inputVideoSettings());
        count = int(possibleDeckLinkFormats->size());
    } else if (device->deviceAV) {
        possibleAVFormats = AutoDiscoverCandidates::formats(device->deviceAV->description().formats);
        count = int(possibleAVFormats->size());
        // With a single format there is nothing to search. The search has not been marked as
        // running yet, so only the list has to be cleared.
        if (count == 1) {
            possibleAVFormats.reset();
            Functions::showMessage(localized("There is only 1 format available for this device. Please check your "
                                             "connection instead of trying auto discover.",
                                       "Error on moast UDB capture devices with 1 format when trying auto detect"),
                AlertStyle::informational, window());
            return;
        }
    }
    isDiscovering = true;
    autoDiscoverButton->setEnabled(false);
    autoDiscoverView->show();
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of
    // progress.
    autoDiscoverProgress->setRange(0, std::max(1, count));
    autoDiscoverProgress->setValue(0);
    tryNextAutoDiscoverFormat();
}

// Ends the search for every reason: cancelled, candidates used up, device lost or format accepted.
// It can be called before the view is built.
void CaptureDeviceSelectionMainViewController::stopAutoDiscover()
{
    cancelledAutoDiscover = true;
    isDiscovering = false;
    // Start callbacks and timers still on their way carry the old number and return without
    // effect.
    ++m_autoDiscoverTrial;
    lastImage = QImage();
    // Only the reference is dropped here; frames of that engine no longer match in
    // autoDiscoverFrame().
    autoDetectCameraEngine.reset();
    if (autoDiscoverView) {
        autoDiscoverView->hide();
        autoDiscoverButton->setEnabled(true);
    }
}

// Tries the candidate at currentAutoDetectFormat. It does not move the index itself, so a call
// after a failed start repeats the same candidate, while checkAutoDiscoverSignal() counts up
// before calling.
void CaptureDeviceSelectionMainViewController::tryNextAutoDiscoverFormat()
{
    const auto connection = autoDiscoverConnection(currentConnection);
    if (!connection || cancelledAutoDiscover)
        return;
    const auto device = connection->captureDevice();
    const int index = currentAutoDetectFormat;
    QString resultName;
    if (device->type == CaptureDeviceType::Blackmagic && device->deviceDeckLink) {
        if (possibleDeckLinkFormats && index >= int(possibleDeckLinkFormats->size())) {
            // Stopped before the message is shown, so no trial is pending behind it.
            stopAutoDiscover();
            Functions::showMessage(autoDiscoverNoSignalText(), AlertStyle::warning, window());
            return;
        }
        // Shows the candidates already done: with 12 of them the bar goes from 0 to 11 during the
        // search.
        autoDiscoverProgress->setValue(index);
        if (possibleDeckLinkFormats && index >= 0) {
            resultName = (*possibleDeckLinkFormats)[size_t(index)].name;
            connection->videoFormat = resultName;
        }
    } else {
        // Checked anew for each trial, as the device can be unplugged during the search. A device
        // that gave no candidate list because it has no deviceAV ends here as well.
        if (!device->deviceAV || !device->deviceAV->isConnected() || !device->isConnected.load()) {
            stopAutoDiscover();
            Functions::showMessage(localized("Please make sure your selected video device is connected",
                                       "Error during capture device selection"),
                AlertStyle::warning, window());
            return;
        }
        if (possibleAVFormats && index >= int(possibleAVFormats->size())) {
            stopAutoDiscover();
            Functions::showMessage(autoDiscoverNoSignalText(), AlertStyle::warning, window());
            return;
        }
        autoDiscoverProgress->setValue(index);
        if (possibleAVFormats && index >= 0) {
            // A candidate is a format together with one frame rate, so both are set on the
            // connection and both appear in the name shown to the user.
            const AVCaptureDeviceFormatWithFrameRate& candidate = (*possibleAVFormats)[size_t(index)];
            connection->videoFormat = CaptureDeviceFormatInfo::localizedName(candidate.format);
            connection->videoFrameRate = candidate.frameRate;
            resultName = localized("%@ at %@",
                "A video format at a specific amount of fps. arguments: format name, framerate in fps",
                *connection->videoFormat, candidate.frameRateDescription);
        }
    }
    // Each trial judges only what its own engine shows.
    const int trial = ++m_autoDiscoverTrial;
    // A frame left from the trial before would otherwise count as this candidate's picture.
    lastImage = QImage();
    // Until the new engine is known, autoDiscoverFrame() matches none and keeps no frame.
    autoDetectCameraEngine.reset();
    // The engine may answer after this controller is gone; the pointer is null then.
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    connection->startCameraEngine(engineDelegate(), [self, trial, resultName](const std::optional<QString>& error) {
        if (self)
            self->autoDiscoverEngineStarted(error, trial, resultName);
    });
}

// Goes on once the engine has answered: after an error with the same candidate, after a start with
// the wait for a picture. An answer that belongs to an earlier trial is ignored.
void CaptureDeviceSelectionMainViewController::autoDiscoverEngineStarted(
    const std::optional<QString>& error, int trial, const QString& resultName)
{
    if (!isDiscovering || trial != m_autoDiscoverTrial)
        return;
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    if (error) {
        // The same candidate again, until its engine starts or the search is stopped.
        QTimer::singleShot(autoDiscoverRetryMs, this, [self, trial] {
            // The search can be stopped, or stopped and started again, during the pause; the
            // number tells the two searches apart.
            if (self && self->isDiscovering && trial == self->m_autoDiscoverTrial)
                self->tryNextAutoDiscoverFormat();
        });
        return;
    }
    const auto connection = autoDiscoverConnection(currentConnection);
    // From here on the frames of this engine are kept.
    autoDetectCameraEngine = connection ? connection->cameraEngine() : nullptr;
    // The camera gets this time to deliver a picture before the candidate is judged.
    QTimer::singleShot(autoDiscoverSignalWaitMs, this, [self, trial, resultName] {
        if (self)
            self->checkAutoDiscoverSignal(trial, resultName);
    });
}

// Keeps the newest frame of the engine on trial, each one replacing the last. Frames from other
// engines are dropped, and so are all frames when the engine on trial no longer exists, since a
// null pointer equals no engine's address.
void CaptureDeviceSelectionMainViewController::autoDiscoverFrame(const CameraEngine& engine, const CaptureVideoSample& sample)
{
    if (!isDiscovering)
        return;
    const auto trialEngine = autoDetectCameraEngine.lock();
    if (trialEngine.get() == &engine)
        lastImage = sample.image;
}

// Judges the candidate by the last frame kept. No frame, a frame without a signal and the answer
// "No" all lead to the next candidate.
void CaptureDeviceSelectionMainViewController::checkAutoDiscoverSignal(int trial, const QString& resultName)
{
    if (!isDiscovering || trial != m_autoDiscoverTrial)
        return;
    if (!lastImage.isNull() && showsVideoSignal(lastImage)) {
        // A copy of its own, since lastImage can be replaced or cleared while the question is
        // open.
        const QImage picture = lastImage;
        const int answer = Functions::runModalAlertWithImage(
            localized("We detected video in the format %@, do you want to use this video setting?", "device selection",
                resultName),
            { localized("Yes", "default button"), localized("No, continue searching...", "button search video settings") },
            AlertStyle::informational, picture, QSize(400, 250));
        // The search may have been stopped while the question was open.
        if (!isDiscovering || trial != m_autoDiscoverTrial)
            return;
        if (answer == ModalResponse::firstButton) {
            const int index = currentAutoDetectFormat;
            // The accepted candidate is carried over to the controls of the hardware view, which
            // then saves it as if the user had picked it there.
            if (possibleDeckLinkFormats && index < int(possibleDeckLinkFormats->size())) {
                hardwareView->videoFormat->setCurrentIndex(
                    hardwareView->videoFormat->findText((*possibleDeckLinkFormats)[size_t(index)].name));
                hardwareView->videoFormatChanged();
            } else if (possibleAVFormats && index < int(possibleAVFormats->size())) {
                const AVCaptureDeviceFormatWithFrameRate& candidate = (*possibleAVFormats)[size_t(index)];
                hardwareView->preferedVideoFrameRate = candidate.frameRateIndex;
                hardwareView->videoFormat->setCurrentIndex(
                    hardwareView->videoFormat->findText(CaptureDeviceFormatInfo::localizedName(candidate.format)));
                hardwareView->videoFormatChanged();
                // The entries are looked up by the candidate's frame rate index, not by the rate
                // itself.
                hardwareView->videoFramerate->setCurrentIndex(
                    hardwareView->videoFramerate->findData(candidate.frameRateIndex));
            }
            hardwareView->save();
            stopAutoDiscover();
            return;
        }
    }
    // The only place that moves on to another candidate; running past the last one is handled by
    // the call below.
    ++currentAutoDetectFormat;
    tryNextAutoDiscoverFormat();
}
