// The start of capture: which engines go, the checks and questions before, and the hand-over to the project.

#include "capture/ui/CaptureDeviceSelectionMainViewController.h"

#include "capture/CameraConnection.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureHandOver.h"
#include "capture/CapturePresetSources.h"
#include "capture/CaptureSetupChecks.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"

#include <QPointer>

namespace {

// Passed as the comment argument of localized() for both questions in configurationQuestion.
const char* const issueComment = "Warning when capture device has an error";

} // namespace

// Takes its options from the current preset, or from null when there is none. The engine list can
// come back empty; startCapture turns that case away before asking anything.
CaptureHandOver CaptureDeviceSelectionMainViewController::captureHandOver()
{
    const auto preset = currentPreset();
    CaptureHandOver handOver = CaptureHandOver::options(preset.get());
    // The default preset with no live connection gets one fake engine, and the early return leaves
    // the preview connections out.
    if (preset && preset->record.isDefault && !currentConnection.lock()) {
        handOver.engines.push_back(CameraEngine::createFake(engineDelegate(), nullptr));
        return handOver;
    }
    // Null connections and connections without an engine are skipped, so the list can be shorter
    // than m_previewConnections. startCapture compares the two sizes to notice that.
    for (const auto& connection : m_previewConnections) {
        if (auto engine = connection ? connection->cameraEngine() : nullptr)
            handOver.engines.push_back(std::move(engine));
    }
    return handOver;
}

// Returns at most one question, for the first connection whose setup check reports something. No
// value means capture may start without asking.
std::optional<QString> CaptureDeviceSelectionMainViewController::configurationQuestion() const
{
    const auto preset = currentPreset();
    if (!preset)
        return std::nullopt;
    if (preset->record.isDefault) {
        const auto connection = currentConnection.lock();
        if (!connection || !checkDeckLinkCaptureSetup(*connection))
            return std::nullopt;
        // The upscaling question is tried just for a connection without an error; with an error,
        // or when there is no such question, the general text below is used.
        if (auto question = connection->error ? std::nullopt : upscalingQuestion(*connection))
            return question;
        return localized("Your selected device has a configuration issue. Are you sure you want to continue "
                         "capturing? We recommend fixing the issue first.",
            issueComment);
    }
    for (const auto& connection : preset->cameraConnections) {
        if (!connection || !checkDeckLinkCaptureSetup(*connection))
            continue;
        if (auto question = connection->error ? std::nullopt : upscalingQuestion(*connection))
            return question;
        return localized("Your current preset has a camera with a configuration issue. Are you sure you want to "
                         "continue? We recommend fixing the issue first.",
            issueComment);
    }
    return std::nullopt;
}

// Asks one question at most: a yes to either of them goes straight to handOverCapture, without
// running the checks again.
void CaptureDeviceSelectionMainViewController::startCapture()
{
    CaptureHandOver handOver = captureHandOver();
    QWidget* sheetWindow = window();
    if (handOver.engines.empty()) {
        Functions::showMessage(localized("There is an issue with the selected device(s). Please make sure all the "
                                         "devices work as expected before starting capture.",
                                   "The devices selected do not work!"),
            AlertStyle::informational, sheetWindow);
        return;
    }
    // The answer arrives later, when this view may be gone, so it is guarded. The lambda holds its
    // own copy of the hand-over, which keeps the engines gathered now rather than looking them up
    // again.
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    const auto answer = [self, handOver](bool yes) {
        if (yes && self)
            self->handOverCapture(handOver);
    };
    // With three preview connections and two engines, 2 < 3 asks whether to go on with the two.
    if (handOver.engines.size() < m_previewConnections.size()) {
        Functions::confirmAsync(
            localized("We expected %@ devices to capture, but only %@ seem to work. Do you want "
                      "to start capturing with the working devices?",
                "Warning when capture devices are not all working", QString::number(m_previewConnections.size()),
                QString::number(handOver.engines.size())),
            sheetWindow, answer);
        return;
    }
    if (const auto question = configurationQuestion()) {
        Functions::confirmAsync(*question, sheetWindow, answer);
        return;
    }
    handOverCapture(std::move(handOver));
}

void CaptureDeviceSelectionMainViewController::handOverCapture(CaptureHandOver handOver)
{
    // A session that stopped while a question was open has nothing left to record.
    handOver.dropStoppedEngines();
    if (handOver.engines.empty()) {
        CaptureDeviceSelectionWindow::showWindow();
        return;
    }
    // Hiding is requested before the hand-over, because the completion may run at once and ask for
    // the window to be shown again.
    CaptureDeviceSelectionWindow::hideWindow();
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    CaptureDeviceSelectionWindow::handOver(std::move(handOver), [self](bool success) {
        // If the view has gone meanwhile, a success still has to close the setup; a failure then
        // has no view to return to.
        if (self)
            self->captureHandOverFinished(success);
        else if (success)
            CaptureDeviceSelectionWindow::close();
    });
}

// A failure brings back the same window with its state kept, so the user can try again.
void CaptureDeviceSelectionMainViewController::captureHandOverFinished(bool success)
{
    if (success)
        CaptureDeviceSelectionWindow::close();
    else
        CaptureDeviceSelectionWindow::showWindow();
}
