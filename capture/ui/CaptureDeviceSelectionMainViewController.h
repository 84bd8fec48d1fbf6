#pragma once

#include "capture/AVCaptureDeviceFormatWithFrameRate.h"
#include "capture/CameraEngineError.h"
#include "capture/DeckLinkDevice.h"
#include "capture/ui/PreviewCollectionView.h"
#include "widgets/QorlViewController.h"

#include <QImage>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class CameraConnection;
struct CaptureHandOver;
class CameraEngine;
class CaptureDeviceSelectionHardwareView;
class CaptureDeviceSelectionNetworkView;
class HardwareCameraConnection;
class NetworkCameraConnection;
class MediaTime;
class CameraEngineDelegate;
class CapturePresetSelectionView;
class CapturePresetSources;
class CaptureDeviceSelectionMenuViewController;
class PreviewCollectionViewitem;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
struct CaptureVideoSample;

// The right half of the capture setup: what is chosen in the source outline (nothing, a source with its output
// format and codec, or a capture preset with its remote-server, live-output and web-hook options) and a live
// preview tile for every source of the preset shown. Output choices are kept in the source's connection, preset
// options in the preset; either way the preset's sources are archived again and the database's delayed save is
// asked for. Source problems go to the one error line, never into alerts. Main thread only; engine reports are
// handed to the main thread before they touch a tile.
class CaptureDeviceSelectionMainViewController : public QorlViewController, private PreviewCollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int nothingChosenTab = 0;
    static constexpr int sourceTab = 1;
    static constexpr int presetTab = 2;
    static constexpr int disabledTag = -1;
    static constexpr int sameAsInputTag = 1000000;
    static constexpr int presetSection = 1;
    static constexpr int outsidePresetSection = 0;

    explicit CaptureDeviceSelectionMainViewController(QWidget* parent = nullptr);
    // Stops the previews that still report here.
    ~CaptureDeviceSelectionMainViewController() override;

    // The setup view in the window of `view`, or none.
    static CaptureDeviceSelectionMainViewController* of(const QWidget* view);

    QLabel* presetName = nullptr;
    QStackedWidget* mainTabView = nullptr;
    // Tab 0 the hardware form, tab 1 the network form.
    QStackedWidget* connectionTypeTabView = nullptr;
    CaptureDeviceSelectionHardwareView* hardwareView = nullptr;
    CaptureDeviceSelectionNetworkView* networkView = nullptr;
    QWidget* outputView = nullptr;
    QComboBox* outputFormat = nullptr;
    QComboBox* outputCodec = nullptr;
    QLabel* outputError = nullptr;
    QCheckBox* startRemoteServer = nullptr;
    QComboBox* remoteLiveOutput = nullptr;
    QComboBox* remoteLiveCodec = nullptr;
    QCheckBox* startWebHook = nullptr;
    CapturePresetSelectionView* presetView = nullptr;
    QPushButton* addToPreset = nullptr;
    PreviewCollectionView* previewCollectionView = nullptr;
    QPushButton* startCaptureButton = nullptr;

    std::weak_ptr<CameraConnection> currentConnection;
    std::optional<QUuid> lastPreset;
    const std::shared_ptr<CameraConnection>& previewConnectionMissingInPreset() const { return m_missingInPreset; }
    const std::vector<std::shared_ptr<CameraConnection>>& previewConnections() const { return m_previewConnections; }

    CaptureDeviceSelectionMenuViewController* menuViewController() const;
    std::shared_ptr<CapturePresetSources> currentPreset() const;

    // The controls' actions.
    void outputFormatChosen();
    void outputCodecChosen();
    void startRemoteServerChanged();
    void remoteLiveOutputChosen();
    void remoteLiveCodecChosen();
    void startWebHookChanged();
    // A click on the add/remove button, `clickCount` within one click sequence.
    void addToPresetClicked(int clickCount);

    // "Start capture": the running preview engines (one source-less engine for the default preset without a
    // chosen source) with the preset's options, after at most one question, go to the project that records them.
    void startCapture();
    // The engines and options the start would hand over now.
    CaptureHandOver captureHandOver();
    // The question about a source's setup the start asks, if any.
    std::optional<QString> configurationQuestion() const;
    void handOverCapture(CaptureHandOver handOver);
    void captureHandOverFinished(bool success);

    // Any thread.
    void showOutputError(const std::optional<QString>& text);
    // Shows a network camera in the network form with its preview (none: the form of a new camera).
    void showNetworkConnection(const std::shared_ptr<NetworkCameraConnection>& connection);
    // Starts the shown network camera's preview again on a fresh reader; nothing when it is not previewed.
    void retryStream();
    // A retried start ended: its error on the tile and the error line, else the tile set up anew; the form is
    // shown again with the streams the start found.
    void networkEngineStarted(const std::optional<QString>& error, PreviewCollectionViewitem* tile,
        const std::shared_ptr<NetworkCameraConnection>& connection);
    // Shows an attached source in the hardware form with its preview (none: an empty form).
    void showHardwareConnection(const std::shared_ptr<HardwareCameraConnection>& connection);
    // The sound devices of the machine, keyed by name (or "name : serial" when names repeat), in the form.
    void updateAudioInfo();
    // Previews a shown source that the current preset does not hold as the one tile outside the preset.
    void previewOutsidePreset(const std::shared_ptr<CameraConnection>& connection);
    // Stops every preview that reports here, in both sections, and forgets them; `dropDevices` also lets their
    // connections go of their devices (the window closes).
    void releasePreviews(bool dropDevices = false);
    // The frame-rate tag of a stored frame duration (10000 / 250000 gives 2500); none for no duration or one
    // too short to give a tag.
    static std::optional<int> frameRateTag(const MediaTime& frameDuration);
    void showPreset(const std::shared_ptr<CapturePresetSources>& preset);
    void updateAddToPresetButton();
    // The tiles of the current preset's sources: the previews of sources it does not hold stop, running previews
    // of its sources go on (unless `keepRunning` is false: another page replaces the one shown), the others start.
    void updatePreviews(bool keepRunning = true);
    void stopAllPreviews();
    // Removes the selected tile's source from a preset other than the default one; true when it did.
    bool removeSelectedSource();

    // The tile of a place, when it exists.
    PreviewCollectionViewitem* tile(int section, int item) const;
    // The tile of the source with that identity in either section, when it exists.
    PreviewCollectionViewitem* tileShowing(const QString& uniqueID) const;
    // The delegate the preview engines report to.
    std::shared_ptr<CameraEngineDelegate> engineDelegate() const;
    // Frames that wait for the main thread (at most one per engine).
    std::size_t waitingFrames() const;

    // Engine reports, on the main thread.
    void cameraEngineDidOutputVideo(CameraEngine& engine, const CaptureVideoSample& sample);
    void cameraEngineAudioLevels(CameraEngine& engine, int channel, float level);
    void cameraEngineDidFail(CameraEngine& engine, CameraEngineError error);
    void cameraEngineSourceReady(CameraEngine& engine, const QString& name, int audioChannels,
        const std::optional<QString>& error, double width, double height);

    // The format search of the shown attached source (CaptureDeviceSelectionAutoDiscover.cpp): each candidate
    // format is set on the source, its engine restarted, and after `autoDiscoverSignalWaitMs` the last picture
    // of that engine judged; a picture is offered to the analyst, who keeps the format or searches on.
    QPushButton* autoDiscoverButton = nullptr;
    QWidget* autoDiscoverView = nullptr;
    QProgressBar* autoDiscoverProgress = nullptr;
    QPushButton* cancelAutoDiscoverButton = nullptr;
    std::optional<std::vector<AVCaptureDeviceFormatWithFrameRate>> possibleAVFormats;
    std::optional<std::vector<DeckLinkVideoSetting>> possibleDeckLinkFormats;
    int currentAutoDetectFormat = 0;
    bool isDiscovering = false;
    bool cancelledAutoDiscover = false;
    std::weak_ptr<CameraEngine> autoDetectCameraEngine;
    QImage lastImage;
    int autoDiscoverSignalWaitMs = 2000;
    void startAutoDiscover();
    void stopAutoDiscover();
    void tryNextAutoDiscoverFormat();

    // The collection's questions.
    int numberOfSections() const override { return 2; }
    int numberOfItems(int section) const override;
    QWidget* makeItem(const PreviewIndexPath& indexPath, QWidget* reusable) override;
    void didSelectItem(const PreviewIndexPath& indexPath) override;
    bool canDragItem(const PreviewIndexPath& indexPath) override;
    bool writeItem(const PreviewIndexPath& indexPath, QMimeData& data) override;
    bool validateDrop(const PreviewIndexPath& proposed) override;
    bool acceptDrop(const QMimeData& data, const PreviewIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EngineDelegate;
    struct EngineTile {
        PreviewCollectionViewitem* tile = nullptr;
        int index = -1; // in the preset section; -1 for the source outside the preset
        bool claimed = false; // a connection of either section has the engine
    };

    void buildView();
    void buildAutoDiscoverView(QWidget* page);
    void autoDiscoverEngineStarted(const std::optional<QString>& error, int trial, const QString& resultName);
    void checkAutoDiscoverSignal(int trial, const QString& resultName);
    void autoDiscoverFrame(const CameraEngine& engine, const CaptureVideoSample& sample);
    // The output menus: the connection's choice, else the preferences' one.
    void selectOutputMenus(const std::shared_ptr<CameraConnection>& connection);
    // The previews of a source just shown: the default preset previews only it; another preset its own
    // sources, and the shown one beside them when it holds it not.
    void previewShownSource(const std::shared_ptr<CameraConnection>& connection);
    void makeEngineDelegate();
    void fillMenus();
    void savePresetConnections();
    void restorePresetOptions(const CapturePresetSources& preset);
    bool isDefault(const std::shared_ptr<CapturePresetSources>& preset) const;
    // The tiles are made again when the sources changed, or when `reload`.
    void setPreviewConnections(std::vector<std::shared_ptr<CameraConnection>> connections, bool reload = false);
    void setPreviewConnectionMissingInPreset(std::shared_ptr<CameraConnection> connection);
    EngineTile tileOf(const CameraEngine& engine) const;
    void startPreview(const std::shared_ptr<CameraConnection>& connection, int index);
    // Stops the connections' engines here; they keep them.
    void stopPreviews(const std::vector<std::shared_ptr<CameraConnection>>& connections);

    std::shared_ptr<EngineDelegate> m_engineDelegate;
    std::shared_ptr<CameraConnection> m_missingInPreset;
    std::vector<std::shared_ptr<CameraConnection>> m_previewConnections;
    // Counts the search's trials: a report of a trial that is no longer the current one changes nothing.
    int m_autoDiscoverTrial = 0;
};
