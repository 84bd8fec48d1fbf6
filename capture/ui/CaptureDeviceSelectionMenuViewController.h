#pragma once

#include "capture/CapturePresetSources.h"
#include "capture/CaptureSelectionRow.h"
#include "widgets/QorlViewController.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CameraConnection;
class CaptureInputDevice;
class DeckLinkDeviceBrowser;
class DeviceMonitor;
class QMenu;
class QStandardItem;
class QToolButton;
class QStandardItemModel;
class QTreeView;

// The source outline of the capture setup: "No video", the attached cameras and DeckLink inputs, the network
// cameras and the capture presets under three headers, in one flat list. The default preset is the registry of
// every source ever listed: one connection per camera, matched by identity, made and stored for a new camera and
// kept with its settings while it is unplugged. Choosing a row shows it in the setup view of the same window; the
// choice is remembered in "captureDeviceVideo" and "mostRecentUsedPreset". Rows are renamed in place; Delete or
// Backspace removes a network camera or a preset after a question. Main thread only.
class CaptureDeviceSelectionMenuViewController : public QorlViewController {
    Q_OBJECT
public:
    using Rows = std::vector<std::shared_ptr<CaptureSelectionRow>>;
    static constexpr int rowIndexRole = Qt::UserRole + 1;

    explicit CaptureDeviceSelectionMenuViewController(QWidget* parent = nullptr);
    ~CaptureDeviceSelectionMenuViewController() override;

    // The outline in the window of `view`, or none.
    static CaptureDeviceSelectionMenuViewController* of(const QWidget* view);
    // How a row names a preset: its UUID, upper case, without braces.
    static QString identity(const QUuid& uuid);

    // The identifiers of the two kinds of cells; the window sets them.
    QString dataCellIdentifier = QStringLiteral("DataCell");
    QString headerCellIdentifier = QStringLiteral("HeaderCell");

    std::shared_ptr<CapturePresetSources> currentPreset;
    std::shared_ptr<CapturePresetSources> defaultPreset;
    std::optional<QString> selectedUniqueID;
    const CapturePresetSources::List& presets() const { return m_presets; }
    const Rows& hardware() const { return m_hardware; }
    const Rows& network() const { return m_network; }
    const Rows& dataSet() const { return m_dataSet; }

    // Reads every stored preset, keeps the first default one (making and storing it when there is none), takes
    // the preset of "mostRecentUsedPreset" as the current one (else the default), then lists the hardware.
    void reloadPresets();
    // Lists the attached cameras and DeckLink inputs against the default preset. The same devices against the same
    // registry keep the rows of the last listing; a device event always lists anew.
    void listHardware();
    // Lists the default preset's network cameras, moving the legacy "ipCaptureConnections" into it once.
    void listNetwork();
    // Rebuilds the rows and the outline, reselects `selectedUniqueID`, then runs `completion`.
    void reloadDataSet(const std::function<void()>& completion = {});
    // Devices came or went: relists, keeps the selection, and restarts the setup's previews on what is there.
    void updateHardware();
    // Without a device event source: relists when the attached cameras are no longer the listed ones.
    void updateHardwareIfChanged();
    // Archives and stores the current and the default preset (the forms call it after every edit).
    void saveCurrentAndDefaultPreset();

    // Selects the row of a unique ID, else of a device name, else the current non-default preset, else "No
    // video", and shows it.
    void selectItem(const std::optional<QString>& uniqueID, const std::optional<QString>& name = std::nullopt);
    void selectNoVideo();
    // Where the window opens: the preset used last, else the camera used last, else the first camera that is
    // not built into the machine.
    void chooseInitialSelection();
    std::optional<QString> selectedItem() const;
    // Stores a row's new name, trimmed: a preset's name, or a source's name in "CaptureDeviceNames". An empty
    // name gives the row's listed name back, which is then stored as well.
    void rename(int row, const QString& name);

    // The add button pops up the add menu, which the window fills with its commands; without one it is disabled.
    void setAddMenu(QMenu* menu);
    QMenu* addMenu() const;
    void addButtonClicked();
    // Delete or Backspace: asks, then removes the selected network camera or preset; the other rows stay.
    void deleteSelected();
    // The camera goes from every preset holding it and from the default preset, its password from the secret
    // store; the outline then shows the current preset again.
    void removeNetworkCamera(const std::shared_ptr<CaptureSelectionRow>& row);
    // The preset goes from the database; when it was the current one the default preset takes its place.
    void removePreset(const std::shared_ptr<CaptureSelectionRow>& row);
    // The presets other than the default one that hold the source `uniqueID`.
    CapturePresetSources::List presetsHolding(const QString& uniqueID) const;
    // The alert of a preset that could not be stored.
    static void tellNotSaved(QWidget* window);

    // The text a row shows (custom names applied).
    QString displayName(const CaptureSelectionRow& row) const;
    // Whether a source row carries the green mark of the current preset.
    bool isMarked(const CaptureSelectionRow& row) const;

    QTreeView* outline = nullptr;
    QStandardItemModel* model = nullptr;
    QToolButton* addButton = nullptr;
    // Cameras and sound devices coming and going relist the hardware.
    DeviceMonitor* deviceMonitor = nullptr;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a listing went by: equal ones list the same rows.
    struct Listing {
        QStringList cameras; // each camera's unique ID and name, in the order found
        std::vector<const void*> deckLinkInputs;
        const CapturePresetSources* registry = nullptr;
        std::vector<const CameraConnection*> connections;
        bool operator==(const Listing&) const = default;
    };
    static std::vector<std::shared_ptr<CaptureInputDevice>> attachedCameras();
    static QStringList cameraKeys(const std::vector<std::shared_ptr<CaptureInputDevice>>& cameras);
    void noteRegistry(Listing& listing) const;
    bool rowsStillBound() const;
    void releaseUnplugged();

    void selectRow(const std::shared_ptr<CaptureSelectionRow>& row);
    std::shared_ptr<CaptureSelectionRow> selectedRow() const;
    static bool isBuiltIn(const CaptureSelectionRow& row);
    void selectModelRow(int index);
    void listDevice(const std::shared_ptr<CaptureDevice>& device, const QStringList& identities);
    std::shared_ptr<CameraConnection> registered(const QStringList& identities) const;
    QStandardItem* makeCell(const CaptureSelectionRow& row, int index) const;
    // The names and marks of row `index`'s cell brought up to date.
    void refreshCell(int index);
    // Row `index`'s mark: whether the current preset holds it.
    void refreshMark(int index);

    CapturePresetSources::List m_presets;
    Rows m_hardware;
    Rows m_network;
    Rows m_presetRows;
    Rows m_dataSet;
    std::shared_ptr<DeckLinkDeviceBrowser> m_deckLinkBrowser;
    bool m_hardwarePermissionMessageShown = false;
    bool m_reloading = false;
    QHash<QString, QString> m_storedNames; // read once per reload
    std::optional<Listing> m_listed;
    QStringList m_present; // the unique IDs of the devices listed last
    bool m_devicesAnnounced = false;
    QPointer<QMenu> m_addMenu;

};
