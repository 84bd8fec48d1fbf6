#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CameraConnection;
class CaptureDevice;
class CapturePresetSources;

// The kinds of rows of the capture source outline, with the values they are stored under.
enum class CaptureSelectionRowType { Header = 0, Hardware = 1, Network = 2, Preset = 3, None = 4 };

// The kind stored under `value`; none for any other value.
std::optional<CaptureSelectionRowType> captureSelectionRowType(int value);

// One row of the capture source outline: a section header, "No video", an attached device, a network camera or a
// capture preset. Every row but the headers and "No video" names its source by one text, `uniqueID`.
class CaptureSelectionRow {
public:
    CaptureSelectionRow(QString name, CaptureSelectionRowType type);
    // An attached device with its stored connection, or a new connection for it when none is given; the
    // connection takes the device and the device's identity.
    static std::shared_ptr<CaptureSelectionRow> make(
        const std::shared_ptr<CaptureDevice>& device, std::shared_ptr<CameraConnection> connection);

    QString name;
    const CaptureSelectionRowType type;
    std::shared_ptr<CameraConnection> cameraConnection;
    std::shared_ptr<CaptureDevice> captureDevice;
    std::shared_ptr<CapturePresetSources> capturePreset;

    // The connection's unique ID (which may be empty), else the device's, else the preset's UUID text (upper
    // case, without braces); none for headers and "No video".
    std::optional<QString> uniqueID() const;
    // The capture device's name when the row has one (directly or through its connection), else the row's name.
    QString deviceName() const;
};

// Orders rows by name in the user's locale, ascending; rows whose names compare the same keep their order.
void sortCaptureSelectionRows(std::vector<std::shared_ptr<CaptureSelectionRow>>& rows);
