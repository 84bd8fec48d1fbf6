#pragma once

#include "capture/CapturePresetSources.h"
#include "widgets/QorlViewController.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class CameraConnection;
class QTreeWidget;
class QTreeWidgetItem;

// The source outline of the capture setup: "No video", the known sources (the connections of the default preset)
// and the capture presets. Choosing a row shows it in the setup view of the same window; the preset chosen last
// is remembered in the setting "mostRecentUsedPreset". Main thread only.
class CaptureDeviceSelectionMenuViewController : public QorlViewController {
    Q_OBJECT
public:
    static constexpr const char* defaultPresetName = "Default";

    explicit CaptureDeviceSelectionMenuViewController(QWidget* parent = nullptr);

    // The outline in the window of `view`, or none.
    static CaptureDeviceSelectionMenuViewController* of(const QWidget* view);
    // How a row names a preset: its UUID, upper case, without braces.
    static QString identity(const QUuid& uuid);

    std::shared_ptr<CapturePresetSources> currentPreset;
    std::shared_ptr<CapturePresetSources> defaultPreset;
    const CapturePresetSources::List& presets() const { return m_presets; }

    // Reads every stored preset, keeps the first default one (making it when there is none) and takes the preset
    // of "mostRecentUsedPreset" as the current one; then rebuilds the rows.
    void reloadPresets();
    void reloadRows();
    // Selects the row of a source or preset and shows it again; nothing when no row has that identity.
    void selectItem(const QString& uniqueID);
    // Selects "No video": the setup shows nothing chosen, stops its previews and shows the default preset.
    void selectNoVideo();
    std::optional<QString> selectedItem() const;

    QTreeWidget* outline = nullptr;

private:
    void rowChosen(QTreeWidgetItem* row);
    std::shared_ptr<CapturePresetSources> presetOf(const QString& identity) const;
    std::shared_ptr<CameraConnection> sourceOf(const QString& identity) const;

    CapturePresetSources::List m_presets;
    QTreeWidgetItem* m_noVideo = nullptr;
};
