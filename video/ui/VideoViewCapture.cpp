// Capture mode of the video pane: it shows the project's recording session, the cameras' live preview in a preview
// layout, and gives the player back when the capture ends.

#include "video/ui/VideoViewController.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/Player.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/RecordingSession.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AnglesPreview.h"
#include "video/MainVideo.h"
#include "video/TimelinePane.h"
#include "video/ui/PlayerViewCustom.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>


// Builds the capture widgets once, all hidden. Later calls only show, hide and refill them, while
// the preview picture itself is made anew for each chosen layout in showCapturePreview. The
// children have fixed positions and no layout manager, so a label needs adjustSize when its text
// changes.
void VideoViewController::buildCaptureView()
{
    // Over the player in the scroll view's content, which it takes the place of in capture mode.
    m_captureView = new QWidget(m_mainVideoPlayerScrollViewView);
    m_captureView->setObjectName(QStringLiteral("captureView"));
    m_captureView->setAutoFillBackground(true);
    QPalette palette = m_captureView->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_captureView->setPalette(palette);
    m_captureView->setGeometry(m_mainVideoPlayerScrollViewView->rect());
    m_captureView->hide();

    m_recordingIcon = new QLabel(QStringLiteral("●"), m_captureView);
    m_recordingIcon->setObjectName(QStringLiteral("recordingIcon"));
    m_recordingIcon->setStyleSheet(QStringLiteral("color: #ff2020; font-size: 18px;"));
    m_recordingIcon->move(18, 8);
    m_recordingIcon->adjustSize();
    m_recordingIcon->hide();
    m_recordingTime = new QLabel(Functions::timeString(0), m_captureView);
    m_recordingTime->setObjectName(QStringLiteral("recordingTime"));
    m_recordingTime->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    m_recordingTime->move(40, 8);
    m_recordingTime->hide();
    m_droppedFrameBox = new QLabel(m_captureView);
    m_droppedFrameBox->setObjectName(QStringLiteral("droppedFrameBox"));
    m_droppedFrameBox->setStyleSheet(QStringLiteral("color: #ffc040;"));
    m_droppedFrameBox->move(200, 8);
    m_droppedFrameBox->hide();
    m_angleSelectorPreview = new QComboBox(m_captureView);
    m_angleSelectorPreview->setObjectName(QStringLiteral("angleSelectorPreview"));
    m_angleSelectorPreview->setFocusPolicy(Qt::NoFocus);
    m_angleSelectorPreview->addItem(localized("Angles", "title item of the main video's angle layout menu"));
    m_angleSelectorPreview->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_angleSelectorPreview->hide();
    // Item 0 is the title, so choosing it passes -1, which selectPreviewLayout takes as no layout.
    connect(m_angleSelectorPreview, &QComboBox::activated, this, [this](int index) { selectPreviewLayout(index - 1); });
}

void VideoViewController::recordingSessionChanged(const RecordingSessionChange& change)
{
    using Kind = RecordingSessionChange::Kind;
    // Changes that still arrive after the pane was torn down are dropped.
    if (m_tornDown)
        return;
    switch (change.kind) {
    case Kind::engines:
        reloadAnglesPreview();
        break;
    case Kind::captureMode:
        // The mode is read from the session, not from the change; without a document it counts as
        // off.
        showCaptureMode(m_document && m_document->recordingSession().captureMode());
        break;
    case Kind::sourcesWanted:
        showCaptureSetup();
        break;
    case Kind::captureShown:
        // The capture view takes the player's place first, then its marks and selector are set up
        // for the new capture.
        hidePlayer();
        prepareCaptureView();
        break;
    case Kind::captureEnded:
        // The reverse of captureShown: the capture view is cleared and hidden before the player
        // comes back.
        tearDownCaptureView();
        m_mainVideoPlayer->show();
        // An end that is part of a cleanup does not load the player's item again.
        if (!change.cleanup)
            reloadPlayerItemAsync();
        break;
    case Kind::recordingStarted:
        showRecordingStarted();
        break;
    case Kind::recordingStopped:
        recordingStopped();
        break;
    case Kind::duration:
        showRecordedDuration();
        break;
    case Kind::frame:
        if (change.frame)
            showFrame(change.engine, *change.frame);
        break;
    case Kind::audioLevel:
        showAudioLevel(change.meter, change.level);
        break;
    case Kind::camera:
        refreshCameraInformation(change.engine);
        break;
    case Kind::droppedFrames:
        showDroppedFrames();
        break;
    }
}

void VideoViewController::showCaptureSetup()
{
    if (!m_document)
        return;
    // The window takes a shared pointer, which the pane does not hold, so the document's owner is
    // searched for among the open documents. It stays null when the document is not listed.
    std::shared_ptr<Document> owner;
    for (const auto& each : DocumentController::shared().documents())
        if (each.get() == m_document.data())
            owner = each;
    CaptureDeviceSelectionWindow::show(owner);
}

const std::vector<std::shared_ptr<CameraEngine>>& VideoViewController::cameraEngines() const
{
    // Lets the function return a reference even without a document; callers can then loop over an
    // empty list without a check.
    static const std::vector<std::shared_ptr<CameraEngine>> none;
    return m_document ? m_document->recordingSession().engines() : none;
}

void VideoViewController::hidePlayer()
{
    // The preview's recording marks and meters sit on its edges: the picture shows whole.
    zoomIndicatorButtonClicked();
    m_mainVideoPlayer->hide();
    // A player that already stands still is left alone, its play-when-ready setting included.
    if (Player* player = mainPlayer(); player && player->rate() > 0) {
        m_mainVideoPlayer->setPlayWhenReady(false);
        player->pause();
    }
    m_captureView->show();
}

void VideoViewController::prepareCaptureView()
{
    m_videoControls->hide();
    // The time of an earlier recording is replaced before the label is measured and shown.
    m_recordingTime->setText(QStringLiteral("00:00:00.000"));
    m_recordingTime->adjustSize();
    m_recordingTime->setVisible(
        Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Capture::showCaptureTimer), true));
    // With a single camera there is no arrangement to choose.
    m_angleSelectorPreview->setVisible(cameraEngines().size() > 1);
    rebuildCameraInformation();
    // The values above are read once; from here on, changes of the preferences are followed until
    // tearDownCaptureView.
    observeCaptureSettings();
}

void VideoViewController::observeCaptureSettings()
{
    // Showing the capture again before it has ended must not register the observers twice, or each
    // change would be applied twice.
    if (!m_captureSettingsObservations.empty())
        return;
    QPointer<VideoViewController> self(this);
    const auto watch = [&](const char* key, std::function<void(VideoViewController&, bool)> apply) {
        m_captureSettingsObservations.push_back(
            UserDefaults::standard().observe(QString::fromLatin1(key), [self, apply](const QVariant& value) {
                // A value that is not a bool, an invalid one included, counts as off.
                const bool on = value.typeId() == QMetaType::Bool && value.toBool();
                runOnMain([self, apply, on] {
                    // Checked when the call runs, not when it is queued: the pane may be gone or
                    // the capture over by then.
                    if (self && self->m_captureMode)
                        apply(*self, on);
                });
            }));
    };
    watch(PreferenceIdentifier::Capture::showCaptureTimer,
        [](VideoViewController& pane, bool on) { pane.m_recordingTime->setVisible(on); });
    watch(PreferenceIdentifier::Capture::showCaptureAudioLevelMeters, [](VideoViewController& pane, bool on) {
        for (auto* meter : pane.m_audioChannelIndicators)
            meter->setVisible(on);
    });
    // The new value is not passed on here; the information is rebuilt whichever way the setting
    // went.
    watch(PreferenceIdentifier::Capture::showCameraInformation,
        [](VideoViewController& pane, bool) { pane.rebuildCameraInformation(); });
}

// Builds the previews and the selector from the session's engines on the main thread, then selects
// a starting layout. The completion, if given, runs in every case, even when the pane no longer
// exists, so a caller waiting for it is not left hanging.
void VideoViewController::reloadAnglesPreview(std::function<void()> completion)
{
    QPointer<VideoViewController> self(this);
    runOnMain([self, completion = std::move(completion)] {
        if (!self) {
            if (completion)
                completion();
            return;
        }
        self->m_anglesPreview = std::make_shared<AnglesPreview>();
        for (const auto& engine : self->cameraEngines()) {
            const auto device = engine->videoDevice();
            // An engine without a video device gets no preview, so there may be fewer previews
            // than engines.
            if (!device)
                continue;
            auto preview = std::make_shared<AnglePreview>();
            preview->cameraEngine = engine;
            preview->title = engine->angleName;
            preview->size = device->dimensions;
            self->m_anglesPreview->append(std::move(preview));
        }
        const auto& layouts = self->m_anglesPreview->layouts->items;
        QComboBox* selector = self->m_angleSelectorPreview;
        // As with the main selector, the title is saved before clear() and returns as item 0.
        const QString title = selector->itemText(0);
        selector->clear();
        selector->addItem(title);
        for (const auto& layout : layouts)
            selector->addItem(layout->title);
        // Placed by hand, not by a layout: the selector and its list take the width of the longest title.
        selector->adjustSize();
        selector->view()->setMinimumWidth(selector->view()->sizeHintForColumn(0) + 2 * selector->view()->frameWidth());
        // After adjustSize, because the place depends on the new width: in a view 640 wide, a
        // selector of 120 goes to x 512, 8 from the right edge.
        selector->move(self->m_captureView->width() - selector->width() - 8, 8);
        // The first layout past the first that shows every preview; else the first.
        int chosen = 0;
        const size_t previews = self->m_anglesPreview->items.size();
        // For two previews and layouts showing 2, 1 and 2 of them, the third is chosen, although
        // the first shows both. For 2, 1 and 1 the search finds nothing and the first stays.
        for (size_t k = 1; k < layouts.size(); ++k) {
            if (layouts[k]->positions.size() == previews) {
                chosen = int(k);
                break;
            }
        }
        self->rebuildAngleDots();
        // Without layouts the 0 is out of range, and selectPreviewLayout then selects none.
        self->selectPreviewLayout(chosen);
        if (completion)
            completion();
    });
}

void VideoViewController::selectPreviewLayout(int index)
{
    const auto& layouts
        = m_anglesPreview ? m_anglesPreview->layouts->items : std::vector<std::shared_ptr<AngleLayout>> {};
    // An index out of range, such as the -1 of the title item, means no layout: the selector goes
    // back to its title and the session is told that none is shown.
    m_selectedAnglePreviewLayout = index >= 0 && index < int(layouts.size()) ? layouts[size_t(index)] : nullptr;
    // Item index + 1, because of the title. Setting it in code does not emit activated, so this
    // function is not called again through the selector.
    m_angleSelectorPreview->setCurrentIndex(m_selectedAnglePreviewLayout ? index + 1 : 0);
    if (m_document)
        m_document->recordingSession().setShownLayout(m_selectedAnglePreviewLayout
                ? std::optional<QUuid>(m_selectedAnglePreviewLayout->uuid)
                : std::nullopt);
    showCapturePreview();
    // After the new preview is in place: the dots mark the layout just chosen and are raised above
    // the picture.
    rebuildAngleDots();
}

void VideoViewController::showCapturePreview()
{
    if (m_previewView) {
        m_previewView->flushAll();
        // The old view lives on until the event loop deletes it; the member lets go of it at once,
        // so that nothing here reaches it any more.
        m_previewView->deleteLater();
        m_previewView = nullptr;
    }
    m_previewView = new VideoPreviewView(m_selectedAnglePreviewLayout, m_captureView);
    m_previewView->setObjectName(QStringLiteral("capturePreview"));
    // Height over width, used when there is no layout or its area is empty.
    double ratio = 0.5625;
    if (const auto& layout = m_selectedAnglePreviewLayout) {
        // The layout's width and height multiply the video size: 1920 × 1080 with width 2 and
        // height 1 gives 1080 / 3840 = 0.28125.
        const double height = layout->videoSize.height() * layout->height;
        const double width = layout->videoSize.width() * layout->width;
        if (height > 0 && width > 0)
            ratio = height / width;
    }
    m_previewView->applyConstraints(m_captureView, ratio);
    // The new view would otherwise cover the timer, marks and selector, which are its siblings in
    // the capture view.
    m_previewView->lower();
    m_previewView->show();
    rebuildAudioMeters();
}

void VideoViewController::tearDownCaptureView()
{
    for (const auto token : m_captureSettingsObservations)
        UserDefaults::standard().removeObserver(token);
    // An empty list is also what lets observeCaptureSettings register again for the next capture.
    m_captureSettingsObservations.clear();
    // A blink left running could show the icon again after it is hidden.
    m_recordingBlink.reset();
    m_recordingIcon->hide();
    m_recordingTime->hide();
    m_droppedFrameBox->hide();
    m_angleSelectorPreview->hide();
    removeCameraInformation();
    // prepareCaptureView hid the controls; whether they return is left to their setting.
    applyVideoControlsSetting();
    for (const auto& engine : cameraEngines())
        engine->setPreviewSize(this, {});
    if (m_previewView) {
        m_previewView->flushAll();
        m_previewView->deleteLater();
        m_previewView = nullptr;
    }
    m_selectedAnglePreviewLayout.reset();
    // The list holds plain pointers, so the meters are deleted before it is cleared.
    for (auto* meter : m_audioChannelIndicators)
        delete meter;
    m_audioChannelIndicators.clear();
    m_captureView->hide();
}
