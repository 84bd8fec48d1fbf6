/*
 * Fills the form for one attached source from its connection and device, and decides which preview
 * runs beside it. showHardwareConnection empties the form, hands it the wanted values, builds the
 * video and audio tables, lets the form pick its menu entries and saves the outcome back to the
 * connection. The tables are keyed by the titles shown in the menus, because the form looks up
 * rates, formats and channel counts by title. The current preset decides the preview: the default
 * one shows the source alone, another keeps its own sources and runs a source it does not hold
 * beside them.
 */
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceFormatInfo.h"
#include "capture/CaptureDeviceSelection.h"
#include "capture/CapturePresetSources.h"
#include "capture/DeckLinkDevice.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/USBDeviceHelper.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "media/CaptureInputDevice.h"
#include "media/MediaTime.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

namespace {

template <typename Table> QStringList hardwareFormKeys(const Table& table)
{
    QStringList keys;
    for (const auto& entry : table)
        keys.append(entry.first);
    return keys;
}

} // namespace

// Gives the frame rate times 100, the tag used in the frame rate menu. A duration of 200 at
// timescale 5000 gives hundredth = 2 and 5000 / 2 = 2500, so 25 frames a second. Both divisions
// drop the remainder. Without a result the form has no wanted rate and picks one itself.
std::optional<int> CaptureDeviceSelectionMainViewController::frameRateTag(const MediaTime& frameDuration)
{
    if (!frameDuration.isNumeric() || frameDuration.value() == 0)
        return std::nullopt;
    // A duration under 100 units cannot be divided into hundredths of a frame.
    const std::int64_t hundredth = frameDuration.value() / 100;
    if (hundredth == 0)
        return std::nullopt;
    return int(std::int64_t(frameDuration.timescale()) / hundredth);
}

void CaptureDeviceSelectionMainViewController::showHardwareConnection(
    const std::shared_ptr<HardwareCameraConnection>& connection)
{
    loadViewIfNeeded();
    stopAutoDiscover();
    // Has to come before the wanted values are set, because it resets them. It also drops the
    // previous delegate while uniqueID still names the previous source.
    hardwareView->clear();
    currentConnection = connection;
    if (connection)
        showOutputError(connection->connectionWarning());
    // Reads currentConnection, so the assignment above must already be done.
    updateAddToPresetButton();

    if (connection) {
        // The menu fills further down consult these values first, so they must be in place before
        // setVideoFormats and updateAudioInfo run.
        hardwareView->preferedVideoFormat = connection->videoFormat;
        hardwareView->preferedVideoFrameRate = frameRateTag(connection->videoFrameRate);
        hardwareView->preferedAudioDevice = connection->audioDevice;
        hardwareView->preferedAudioFormat = connection->audioFormat;
        hardwareView->preferedAudioChannels = connection->audioChannels;
    }

    previewShownSource(connection);

    hardwareView->name->setText(connection ? connection->name : QString());
    hardwareView->uniqueID = connection ? connection->uniqueID : QString();
    const auto device = connection ? connection->captureDevice() : nullptr;
    QString serial;
    if (device && device->deviceAV) {
        const auto usb = USBDeviceHelper::parseDeviceIDs(device->deviceAV->uniqueID(), device->deviceAV->localizedName());
        // The device's unique ID is shown when the USB parse yields no serial number.
        serial = usb && usb->serialNumber ? *usb->serialNumber : device->deviceAV->uniqueID();
    }
    hardwareView->serialNumber->setText(serial);

    hardwareView->videoInfo.clear();
    if (device && device->deviceAV) {
        hardwareView->originalName = device->deviceAV->localizedName();
        for (const auto& format : device->deviceAV->description().formats)
            hardwareView->videoInfo[CaptureDeviceFormatInfo::localizedName(format)] = CaptureDeviceFormatInfo::supportedFrameRates(format);
    } else if (device && device->deviceDeckLink) {
        hardwareView->originalName = QStringLiteral("Blackmagic");
        // These settings carry no rates, so the frame rate menu stays empty and save() passes -1
        // as its tag.
        for (const auto& setting : device->deviceDeckLink->inputVideoSettings())
            hardwareView->videoInfo[setting.name] = {};
    }
    if (device)
        hardwareView->setVideoFormats(hardwareFormKeys(hardwareView->videoInfo));
    updateAudioInfo();

    selectOutputMenus(connection);
    mainTabView->setCurrentIndex(sourceTab);
    connectionTypeTabView->setCurrentIndex(0);
    // Attached once the menus hold the new source's values. The save that follows writes the
    // chosen entries back, so a fallback choice reaches the connection as well. The form holds a
    // plain pointer and does not own the connection.
    hardwareView->updateDelegate = connection.get();
    hardwareView->save();
    autoDiscoverButton->setVisible(device != nullptr);
}

// Having no preset is treated like the default preset. The source outside the preset is stopped
// before its pointer is dropped, since m_missingInPreset no longer leads to its engine afterwards.
void CaptureDeviceSelectionMainViewController::previewShownSource(const std::shared_ptr<CameraConnection>& connection)
{
    const auto preset = currentPreset();
    if (!preset || preset->record.isDefault) {
        // The default preset previews exactly the source shown.
        if (m_missingInPreset) {
            m_missingInPreset->stopCameraEngine();
            setPreviewConnectionMissingInPreset(nullptr);
        }
        stopAllPreviews();
        if (connection) {
            // The list holds this one source, hence preview index 0.
            setPreviewConnections({ connection });
            startPreview(connection, 0);
        }
    } else {
        updatePreviews();
        previewOutsidePreset(connection);
    }
}

// A title missing from a menu gives index -1 and leaves that menu without a choice. Setting an
// index from code does not emit activated, so showing these values does not write them back.
void CaptureDeviceSelectionMainViewController::selectOutputMenus(const std::shared_ptr<CameraConnection>& connection)
{
    if (connection) {
        outputFormat->setCurrentIndex(outputFormat->findText(connection->selectedOutputFormat()->localizedName()));
        outputCodec->setCurrentIndex(outputCodec->findText(connection->selectedOutputCodec()->name));
    } else {
        const auto fallbackFormat = OutputFormats::find(QString::fromLatin1(CameraConnection::defaultOutputFormatName));
        const QString format = Preferences::getString(
            QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputFormat),
            fallbackFormat ? fallbackFormat->localizedName() : QString());
        const QString codec = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Capture::Output::captureOutputCodec),
            QString::fromLatin1(CameraConnection::defaultOutputCodecName));
        outputFormat->setCurrentIndex(outputFormat->findText(format));
        outputCodec->setCurrentIndex(outputCodec->findText(codec));
    }
}

void CaptureDeviceSelectionMainViewController::updateAudioInfo()
{
    const auto devices = CaptureDeviceSelection::audioDevices();
    std::map<QString, std::map<QString, std::vector<int>>> info;
    for (const auto& device : devices) {
        const QString name = device->localizedName();
        QString key = name;
        const auto sameName = std::count_if(
            devices.begin(), devices.end(), [&](const auto& other) { return other->localizedName() == name; });
        // The count includes the device itself, so more than 1 means a namesake. Two devices named
        // "USB Mic" become, say, "USB Mic : A1" and "USB Mic : B2", while a lone one keeps its
        // plain name.
        if (sameName > 1) {
            const QString serial = HardwareCameraConnection::deviceID(*device);
            if (!serial.isEmpty())
                key = name + QStringLiteral(" : ") + serial;
        }
        std::map<QString, std::vector<int>> table;
        if (name.toLower().contains(QLatin1String("blackmagic"))) {
            table[QStringLiteral("Blackmagic Audio")] = { 2, 8 };
        } else {
            for (const auto& format : device->description().formats)
                table[CaptureDeviceFormatInfo::localizedName(format)] = CaptureDeviceFormatInfo::audioChannelOptions(format);
        }
        info[key] = std::move(table);
    }
    hardwareView->audioInfo = std::move(info);
    hardwareView->setAudioDevices(hardwareFormKeys(hardwareView->audioInfo));
}

// Sources are matched by uniqueID, since the preset may hold a different object for the same
// source. A different outside source is stopped before it is replaced. A null connection, or one
// the preset holds, ends the outside preview.
void CaptureDeviceSelectionMainViewController::previewOutsidePreset(const std::shared_ptr<CameraConnection>& connection)
{
    const auto preset = currentPreset();
    const bool outside = connection && preset
        && std::none_of(preset->cameraConnections.begin(), preset->cameraConnections.end(),
            [&](const auto& other) { return other->uniqueID == connection->uniqueID; });
    if (outside) {
        if (m_missingInPreset && m_missingInPreset->uniqueID != connection->uniqueID)
            m_missingInPreset->stopCameraEngine();
        setPreviewConnectionMissingInPreset(connection);
        connection->startCameraEngine(engineDelegate(), {});
        return;
    }
    if (m_missingInPreset) {
        m_missingInPreset->stopCameraEngine();
        setPreviewConnectionMissingInPreset(nullptr);
    }
}

void CaptureDeviceSelectionMainViewController::releasePreviews(bool dropDevices)
{
    // A copy, so the outside source can be appended without changing the member list.
    std::vector<std::shared_ptr<CameraConnection>> connections = m_previewConnections;
    if (m_missingInPreset)
        connections.push_back(m_missingInPreset);
    for (const auto& connection : connections) {
        connection->setPreviewSize(this, {});
        const auto engine = connection->cameraEngine();
        // An engine that reports to another delegate is left running; this view stops just those
        // that report to it.
        if (engine && engine->delegate() == engineDelegate())
            connection->stopCameraEngine();
        if (dropDevices)
            connection->setCaptureDevice(nullptr);
    }
    setPreviewConnectionMissingInPreset(nullptr);
    setPreviewConnections({});
}
