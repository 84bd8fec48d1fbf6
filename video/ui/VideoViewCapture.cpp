// Capture mode of the video pane: taking the engines over, the live preview in a preview layout, and leaving.

#include "video/ui/VideoViewController.h"

#include "webserver/RemoteServer.h"
#include "webserver/WebHook.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/Player.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectAngles.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PowerManager.h"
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

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

const QString captureLogName = QStringLiteral("VideoViewController");

QString sourceKind(const CaptureDevice* device)
{
    if (!device)
        return QStringLiteral("Unknown");
    switch (device->type) {
    case CaptureDeviceType::AVFoundation:
        return QStringLiteral("AVFoundation");
    case CaptureDeviceType::Blackmagic:
        return QStringLiteral("Blackmagic");
    case CaptureDeviceType::IP:
        return QStringLiteral("Network");
    }
    return QStringLiteral("Unknown");
}

// The live output preset named `formatName` (its name, or "name - WxH") with the codec `codecName`.
std::shared_ptr<const OutputFormat> liveFormat(const QString& formatName)
{
    for (const auto& format : OutputFormats::all()) {
        const QString label = format->name + QStringLiteral(" - ") + QString::number(format->width) + QLatin1Char('x')
            + QString::number(format->height);
        if (format->name == formatName || label == formatName || format->localizedName() == formatName)
            return format;
    }
    return nullptr;
}

} // namespace

// The engines' reports reach the pane on the main thread; frames wait there one per engine, the newest kept.
class VideoViewController::CaptureDelegate final : public CameraEngineDelegate, public CameraEngineTimelineDelegate {
public:
    explicit CaptureDelegate(VideoViewController* pane)
        : m_pane(pane)
    {
    }

    void cameraEngineDidUpdateCaptureDuration(CameraEngine& engine, MediaTime duration) override
    {
        onMain(engine, [duration](VideoViewController& pane, CameraEngine& e) {
            pane.engineDidUpdateCaptureDuration(e, duration);
        });
    }
    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample& sample) override
    {
        bool schedule = false;
        {
            std::lock_guard lock(m_mutex);
            schedule = m_frames.find(&engine) == m_frames.end();
            m_frames[&engine] = sample;
        }
        if (!schedule)
            return;
        onMain(engine, [this](VideoViewController& pane, CameraEngine& e) {
            CaptureVideoSample frame;
            {
                std::lock_guard lock(m_mutex);
                auto found = m_frames.find(&e);
                if (found == m_frames.end())
                    return;
                frame = std::move(found->second);
                m_frames.erase(found);
            }
            pane.engineDidOutputVideo(e, frame);
        });
    }
    void cameraEngineAudioLevel(CameraEngine& engine, int channel, float level) override
    {
        onMain(engine,
            [channel, level](VideoViewController& pane, CameraEngine& e) { pane.engineAudioLevel(e, channel, level); });
    }
    void cameraEngineDidFail(
        CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError) override
    {
        onMain(engine, [error, underlying, isError](VideoViewController& pane, CameraEngine& e) {
            pane.engineDidFail(e, error, underlying, isError);
        });
    }
    void cameraEngineDroppedFrames(CameraEngine& engine, std::int32_t count) override
    {
        onMain(engine, [count](VideoViewController& pane, CameraEngine& e) { pane.engineDroppedFrames(e, count); });
    }
    void cameraEngineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path) override
    {
        onMain(engine, [path](VideoViewController& pane, CameraEngine& e) { pane.engineDidStartRecording(e, path); });
    }
    void cameraEngineDidDiscardRecording(CameraEngine& engine, const QString& path) override
    {
        onMain(engine, [path](VideoViewController& pane, CameraEngine& e) { pane.engineDidDiscardRecording(e, path); });
    }
    void cameraEngineDidChangeFrameRate(CameraEngine& engine) override
    {
        onMain(engine, [](VideoViewController& pane, CameraEngine& e) {
            const int index = pane.engineIndex(e);
            if (index >= 0)
                pane.refreshCameraInformation(index);
        });
    }
    void cameraEngineDidCreateSegmentationData(
        CameraEngine& engine, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path) override
    {
        onMain(engine, [store, path](VideoViewController& pane, CameraEngine& e) {
            pane.engineDidCreateSegmentationData(e, store, path);
        });
    }
    void cameraEngineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds) override
    {
        onMain(
            engine, [seconds](VideoViewController& pane, CameraEngine& e) { pane.engineFileTimeOffset(e, seconds); });
    }

private:
    template <typename Work> void onMain(CameraEngine& engine, Work work)
    {
        QPointer<VideoViewController> pane = m_pane;
        std::weak_ptr<CameraEngine> weak = engine.weak_from_this();
        runOnMain([pane, weak, work = std::move(work)] {
            auto engine = weak.lock();
            if (pane && engine)
                work(*pane, *engine);
        });
    }

    QPointer<VideoViewController> m_pane;
    std::mutex m_mutex;
    std::unordered_map<const CameraEngine*, CaptureVideoSample> m_frames;
};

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
    connect(m_angleSelectorPreview, &QComboBox::activated, this, [this](int index) { selectPreviewLayout(index - 1); });
}

int VideoViewController::engineIndex(const CameraEngine& engine) const
{
    for (size_t i = 0; i < m_cameraEngines.size(); ++i) {
        if (m_cameraEngines[i].get() == &engine)
            return int(i);
    }
    return -1;
}

void VideoViewController::updateCaptureSources(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    for (const auto& engine : m_cameraEngines) {
        engine->stopSession();
        engine->setDelegate(nullptr);
        engine->setTimelineDelegate(nullptr);
    }
    m_cameraEngines = std::move(handOver.engines);
    if (!m_captureDelegate)
        m_captureDelegate = std::make_shared<CaptureDelegate>(this);
    const auto format = handOver.remoteLiveOutput ? liveFormat(*handOver.remoteLiveOutput) : nullptr;
    const auto codec = handOver.remoteLiveCodec ? OutputCodecs::find(*handOver.remoteLiveCodec) : nullptr;
    m_shouldStartSegmentWriter = handOver.remoteLiveOutput.has_value();
    const bool live = handOver.startRemoteServer && handOver.remoteLiveOutput.has_value();
    for (size_t i = 0; i < m_cameraEngines.size(); ++i) {
        const auto& engine = m_cameraEngines[i];
        engine->setDelegate(m_captureDelegate);
        engine->setTimelineDelegate(m_captureDelegate);
        engine->logging.store(true);
        if (format && codec)
            engine->setRemoteOutput(format, codec);
        if (engine->startSegmentWriter.load() != live) {
            if (live)
                engine->startLiveFeed();
            else
                engine->stopLiveFeed();
            engine->startSegmentWriter.store(live);
        }
        m_hasLiveStream = live;
        const auto device = engine->videoDevice();
        logSystem(QStringLiteral("Capture Video %1 [%2]").arg(sourceKind(device.get())).arg(i),
            (device ? device->localizedName() : QStringLiteral("Unknown")) + QStringLiteral(" in angle ")
                + engine->angleName);
    }
    m_startRemoteServer = handOver.startRemoteServer;
    updateCaptureRemoteServer();
    m_startWebHook = handOver.startWebHook;
    updateCaptureWebHook();
    QPointer<VideoViewController> self(this);
    reloadAnglesPreview([self, completion = std::move(completion)] {
        if (!self) {
            if (completion)
                completion(false);
            return;
        }
        self->startCapture();
        if (completion)
            completion(true);
    });
}

void VideoViewController::updateCaptureRemoteServer()
{
    const auto& dispatch = m_document ? m_document->remoteDispatch() : nullptr;
    if (dispatch && m_startRemoteServer && !dispatch->remoteServer()) {
        const QString name = m_document->displayName();
        dispatch->setRemoteServer(
            RemoteServer::start(name.isEmpty() ? localized("Unknown", "Unknown name for item") : name, m_document.data()));
    } else if (dispatch && !m_startRemoteServer && dispatch->remoteServer()) {
        dispatch->remoteServer()->stop();
        dispatch->setRemoteServer(nullptr);
    }
    logSystem(QStringLiteral("Capture Remote Server"),
        m_startRemoteServer ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

void VideoViewController::updateCaptureWebHook()
{
    const auto& dispatch = m_document ? m_document->remoteDispatch() : nullptr;
    if (dispatch && m_startWebHook && !dispatch->webHook()) {
        const QString name = m_document->displayName();
        dispatch->setWebHook(
            WebHook::start(name.isEmpty() ? localized("Unknown", "Unknown name for item") : name, m_document.data()));
    } else if (dispatch && !m_startWebHook && dispatch->webHook()) {
        dispatch->webHook()->stop();
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
        dispatch->setWebHook(nullptr);
    }
    logSystem(QStringLiteral("Capture Web Hook"), m_startWebHook ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

void VideoViewController::startCapture()
{
    logInternal(captureLogName, QStringLiteral("startCapture()"));
    setCaptureMode(true);
    QPointer<VideoViewController> self(this);
    runOnMain([self] {
        if (!self || !self->m_document)
            return;
        ProjectDocument& document = *self->m_document;
        if (self->m_cameraEngines.empty()) {
            std::shared_ptr<Document> owner;
            for (const auto& each : DocumentController::shared().documents())
                if (each.get() == &document)
                    owner = each;
            CaptureDeviceSelectionWindow::show(owner);
            return;
        }
        const auto& angles = document.projectAngles().angles();
        if (angles && !document.fileUrl().isEmpty()) {
            for (size_t i = angles->items.size(); i < self->m_cameraEngines.size(); ++i) {
                angles->append(Angle::create(document.projectAngles().videosFolder(),
                                   self->m_cameraEngines[i]->angleName, QUuid::createUuid()),
                    false);
                angles->generateLayouts(false);
            }
        }
        self->hidePlayer();
        self->prepareCaptureView();
        if (MainVideo* video = document.mainVideo())
            video->didStopRecording();
        if (!self->m_holdsSleep) {
            PowerManager::preventSleep();
            self->m_holdsSleep = true;
        }
    });
}

void VideoViewController::hidePlayer()
{
    // The preview's recording marks and meters sit on its edges: the picture shows whole.
    zoomIndicatorButtonClicked();
    m_mainVideoPlayer->hide();
    if (Player* player = mainPlayer(); player && player->rate() > 0) {
        m_mainVideoPlayer->setPlayWhenReady(false);
        player->pause();
    }
    m_captureView->show();
}

void VideoViewController::prepareCaptureView()
{
    m_videoControls->hide();
    m_recordingTime->setText(QStringLiteral("00:00:00.000"));
    m_recordingTime->adjustSize();
    m_recordingTime->setVisible(
        Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Capture::showCaptureTimer), true));
    m_unloadedTime.assign(m_cameraEngines.size(), std::nullopt);
    if (m_document && m_document->mainVideo())
        if (TimelinePane* timeline = m_document->mainVideo()->timelineViewController())
            timeline->setUnloadedTime(m_unloadedTime);
    m_angleSelectorPreview->setVisible(m_cameraEngines.size() > 1);
    rebuildCameraInformation();
    observeCaptureSettings();
}

void VideoViewController::observeCaptureSettings()
{
    if (!m_captureSettingsObservations.empty())
        return;
    QPointer<VideoViewController> self(this);
    const auto watch = [&](const char* key, std::function<void(VideoViewController&, bool)> apply) {
        m_captureSettingsObservations.push_back(
            UserDefaults::standard().observe(QString::fromLatin1(key), [self, apply](const QVariant& value) {
                const bool on = value.typeId() == QMetaType::Bool && value.toBool();
                runOnMain([self, apply, on] {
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
    watch(PreferenceIdentifier::Capture::showCameraInformation,
        [](VideoViewController& pane, bool) { pane.rebuildCameraInformation(); });
}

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
        for (const auto& engine : self->m_cameraEngines) {
            const auto device = engine->videoDevice();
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
        const QString title = selector->itemText(0);
        selector->clear();
        selector->addItem(title);
        for (const auto& layout : layouts)
            selector->addItem(layout->title);
        // Placed by hand, not by a layout: the selector and its list take the width of the longest title.
        selector->adjustSize();
        selector->view()->setMinimumWidth(selector->view()->sizeHintForColumn(0) + 2 * selector->view()->frameWidth());
        selector->move(self->m_captureView->width() - selector->width() - 8, 8);
        // The first layout past the first that shows every preview; else the first.
        int chosen = 0;
        const size_t previews = self->m_anglesPreview->items.size();
        for (size_t k = 1; k < layouts.size(); ++k) {
            if (layouts[k]->positions.size() == previews) {
                chosen = int(k);
                break;
            }
        }
        self->rebuildAngleDots();
        self->selectPreviewLayout(chosen);
        if (completion)
            completion();
    });
}

void VideoViewController::selectPreviewLayout(int index)
{
    const auto& layouts
        = m_anglesPreview ? m_anglesPreview->layouts->items : std::vector<std::shared_ptr<AngleLayout>> {};
    m_selectedAnglePreviewLayout = index >= 0 && index < int(layouts.size()) ? layouts[size_t(index)] : nullptr;
    m_angleSelectorPreview->setCurrentIndex(m_selectedAnglePreviewLayout ? index + 1 : 0);
    showCapturePreview();
    rebuildAngleDots();
}

void VideoViewController::showCapturePreview()
{
    if (m_previewView) {
        m_previewView->flushAll();
        m_previewView->deleteLater();
        m_previewView = nullptr;
    }
    m_previewView = new VideoPreviewView(m_selectedAnglePreviewLayout, m_captureView);
    m_previewView->setObjectName(QStringLiteral("capturePreview"));
    double ratio = 0.5625;
    if (const auto& layout = m_selectedAnglePreviewLayout) {
        const double height = layout->videoSize.height() * layout->height;
        const double width = layout->videoSize.width() * layout->width;
        if (height > 0 && width > 0)
            ratio = height / width;
    }
    m_previewView->applyConstraints(m_captureView, ratio);
    m_previewView->lower();
    m_previewView->show();
    rebuildAudioMeters();
}

void VideoViewController::stopCapture(bool cleanup)
{
    logInternal(captureLogName, QStringLiteral("stopCapture(cleanup:)"));
    if (!m_captureMode)
        return;
    setCaptureMode(false);
    // Preview layouts and the project's share their fixed identities: the project goes on in the one shown.
    const std::optional<QUuid> shownLayout
        = m_selectedAnglePreviewLayout ? std::optional<QUuid>(m_selectedAnglePreviewLayout->uuid) : std::nullopt;
    m_anglesPreview.reset();
    stopRecording();
    if (m_document && m_document->mainVideo())
        m_document->mainVideo()->didStopRecording();
    auto engines = m_cameraEngines;
    auto remaining = std::make_shared<std::atomic<int>>(int(engines.size()) + 1);
    QPointer<VideoViewController> self(this);
    const auto finished = [self, remaining, cleanup, shownLayout] {
        if (remaining->fetch_sub(1) != 1)
            return;
        runOnMain([self, cleanup, shownLayout] {
            if (!self)
                return;
            self->m_cameraEngines.clear();
            self->tearDownCaptureView();
            if (!cleanup && self->m_document) {
                ProjectDocument& document = *self->m_document;
                const auto& angles = document.projectAngles().angles();
                if (angles) {
                    angles->dropCompositions();
                    angles->generateLayouts(false);
                    angles->reloadVideoAssets();
                    angles->checkVideos();
                    for (const auto& angle : angles->items)
                        for (const auto& video : angle->videos())
                            video->detectFieldColorsIfNeeded();
                }
                if (angles && shownLayout && angles->layouts())
                    if (auto shown = angles->layouts()->layout(*shownLayout))
                        document.setCurrentAngleLayout(shown);
                document.projectAngles().settleLayouts();
                self->m_mainVideoPlayer->show();
                self->reloadPlayerItemAsync();
                if (MainVideo* video = document.mainVideo())
                    video->showPaused();
                document.refreshOnMainQueue();
            } else {
                self->m_mainVideoPlayer->show();
            }
            if (self->m_holdsSleep) {
                PowerManager::allowSleep();
                self->m_holdsSleep = false;
            }
        });
    };
    for (const auto& engine : engines)
        engine->stopSession(finished);
    finished();
}

void VideoViewController::tearDownCaptureView()
{
    for (const auto token : m_captureSettingsObservations)
        UserDefaults::standard().removeObserver(token);
    m_captureSettingsObservations.clear();
    m_recordingBlink.reset();
    m_recordingIcon->hide();
    m_recordingTime->hide();
    m_droppedFrameBox->hide();
    m_angleSelectorPreview->hide();
    removeCameraInformation();
    applyVideoControlsSetting();
    m_recordingClock.reset();
    for (const auto& engine : m_cameraEngines)
        engine->setPreviewSize(this, {});
    if (m_previewView) {
        m_previewView->flushAll();
        m_previewView->deleteLater();
        m_previewView = nullptr;
    }
    m_selectedAnglePreviewLayout.reset();
    for (auto* meter : m_audioChannelIndicators)
        delete meter;
    m_audioChannelIndicators.clear();
    m_captureView->hide();
}
