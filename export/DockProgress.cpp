#include "export/DockProgress.h"

#include "export/ExportSerialGroups.h"
#include "platform/Dispatch.h"
#include "services/SerialGroup.h"

#include <mutex>

std::atomic<double> DockProgress::exportProgress { 0 };
std::atomic<double> DockProgress::uploadProgress { 0 };
std::atomic<double> DockProgress::downloadProgress { 0 };
std::atomic<double> DockProgress::lastExportProgress { 0 };
std::atomic<double> DockProgress::lastUploadProgress { 0 };
std::atomic<double> DockProgress::lastDownloadProgress { 0 };

namespace {

std::mutex badgeMutex;
std::optional<QString> badge;
std::atomic<int> redraws { 0 };

} // namespace

std::optional<QString> DockProgress::badgeLabel()
{
    std::lock_guard lock(badgeMutex);
    return badge;
}

void DockProgress::setBadgeLabel(std::optional<QString> label)
{
    std::lock_guard lock(badgeMutex);
    badge = std::move(label);
}

void DockProgress::update()
{
    // The cloud transfers' groups join this count when they exist.
    const std::size_t total = exportSerialGroup().count();
    setBadgeLabel(total < 2 ? std::nullopt : std::optional<QString>(QStringLiteral("+%1").arg(total)));
    redraw();
}

void DockProgress::redraw()
{
    runOnMain([] { ++redraws; });
}

int DockProgress::redrawCount()
{
    return redraws.load();
}
