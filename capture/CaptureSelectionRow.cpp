/*
 * Builds rows for the capture source outline and answers which source a row stands for. A row can
 * carry a connection, a device or a preset, and the lookups try them in turn; a row from `make`
 * carries just the connection and finds its device through it. Sorting goes by the row's own name,
 * not by `deviceName`.
 */
#include "capture/CaptureSelectionRow.h"

#include "capture/CameraConnection.h"
#include "capture/CaptureDevice.h"
#include "capture/CapturePresetSources.h"
#include "capture/HardwareCameraConnection.h"
#include "services/StringExtensions.h"

#include <algorithm>

std::optional<CaptureSelectionRowType> captureSelectionRowType(int value)
{
    // The kinds run without gaps from 0 to 4, so testing both ends is enough: -1 and 5 give none.
    if (value < int(CaptureSelectionRowType::Header) || value > int(CaptureSelectionRowType::None))
        return std::nullopt;
    return CaptureSelectionRowType(value);
}

CaptureSelectionRow::CaptureSelectionRow(QString name, CaptureSelectionRowType type)
    : name(std::move(name))
    , type(type)
{
}

std::shared_ptr<CaptureSelectionRow> CaptureSelectionRow::make(
    const std::shared_ptr<CaptureDevice>& device, std::shared_ptr<CameraConnection> connection)
{
    auto row = std::make_shared<CaptureSelectionRow>(device->name, CaptureSelectionRowType::Hardware);
    if (connection) {
        connection->setCaptureDevice(device);
        connection->uniqueID = device->uniqueID();
        row->cameraConnection = std::move(connection);
    } else {
        row->cameraConnection = HardwareCameraConnection::initWithDevice(device);
    }
    return row;
}

std::optional<QString> CaptureSelectionRow::uniqueID() const
{
    if (cameraConnection)
        return cameraConnection->uniqueID;
    if (captureDevice)
        return captureDevice->uniqueID();
    if (capturePreset) {
        if (capturePreset->record.uuid.isNull())
            return std::nullopt;
        // QUuid writes lower-case digits, so text compared with this ID needs the same conversion.
        return capturePreset->record.uuid.toString(QUuid::WithoutBraces).toUpper();
    }
    return std::nullopt;
}

QString CaptureSelectionRow::deviceName() const
{
    // The row's own device comes first here, whereas `uniqueID` asks the connection first.
    if (captureDevice)
        return captureDevice->name;
    if (cameraConnection) {
        if (const auto device = cameraConnection->captureDevice())
            return device->name;
    }
    return name;
}

void sortCaptureSelectionRows(std::vector<std::shared_ptr<CaptureSelectionRow>>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
        [](const auto& a, const auto& b) { return localizedStandardCompare(a->name, b->name) < 0; });
}
