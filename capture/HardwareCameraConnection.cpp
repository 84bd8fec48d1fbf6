/*
 * Ties a capture source to an attached camera or DeckLink card, with an optional sound device, and
 * builds its engine. Settings are edited, archived and copied into `EngineSettings` on the main
 * thread; a thread-pool job then stops the old engine, configures the device, looks up the sound
 * device, starts the new engine and reports back on the main thread. One mutex keeps such rebuilds
 * from overlapping, another guards the sound device that `deviceAudio` returns. Sound devices are
 * stored as "name : id" and looked up again from that text at each build.
 */
#include "capture/HardwareCameraConnection.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceFormatInfo.h"
#include "capture/CaptureDeviceSelection.h"
#include "capture/DeckLinkDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/USBDeviceHelper.h"
#include "media/CaptureInputDevice.h"
#include "media/MediaTimeDictionary.h"
#include "platform/Dispatch.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"

#include <algorithm>
#include <cmath>
#include <limits>

// What the engine is built from, taken on the main thread when the build is asked for.
struct HardwareCameraConnection::EngineSettings {
    QString name;
    std::optional<QString> videoFormat;
    // A frame duration in spite of its name: 25 fps is held as 0.04 seconds, and zero means no
    // choice.
    MediaTime videoFrameRate;
    std::optional<QString> audioDevice;
    std::optional<QString> audioFormat;
    int audioChannels = 0;
    // Must be set, as must the codec: `createCameraEngine` dereferences both without a test.
    std::shared_ptr<const OutputFormat> format;
    std::shared_ptr<const OutputCodec> codec;
};

namespace {

// Part of the stored text: with another separator, saved choices would no longer split into name
// and ID.
const QString audioSeparator = QStringLiteral(" : ");

// Holds the device for configuration while `change` runs; false when it cannot be held.
template <typename Change> bool configure(CaptureInputDevice& device, Change&& change)
{
    // The call answers with an error when it fails, so a value here means the device is not held
    // and must not be changed.
    if (device.lockForConfiguration())
        return false;
    change();
    device.unlockForConfiguration();
    return true;
}

std::optional<CaptureDeviceFormat> formatNamed(const CaptureInputDevice& device, const QString& name)
{
    // The stored choice is the displayed name, so the first format wins when several share one.
    for (const auto& format : device.description().formats) {
        if (CaptureDeviceFormatInfo::localizedName(format) == name)
            return format;
    }
    return std::nullopt;
}

// Sets the format named `name` when the device has a choice; false when the device could not be held.
bool chooseFormat(CaptureInputDevice& device, const std::optional<QString>& name)
{
    // Nothing to choose counts as success; only a device that cannot be held makes the build fail.
    if (device.description().formats.size() <= 1 || !name)
        return true;
    const auto format = formatNamed(device, *name);
    // A name the device does not offer leaves the active format in place, and a format already
    // active spares holding the device.
    if (!format || device.activeFormat() == format)
        return true;
    return configure(device, [&] { device.setActiveFormat(*format); });
}

// The stored duration within a supported range (or within 0.01 fps of one of its ends), else the shortest maximum
// duration of all ranges; false when the device could not be held.
bool chooseFrameDuration(CaptureInputDevice& device, const MediaTime& wanted)
{
    // Zero stands for no choice and has to stop here, before the division below.
    if (!wanted.isNumeric() || !(wanted > MediaTime::zero()))
        return true;
    const auto format = device.activeFormat();
    if (!format || format->frameRateRanges.empty())
        return true;
    const double wantedRate = 1.0 / wanted.seconds();
    // Catches durations that rounding puts just outside a range: 2997 from the form is stored as
    // 10000/299700 s, slightly longer than the 1001/30000 s of a range fixed at 30000/1001 fps,
    // yet the rates differ by only about 0.00003.
    const auto closeTo
        = [wantedRate](const MediaTime& duration) { return std::abs(1.0 / duration.seconds() - wantedRate) < 0.01; };
    const auto apply = [&device](const MediaTime& minimum, const MediaTime& maximum) {
        // Durations already in force are left alone, so the device need not be held for them.
        if (device.activeVideoMinFrameDuration() == minimum && device.activeVideoMaxFrameDuration() == maximum)
            return true;
        return configure(device, [&] { device.setActiveVideoFrameDurations(minimum, maximum); });
    };
    for (const auto& range : format->frameRateRanges) {
        // Rates and durations run in opposite directions: 15 to 30 fps means 1/30 s at the least
        // and 1/15 s at the most, so the maximum rate gives the minimum duration.
        const MediaTime minimum = CaptureInputDevice::frameDuration(range.maxFrameRate);
        const MediaTime maximum = CaptureInputDevice::frameDuration(range.minFrameRate);
        if (!minimum.isNumeric() || !maximum.isNumeric())
            continue;
        // The device gets the whole range, not the wanted duration: 25 fps within 15 to 30 fps
        // sets 1/30 to 1/15 s.
        if ((minimum <= wanted && wanted <= maximum) || closeTo(minimum) || closeTo(maximum))
            return apply(minimum, maximum);
    }
    // No range fits. The highest minimum rate has the shortest maximum duration, so with 5 to 15
    // and 10 to 30 fps the sort puts the second last, and both durations become 1/10 s.
    auto ranges = format->frameRateRanges;
    std::stable_sort(ranges.begin(), ranges.end(),
        [](const CaptureFrameRateRange& a, const CaptureFrameRateRange& b) { return a.minFrameRate < b.minFrameRate; });
    const MediaTime shortest = CaptureInputDevice::frameDuration(ranges.back().minFrameRate);
    if (!shortest.isNumeric())
        return true;
    return apply(shortest, shortest);
}

// The listed device the stored "name : id" (or bare name) stands for.
std::shared_ptr<CaptureInputDevice> findAudioDevice(
    const std::vector<std::shared_ptr<CaptureInputDevice>>& devices, const QString& stored)
{
    // Splitting gives at least one part, so `parts[0]` exists even for a bare name.
    const QStringList parts = stored.split(audioSeparator);
    if (parts.size() >= 2) {
        for (const auto& device : devices) {
            if (HardwareCameraConnection::deviceID(*device) == parts[1])
                return device;
        }
    }
    // Names come after the ID, since two devices of one model can share a name. The whole text is
    // tried last, for a bare name that contains the separator itself.
    for (const QString& name : { parts[0], stored }) {
        for (const auto& device : devices) {
            if (device->localizedName() == name)
                return device;
        }
    }
    return nullptr;
}

std::optional<std::uint16_t> decodeUInt16(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::LongLong)
        return std::nullopt;
    const qint64 number = value.toLongLong();
    // Numbers outside 0 to 65535 give none instead of wrapping; 65536 would otherwise become 0.
    if (number < 0 || number > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return std::uint16_t(number);
}

QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

HardwareCameraConnection::HardwareCameraConnection(const QString& uniqueID)
{
    this->uniqueID = uniqueID;
    // The ID serves as the name until `initWithDevice` or `decode` puts another in its place.
    name = uniqueID;
}

std::shared_ptr<HardwareCameraConnection> HardwareCameraConnection::initWithDevice(
    std::shared_ptr<CaptureDevice> device)
{
    std::shared_ptr<HardwareCameraConnection> connection(new HardwareCameraConnection(device->uniqueID()));
    connection->name = device->name;
    // A DeckLink card has no `deviceAV`, so its connection keeps both USB numbers unset.
    if (device->deviceAV) {
        if (const auto usb
            = USBDeviceHelper::parseDeviceIDs(device->deviceAV->uniqueID(), device->deviceAV->localizedName())) {
            connection->productID = usb->productID;
            connection->vendorID = usb->vendorID;
        }
    }
    // Comes last because it gives the pointer away, and the lines above still read the device.
    connection->setCaptureDevice(std::move(device));
    return connection;
}

void HardwareCameraConnection::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // Makes repeated calls harmless; `CapturePresetSources` calls this before each unarchiving.
    if (!registry.isRegistered(className))
        registry.registerClass<HardwareCameraConnection>(className);
}

// The keys are the saved format and `decode` reads the same ones, so renaming one loses that value
// from stored presets. The channel count's key differs from its field name.
void HardwareCameraConnection::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("uniqueID"), uniqueID);
    coder.encodeObject(QStringLiteral("vendorID"), vendorID ? QVariant(qint64(*vendorID)) : QVariant());
    coder.encodeObject(QStringLiteral("productID"), productID ? QVariant(qint64(*productID)) : QVariant());
    coder.encode(QStringLiteral("name"), name);
    coder.encodeObject(QStringLiteral("videoFormat"), optionalText(videoFormat));
    coder.encode(QStringLiteral("videoFrameRate"), mediaTimeDictionary(videoFrameRate));
    coder.encodeObject(QStringLiteral("audioDevice"), optionalText(audioDevice));
    coder.encodeObject(QStringLiteral("audioFormat"), optionalText(audioFormat));
    coder.encode(QStringLiteral("enabledAudioChannels"), qint64(audioChannels));
    encodeOutputChoice(coder);
}

std::shared_ptr<HardwareCameraConnection> HardwareCameraConnection::decode(KeyedUnarchiver& coder)
{
    std::shared_ptr<HardwareCameraConnection> connection(new HardwareCameraConnection(QString()));
    connection->uniqueID = decodeText(coder, QStringLiteral("uniqueID")).value_or(QString());
    connection->vendorID = decodeUInt16(coder, QStringLiteral("vendorID"));
    connection->productID = decodeUInt16(coder, QStringLiteral("productID"));
    connection->name = decodeText(coder, QStringLiteral("name")).value_or(unknownName());
    connection->videoFormat = decodeText(coder, QStringLiteral("videoFormat"));
    const MediaTime frameRate = mediaTimeFromDictionary(coder.decodeObject(QStringLiteral("videoFrameRate")));
    // A duration that is damaged or absent becomes zero, which `chooseFrameDuration` takes as no
    // choice.
    connection->videoFrameRate = frameRate.isNumeric() ? frameRate : MediaTime::zero();
    connection->audioDevice = decodeText(coder, QStringLiteral("audioDevice"));
    connection->audioFormat = decodeText(coder, QStringLiteral("audioFormat"));
    // Clamped before it is narrowed, so a 64-bit count beyond the range of int stays at the limit
    // instead of changing its value or sign.
    connection->audioChannels = int(std::clamp<qint64>(coder.decodeInt(QStringLiteral("enabledAudioChannels")),
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    connection->decodeOutputChoice(coder);
    // The values read above have fallbacks, but a connection without an ID could not be matched to
    // a device, so the decoding fails.
    if (connection->uniqueID.isEmpty()) {
        coder.failWithError(QStringLiteral("a hardware camera connection without unique ID"));
        return nullptr;
    }
    return connection;
}

std::shared_ptr<CaptureDevice> HardwareCameraConnection::deviceAudio() const
{
    // The build replaces this pointer on a pool thread; the caller gets its own reference, which
    // stays valid after a later rebuild.
    std::lock_guard lock(m_audioMutex);
    return m_deviceAudio;
}

void HardwareCameraConnection::setCaptureDevice(std::shared_ptr<CaptureDevice> device)
{
    // Read before the pointer is moved on. A null device detaches the current one but leaves the
    // ID, so the source still knows which device it belongs to.
    if (device)
        uniqueID = device->uniqueID();
    CameraConnection::setCaptureDevice(std::move(device));
}

QSizeF HardwareCameraConnection::inputSize() const
{
    const auto device = captureDevice();
    // Full HD is assumed while no device is attached.
    if (!device)
        return QSizeF(1920, 1080);
    // The known size counts for cameras only; a card answers with its own dimensions, which
    // `createCameraEngine` sets from the chosen mode.
    if (const auto known = knownInputSize(); known && device->deviceAV)
        return *known;
    return device->dimensions;
}

void HardwareCameraConnection::applyFormat(const QString& uniqueID, const QString& name, const QString& videoFormat,
    int frameRateTag, const QString& audioDevice, const QString& audioFormat, int audioChannels)
{
    // Values meant for another connection are dropped.
    if (uniqueID != this->uniqueID)
        return;
    // No rate chosen (the form's −1), or one too fine for a frame duration: the stored duration stays.
    MediaTime duration = videoFrameRate;
    // The tag is the rate in hundredths: 2500 gives 10000/250000 s, which is 0.04 s or 25 fps. The
    // upper bound, 21474836, keeps the multiplied tag within 32 bits.
    if (frameRateTag > 0 && frameRateTag <= std::numeric_limits<std::int32_t>::max() / 100)
        duration = MediaTime(10000, frameRateTag * 100);
    const int channels = std::max(audioChannels, 0);
    const bool unchanged = name == this->name && this->videoFormat == videoFormat && videoFrameRate == duration
        && this->audioDevice && (*this->audioDevice == audioDevice || this->audioDevice->contains(audioDevice))
        && this->audioFormat == audioFormat && this->audioChannels == channels;
    // Equal settings end here, so the running engine is not restarted for nothing.
    if (unchanged)
        return;
    this->name = name;
    this->videoFormat = videoFormat;
    videoFrameRate = duration;
    this->audioDevice = audioDevice;
    this->audioFormat = audioFormat;
    this->audioChannels = channels;
    // Has to follow the assignments, because a start copies its settings from these fields.
    outputSettingsChanged();
}

void HardwareCameraConnection::outputSettingsChanged()
{
    restartEngineAndReport([](const CameraConnection& connection) {
        // Without a device this gives a bare 16 by 9 shape instead of the 1920 × 1080 that
        // `inputSize` would answer.
        return connection.captureDevice() ? connection.inputSize() : QSizeF(16, 9);
    });
}

void HardwareCameraConnection::startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion)
{
    completion = startingEngine(std::move(completion));
    // Keeps the connection alive until the pool job and its report on the main thread are done; it
    // must therefore be owned by a shared pointer.
    const auto self = std::static_pointer_cast<HardwareCameraConnection>(shared_from_this());
    auto device = captureDevice();
    if (!device) {
        runOnMain([self, completion = std::move(completion)] { self->reportError(completion); });
        return;
    }
    // Copied now, so edits made on the main thread during the build do not reach the pool thread
    // halfway.
    EngineSettings settings { name, videoFormat, videoFrameRate, audioDevice, audioFormat, audioChannels,
        selectedOutputFormat(), selectedOutputCodec() };
    // `stopsAsked` is read before the job is queued and passed through to `installAndStart`, so it
    // reflects the moment of the request, not the end of the build.
    startOnThreadPool([self, device = std::move(device), settings = std::move(settings), delegate = std::move(delegate),
                          completion = std::move(completion), stops = stopsAsked()] {
        self->restartCameraEngine(device, settings, delegate, completion, stops);
    });
}

void HardwareCameraConnection::restartCameraEngine(std::shared_ptr<CaptureDevice> device,
    const EngineSettings& settings, std::shared_ptr<CameraEngineDelegate> delegate, Completion completion,
    std::uint64_t stops)
{
    // Held through both the stop and the build, so two restarts in quick succession run one after
    // the other instead of competing for the same device.
    std::lock_guard lock(m_engineMutex);
    // Attached devices and cards stop before stopSession returns, so the new engine finds the device free.
    if (auto old = exchangeCameraEngine(nullptr)) {
        // Cleared before the stop, so the delegate is detached from the old engine by the time its
        // session ends.
        old->setDelegate(nullptr);
        old->stopSession();
    }
    createCameraEngine(std::move(device), settings, std::move(delegate), std::move(completion), stops);
}

void HardwareCameraConnection::createCameraEngine(std::shared_ptr<CaptureDevice> device, const EngineSettings& settings,
    std::shared_ptr<CameraEngineDelegate> delegate, Completion completion, std::uint64_t stops)
{
    const auto self = std::static_pointer_cast<HardwareCameraConnection>(shared_from_this());
    if (device->deviceAV) {
        CaptureInputDevice& video = *device->deviceAV;
        // The format goes first because the frame duration is chosen from the ranges of the active
        // format.
        if (!chooseFormat(video, settings.videoFormat) || !chooseFrameDuration(video, settings.videoFrameRate)) {
            // The device refuses to be configured: forget it, and say so instead of leaving the setup waiting.
            CameraConnection::setCaptureDevice(nullptr);
            setCameraEngine(nullptr);
            runOnMain([self, completion] {
                // Runs on the main thread, and the text kept in `error` is what
                // `checkDeckLinkCaptureSetup` then returns ahead of its other messages.
                const QString text = localizedDescription(CameraEngineError::unableToSetupVideo);
                self->error = text;
                if (completion)
                    completion(text);
            });
            return;
        }
    } else if (device->deviceDeckLink && settings.videoFormat) {
        // A card is not held and configured like a camera: the mode is written into the device
        // object that the engine is created with. A name the card does not list leaves the earlier
        // mode standing.
        for (const auto& mode : device->deviceDeckLink->inputVideoSettings()) {
            if (mode.name == *settings.videoFormat) {
                device->displayMode = mode.displayMode;
                device->displayModeName = mode.name;
                device->dimensions = QSizeF(mode.width, mode.height);
            }
        }
    }

    std::shared_ptr<CaptureDevice> audio;
    std::optional<QString> resolvedAudioDevice = settings.audioDevice;
    // With no channels enabled there is no sound, even when a device is chosen.
    const bool wantsAudio = settings.audioDevice && !settings.audioDevice->isEmpty() && settings.audioChannels >= 1;
    if (wantsAudio && device->deviceDeckLink && settings.audioDevice->toLower().contains(QLatin1String("blackmagic"))) {
        // The card's own sound comes from the same card object, so the list of sound devices is
        // not searched.
        audio = CaptureDevice::initWithDeckLink(device->deviceDeckLink->displayName(), device->deviceDeckLink);
    } else if (wantsAudio) {
        if (const auto found = findAudioDevice(CaptureDeviceSelection::audioDevices(), *settings.audioDevice)) {
            // Written anew with the present name and ID, so a stored bare name becomes the full
            // form; a device called Mic with ID 42 gives "Mic : 42".
            resolvedAudioDevice = found->localizedName() + audioSeparator + deviceID(*found);
            // A microphone that refuses its format is left out: the capture goes on without sound.
            if (chooseFormat(*found, settings.audioFormat))
                audio = CaptureDevice::initWithAVDevice(found->localizedName(), found);
        }
    }
    {
        // Locked for the assignment alone, so readers do not wait for the build. A null result is
        // stored too, which lets go of the previous sound device.
        std::lock_guard lock(m_audioMutex);
        m_deviceAudio = audio;
    }
    const auto audioSettings = audio ? settings.format->audioSettings(settings.audioChannels) : std::nullopt;
    auto engine = CameraEngine::create(settings.name, device, audio, settings.format->videoSettings(*settings.codec),
        audioSettings, delegate, nullptr, false);
    // Comes before the start, so the engine already has its preview sizes when it begins to run.
    applyPreviewSizes(*engine);
    installAndStart(engine, stops);

    runOnMain([self, stored = settings.audioDevice, resolvedAudioDevice, completion] {
        // Clears what an earlier failed start left behind; the setup check would otherwise go on
        // returning it.
        self->error.reset();
        // A choice the form made meanwhile is newer than what this build found.
        if (self->audioDevice == stored)
            self->audioDevice = resolvedAudioDevice;
        if (completion)
            completion(std::nullopt);
    });
}

void HardwareCameraConnection::reportError(const Completion& completion)
{
    error = localizedDescription(CameraEngineError::deviceVideoDisconnected);
    // Called even though no engine was made, so a caller waiting for the start still hears back.
    if (completion)
        completion(std::nullopt);
}

std::optional<QString> HardwareCameraConnection::audioWarning() const
{
    if (!audioDevice || audioDevice->isEmpty())
        return std::nullopt;
    const QStringList parts = audioDevice->split(audioSeparator);
    // A bare name has no ID to test and gives no warning. Otherwise name and ID must both match,
    // which is stricter than `findAudioDevice`, where the ID alone is enough.
    if (parts.size() < 2 || matchDevice(CaptureDeviceSelection::audioDevices(), parts[0], parts[1]))
        return std::nullopt;
    return localized("The audio device is not available. Please select a different audio device or make sure it's "
                     "available",
        "Device selection view warnings/error");
}

bool HardwareCameraConnection::matchDevice(
    const std::vector<std::shared_ptr<CaptureInputDevice>>& devices, const QString& name, const QString& id)
{
    return std::any_of(devices.begin(), devices.end(),
        [&](const auto& device) { return device->localizedName() == name && deviceID(*device) == id; });
}

QString HardwareCameraConnection::deviceID(const CaptureInputDevice& device)
{
    const auto usb = USBDeviceHelper::parseDeviceIDs(device.uniqueID(), device.localizedName());
    // A serial number belongs to the device itself and does not depend on the port. Stored texts
    // and comparisons both come through here, so they use the same kind of ID.
    return usb && usb->serialNumber ? *usb->serialNumber : device.uniqueID();
}
