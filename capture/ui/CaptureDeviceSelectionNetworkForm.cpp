/*
 * Puts one network camera into the setup form and restarts its preview on request. The outcome of
 * a restart comes back through a callback and is written to the warning line, the camera's tile
 * and, while that camera is still the current connection, the form. The form is emptied before
 * each fill, because filling appends to the menus.
 */
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionNetworkView.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/VideoPreviewView.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

void CaptureDeviceSelectionMainViewController::showNetworkConnection(
    const std::shared_ptr<NetworkCameraConnection>& connection)
{
    loadViewIfNeeded();
    stopAutoDiscover();
    autoDiscoverButton->hide();
    networkView->clear();
    currentConnection = connection;
    showOutputError(connection ? connection->connectionWarning() : std::nullopt);
    updateAddToPresetButton();
    previewShownSource(connection);
    networkView->fill(connection);
    selectOutputMenus(connection);
    mainTabView->setCurrentIndex(sourceTab);
    connectionTypeTabView->setCurrentIndex(1);
    // applyChanges hands the shown values to whichever delegate is set, so the delegate is
    // exchanged only once the fields hold this connection's values.
    networkView->updateDelegate = connection;
    networkView->applyChanges();
}

void CaptureDeviceSelectionMainViewController::retryStream()
{
    const auto connection = std::dynamic_pointer_cast<NetworkCameraConnection>(currentConnection.lock());
    if (!connection)
        return;
    PreviewCollectionViewitem* found = tileShowing(connection->uniqueID);
    if (!found)
        return;
    if (found->videoPreviewView)
        found->videoPreviewView->flushAll();
    // While this flag is set, arriving pictures leave the tile's warning up, so it has to be reset
    // before the new engine delivers any.
    found->sourceAway = false;
    found->hideWarning();
    connection->stopCameraEngine();
    // The view or the tile may be gone when the start reports. Both pointers then read as null,
    // while the captured connection stays alive with the callback.
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    QPointer<PreviewCollectionViewitem> tile(found);
    connection->startCameraEngine(
        engineDelegate(), connection->unlessSuperseded([self, tile, connection](const std::optional<QString>& error) {
            if (self)
                self->networkEngineStarted(error, tile, connection);
        }));
}

void CaptureDeviceSelectionMainViewController::networkEngineStarted(const std::optional<QString>& error,
    PreviewCollectionViewitem* tile, const std::shared_ptr<NetworkCameraConnection>& connection)
{
    // A start that worked leaves the setup's own warning, if any.
    showOutputError(error ? error : connection->connectionWarning());
    // A tile that shows another source by now is left as it is.
    if (tile && tile == tileShowing(connection->uniqueID)) {
        if (error)
            tile->showWarning();
        else
            tile->configure(*connection);
    }
    // The menus show what this start found; the preview it started keeps running.
    if (currentConnection.lock() == connection) {
        networkView->clear();
        networkView->fill(connection);
        selectOutputMenus(connection);
    }
}
