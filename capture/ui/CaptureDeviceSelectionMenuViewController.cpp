#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"

#include "capture/CameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "platform/Localized.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int identityRole = Qt::UserRole;

QTreeWidgetItem* groupRow(QTreeWidget* outline, const QString& title)
{
    auto* row = new QTreeWidgetItem(outline, { title });
    row->setFlags(Qt::ItemIsEnabled);
    row->setExpanded(true);
    return row;
}

QTreeWidgetItem* findRow(QTreeWidgetItem* parent, const QString& identity)
{
    for (int index = 0; index < parent->childCount(); ++index) {
        QTreeWidgetItem* child = parent->child(index);
        if (child->data(0, identityRole).toString() == identity)
            return child;
        if (auto* found = findRow(child, identity))
            return found;
    }
    return nullptr;
}

} // namespace

CaptureDeviceSelectionMenuViewController::CaptureDeviceSelectionMenuViewController(QWidget* parent)
    : QorlViewController(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    outline = new QTreeWidget(this);
    outline->setObjectName(QStringLiteral("captureSourceOutline"));
    outline->setHeaderHidden(true);
    layout->addWidget(outline);
    connect(outline, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto rows = outline->selectedItems();
        if (!rows.isEmpty())
            rowChosen(rows.front());
    });
}

CaptureDeviceSelectionMenuViewController* CaptureDeviceSelectionMenuViewController::of(const QWidget* view)
{
    if (!view)
        return nullptr;
    QWidget* window = view->window();
    if (auto* self = qobject_cast<CaptureDeviceSelectionMenuViewController*>(window))
        return self;
    return window->findChild<CaptureDeviceSelectionMenuViewController*>();
}

QString CaptureDeviceSelectionMenuViewController::identity(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

void CaptureDeviceSelectionMenuViewController::reloadPresets()
{
    m_presets = CapturePresetSources::all();
    const auto firstDefault
        = std::find_if(m_presets.begin(), m_presets.end(), [](const auto& preset) { return preset->record.isDefault; });
    defaultPreset = firstDefault != m_presets.end() ? *firstDefault : nullptr;
    if (!defaultPreset) {
        defaultPreset = CapturePresetSources::create(QString::fromLatin1(defaultPresetName));
        if (defaultPreset) {
            defaultPreset->record.isDefault = true;
            defaultPreset->store();
            m_presets.insert(m_presets.begin(), defaultPreset);
        }
    }
    const QString recent
        = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), {});
    currentPreset.reset();
    for (const auto& preset : m_presets) {
        if (!preset->record.isDefault && !recent.isEmpty() && identity(preset->record.uuid) == recent.toUpper())
            currentPreset = preset;
    }
    reloadRows();
}

void CaptureDeviceSelectionMenuViewController::reloadRows()
{
    const QSignalBlocker blocker(outline);
    outline->clear();
    m_noVideo = new QTreeWidgetItem(outline, { localized("No video", "Capture source outline row") });
    QTreeWidgetItem* hardware = groupRow(outline, localized("Hardware devices", "Capture source outline group"));
    QTreeWidgetItem* network = groupRow(outline, localized("Network devices", "Capture source outline group"));
    QTreeWidgetItem* presets = groupRow(outline, localized("Presets", "Capture source outline group"));
    if (defaultPreset) {
        for (const auto& connection : defaultPreset->cameraConnections) {
            const bool isNetwork = dynamic_cast<NetworkCameraConnection*>(connection.get()) != nullptr;
            auto* row = new QTreeWidgetItem(isNetwork ? network : hardware, { connection->name });
            row->setData(0, identityRole, connection->uniqueID);
        }
    }
    for (const auto& preset : m_presets) {
        if (preset->record.isDefault)
            continue;
        auto* row = new QTreeWidgetItem(presets, { preset->record.name });
        row->setData(0, identityRole, identity(preset->record.uuid));
    }
    outline->expandAll();
}

std::optional<QString> CaptureDeviceSelectionMenuViewController::selectedItem() const
{
    const auto rows = outline->selectedItems();
    if (rows.isEmpty() || rows.front() == m_noVideo)
        return std::nullopt;
    return rows.front()->data(0, identityRole).toString();
}

void CaptureDeviceSelectionMenuViewController::selectItem(const QString& uniqueID)
{
    QTreeWidgetItem* row = findRow(outline->invisibleRootItem(), uniqueID);
    if (!row || uniqueID.isEmpty())
        return;
    if (const auto preset = presetOf(uniqueID))
        row->setText(0, preset->record.name);
    else if (const auto source = sourceOf(uniqueID))
        row->setText(0, source->name);
    {
        const QSignalBlocker blocker(outline);
        outline->setCurrentItem(row);
    }
    rowChosen(row);
}

void CaptureDeviceSelectionMenuViewController::selectNoVideo()
{
    if (!m_noVideo)
        return;
    {
        const QSignalBlocker blocker(outline);
        outline->setCurrentItem(m_noVideo);
    }
    rowChosen(m_noVideo);
}

std::shared_ptr<CapturePresetSources> CaptureDeviceSelectionMenuViewController::presetOf(const QString& identity) const
{
    for (const auto& preset : m_presets) {
        if (!preset->record.isDefault && this->identity(preset->record.uuid) == identity)
            return preset;
    }
    return nullptr;
}

std::shared_ptr<CameraConnection> CaptureDeviceSelectionMenuViewController::sourceOf(const QString& identity) const
{
    if (!defaultPreset)
        return nullptr;
    for (const auto& connection : defaultPreset->cameraConnections) {
        if (connection->uniqueID == identity)
            return connection;
    }
    return nullptr;
}

void CaptureDeviceSelectionMenuViewController::rowChosen(QTreeWidgetItem* row)
{
    auto* setup = CaptureDeviceSelectionMainViewController::of(this);
    if (!setup)
        return;
    if (row == m_noVideo) {
        setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::nothingChosenTab);
        setup->showConnection(nullptr);
        setup->stopAllPreviews();
        currentPreset = defaultPreset;
        setup->showPreset(defaultPreset);
        return;
    }
    const QString identity = row->data(0, identityRole).toString();
    if (const auto preset = presetOf(identity)) {
        currentPreset = preset;
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset),
            this->identity(preset->record.uuid));
        setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::presetTab);
        setup->showPreset(preset);
    } else if (const auto source = sourceOf(identity)) {
        setup->showConnection(source);
    }
}
