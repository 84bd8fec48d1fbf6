/*
 * Each command starts from a position in m_dataSet and acts on the shared row found there. Edits
 * reach the presets or device records first, and afterwards the outline is brought into line,
 * either cell by cell or by rebuilding the data set. Deleting takes two steps: deleteSelected
 * picks the question for the selected row, and a yes leads to removeNetworkCamera or removePreset.
 * Both of these end in reloadDataSet and choose the selection in its callback, because the rebuild
 * replaces what the outline showed. Callbacks that can run later hold the controller through a
 * QPointer and do nothing once it is gone.
 */
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"

#include "capture/CameraConnection.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "platform/Localized.h"
#include "services/CoreDataController.h"
#include "services/Functions.h"
#include "services/SecretStore.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

// The outline's commands: the add menu, renaming a row in place, and removing a network camera or a preset.

void CaptureDeviceSelectionMenuViewController::rename(int index, const QString& typed)
{
    if (index < 0 || std::size_t(index) >= m_dataSet.size())
        return;
    // A copy of the shared pointer, so the row stays alive even if m_dataSet is rebuilt during the
    // rename.
    const auto row = m_dataSet[std::size_t(index)];
    QString name = typed.trimmed();
    // Blank input means "keep the name": typing only spaces in the row of a preset stored as
    // "Studio" puts "Studio" back, while "  Desk  " becomes "Desk".
    if (name.isEmpty())
        name = row->type == CaptureSelectionRowType::Preset && row->capturePreset ? row->capturePreset->record.name
                                                                                   : row->name;
    const auto showInCell = [this, index](const QString& text) {
        if (auto* cell = model->item(index); cell && cell->text() != text) {
            // setText makes the model emit itemChanged just as a user's edit does; the flag is up
            // for exactly that call to tell the two apart.
            m_reloading = true;
            cell->setText(text);
            m_reloading = false;
        }
    };
    if (row->type == CaptureSelectionRowType::Preset && row->capturePreset && !row->capturePreset->record.isDefault) {
        const auto preset = row->capturePreset;
        // Saved under its existing uuid before the row or the cell changes, so on failure the cell
        // can return to the name still in the record.
        if (!preset->save(preset->record.uuid, name)) {
            showInCell(preset->record.name);
            tellNotSaved(window());
            return;
        }
        row->name = name;
        showInCell(name);
        if (auto* setup = CaptureDeviceSelectionMainViewController::of(this); setup && preset == currentPreset)
            setup->showPreset(preset);
    } else if ((row->type == CaptureSelectionRowType::Hardware || row->type == CaptureSelectionRowType::Network)
        && row->cameraConnection && !row->cameraConnection->uniqueID.isEmpty()) {
        showInCell(name);
        // m_storedNames takes the name only after the device records accepted it. Cameras with an
        // empty uniqueID never get here, as they have no key to store a name under.
        if (CaptureDeviceRecords::rename(row->cameraConnection->uniqueID, name))
            m_storedNames.insert(row->cameraConnection->uniqueID, name);
    }
}

void CaptureDeviceSelectionMenuViewController::tellNotSaved(QWidget* window)
{
    Functions::showMessage(localized("The preset could not be saved.", "Capture preset store failed"),
        AlertStyle::warning, window);
}

void CaptureDeviceSelectionMenuViewController::setAddMenu(QMenu* menu)
{
    m_addMenu = menu;
    addButton->setEnabled(menu && !menu->isEmpty());
}

QMenu* CaptureDeviceSelectionMenuViewController::addMenu() const
{
    return m_addMenu;
}

void CaptureDeviceSelectionMenuViewController::addButtonClicked()
{
    // Checked again although the button is disabled for an empty menu: the menu's actions can
    // change after setAddMenu, and constFirst needs at least one.
    if (!m_addMenu || m_addMenu->isEmpty())
        return;
    // Its first item under the pointer.
    m_addMenu->popup(QCursor::pos(), m_addMenu->actions().constFirst());
}

bool CaptureDeviceSelectionMenuViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == outline && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // Consumed on every row, also where nothing is removed.
            deleteSelected();
            return true;
        }
    }
    return QorlViewController::eventFilter(watched, event);
}

std::shared_ptr<CaptureSelectionRow> CaptureDeviceSelectionMenuViewController::selectedRow() const
{
    const QModelIndex current = outline->currentIndex();
    // In Qt the current index and the selection are separate, so a row can stay current after it
    // was deselected; such a row must not be deleted.
    if (!current.isValid() || !outline->selectionModel()->isSelected(current))
        return nullptr;
    const int index = current.data(rowIndexRole).toInt();
    if (index < 0 || std::size_t(index) >= m_dataSet.size())
        return nullptr;
    return m_dataSet[std::size_t(index)];
}

CapturePresetSources::List CaptureDeviceSelectionMenuViewController::presetsHolding(const QString& uniqueID) const
{
    CapturePresetSources::List holding;
    for (const auto& preset : m_presets) {
        // The default preset is left out, so the count in the removal question covers only the
        // other presets; removeNetworkCamera adds the default one itself.
        if (!preset->record.isDefault && preset->holds(uniqueID))
            holding.push_back(preset);
    }
    return holding;
}

void CaptureDeviceSelectionMenuViewController::deleteSelected()
{
    const auto row = selectedRow();
    if (!row)
        return;
    // The answer arrives through a callback, by which time this controller may have been
    // destroyed. The row is captured as a shared pointer and so outlives any reload in between.
    QPointer<CaptureDeviceSelectionMenuViewController> self(this);
    if (row->type == CaptureSelectionRowType::Network && row->cameraConnection) {
        const auto count = presetsHolding(row->cameraConnection->uniqueID).size();
        const QString question = count > 0
            ? localized("Are you sure you want to remove the network camera and remove it from all %@ presets? This "
                        "can not be undone!",
                  "Warning on remove of ip camera", QString::number(count))
            : localized("Are you sure you want to remove the network camera? This can not be undone!",
                  "Warning on remove of ip camera");
        Functions::confirmAsync(question, window(), [self, row](bool yes) {
            if (self && yes)
                self->removeNetworkCamera(row);
        });
    } else if (row->type == CaptureSelectionRowType::Preset && row->capturePreset && !row->capturePreset->record.isDefault) {
        Functions::confirmAsync(
            localized("Are you sure you want to remove the preset? This can not be undone!", "Warning on remove of preset"),
            window(), [self, row](bool yes) {
                if (self && yes)
                    self->removePreset(row);
            });
    }
}

void CaptureDeviceSelectionMenuViewController::removeNetworkCamera(const std::shared_ptr<CaptureSelectionRow>& row)
{
    if (!row->cameraConnection)
        return;
    const QString uniqueID = row->cameraConnection->uniqueID;
    // The presets as loaded here, so that a later save of the current preset cannot bring the camera back.
    auto changed = presetsHolding(uniqueID);
    // With a camera in two ordinary presets, the question says 2 but up to three presets are
    // stored here, the default one first.
    if (defaultPreset)
        changed.insert(changed.begin(), defaultPreset);
    bool stored = true;
    for (const auto& preset : changed) {
        std::erase_if(preset->cameraConnections, [&](const auto& connection) { return connection->uniqueID == uniqueID; });
        // store() stands on the left so that it runs for every preset even after one has failed;
        // with the operands swapped, the first failure would skip the rest.
        stored = preset->store() && stored;
    }
    if (!stored)
        tellNotSaved(window());
    // The password goes once no stored preset names the camera any more.
    const auto all = CapturePresetSources::all();
    // Asks the freshly fetched list rather than m_presets, whose entries have already dropped the
    // camera in memory whether or not storing worked.
    if (std::none_of(all.begin(), all.end(), [&](const auto& preset) { return preset->holds(uniqueID); }))
        SecretStore::shared().removeSecret(NetworkCameraConnection::passwordKey(uniqueID));
    row->cameraConnection->stopCameraEngine();
    listNetwork();
    QPointer<CaptureDeviceSelectionMenuViewController> self(this);
    reloadDataSet([self] {
        if (!self)
            return;
        // Returns the selection to the current preset, since the removed camera's row can no
        // longer hold it; without a current preset nothing is named.
        self->selectItem(self->currentPreset ? std::optional<QString>(identity(self->currentPreset->record.uuid))
                                             : std::nullopt);
    });
}

void CaptureDeviceSelectionMenuViewController::removePreset(const std::shared_ptr<CaptureSelectionRow>& row)
{
    const auto preset = row->capturePreset;
    if (!preset || preset->record.isDefault)
        return;
    const auto uuidOf = [](const std::shared_ptr<CapturePresetSources>& p) {
        // A missing preset and a null uuid both give nullopt, and two empty optionals compare
        // equal. Comparing identities also matches two separate objects for one preset.
        return p && !p->record.uuid.isNull() ? std::optional<QUuid>(p->record.uuid) : std::nullopt;
    };
    // The current preset moves to the default one before the record is deleted, so the reloads
    // below don't start from a removed preset.
    if (uuidOf(currentPreset) == uuidOf(preset))
        currentPreset = defaultPreset;
    const auto database = CoreDataController::shared();
    // The database is saved only if the removal was accepted, but the presets are reloaded either
    // way. The local shared pointer keeps the preset valid throughout.
    if (database->remove(preset->record))
        database->save();
    reloadPresets();
    QPointer<CaptureDeviceSelectionMenuViewController> self(this);
    reloadDataSet([self] {
        if (self)
            self->selectItem(std::nullopt);
    });
}
