/*
 * Manages the preview engine of a capture source, along with its output choice and the sizes its
 * pictures are shown at. Starts and stops may overlap, so counters and a token tell a finishing
 * start whether it has been stopped or overtaken. A changed codec or format leads through
 * outputSettingsChanged, which subclasses override, and restartEngineAndReport can then restart
 * the engine and tell its delegate. The mutex guards the engine, the capture device and the
 * preview sizes, and is released before the engine is called.
 */
#include "capture/CameraConnection.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureSetupChecks.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureInputDevice.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"

CameraConnection::CameraConnection()
    : m_selectedOutputCodec(OutputCodecs::find(QString::fromLatin1(defaultOutputCodecName)))
    , m_selectedOutputFormat(OutputFormats::find(QString::fromLatin1(defaultOutputFormatName)))
{
}

CameraConnection::~CameraConnection() = default;

std::shared_ptr<CameraEngine> CameraConnection::cameraEngine() const
{
    std::lock_guard lock(m_mutex);
    return m_cameraEngine;
}

void CameraConnection::setPreviewSize(const void* viewer, QSize size)
{
    std::shared_ptr<CameraEngine> engine;
    {
        std::lock_guard lock(m_mutex);
        // The size is kept even without an engine, so applyPreviewSizes can hand it to one built
        // later.
        if (size.isEmpty())
            m_previewSizes.erase(viewer);
        else
            m_previewSizes[viewer] = size;
        engine = m_cameraEngine;
    }
    if (engine)
        engine->setPreviewSize(viewer, size);
}

void CameraConnection::applyPreviewSizes(CameraEngine& engine) const
{
    std::map<const void*, QSize> sizes;
    {
        std::lock_guard lock(m_mutex);
        sizes = m_previewSizes;
    }
    for (const auto& [viewer, size] : sizes)
        engine.setPreviewSize(viewer, size);
}

void CameraConnection::setCameraEngine(std::shared_ptr<CameraEngine> engine)
{
    exchangeCameraEngine(std::move(engine));
}

std::shared_ptr<CameraEngine> CameraConnection::exchangeCameraEngine(std::shared_ptr<CameraEngine> engine)
{
    std::lock_guard lock(m_mutex);
    // After the swap the parameter holds the old engine, which is handed out; if the caller drops
    // the last reference, its destructor runs outside the lock.
    std::swap(m_cameraEngine, engine);
    return engine;
}

void CameraConnection::stopCameraEngine()
{
    // Counted before the engine is taken: a start that installs its engine after this finds the count changed.
    ++m_stopsAsked;
    if (auto engine = exchangeCameraEngine(nullptr)) {
        engine->setDelegate(nullptr);
        engine->stopSession();
    }
}

void CameraConnection::installAndStart(const std::shared_ptr<CameraEngine>& engine, std::uint64_t stops)
{
    setCameraEngine(engine);
    engine->startSession();
    // Read after the engine is in place: a stop counted after this finds it and stops it itself.
    if (m_stopsAsked.load() == stops)
        return;
    {
        // Whoever takes the engine out of the member under the lock stops it, so a racing stop and
        // this start do not both do so.
        std::lock_guard lock(m_mutex);
        // The stop took it already, and stops it.
        if (m_cameraEngine != engine)
            return;
        m_cameraEngine.reset();
    }
    engine->setDelegate(nullptr);
    engine->stopSession();
}

std::shared_ptr<CaptureDevice> CameraConnection::captureDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_captureDevice;
}

void CameraConnection::setCaptureDevice(std::shared_ptr<CaptureDevice> device)
{
    std::lock_guard lock(m_mutex);
    m_captureDevice = std::move(device);
}

void CameraConnection::setSelectedOutputCodec(std::shared_ptr<const OutputCodec> codec)
{
    // Null is ignored, which keeps the member usable for encodeOutputChoice, which dereferences it
    // unchecked.
    if (!codec || codec == m_selectedOutputCodec)
        return;
    m_selectedOutputCodec = std::move(codec);
    outputSettingsChanged();
}

void CameraConnection::setSelectedOutputFormat(std::shared_ptr<const OutputFormat> format)
{
    if (!format || format == m_selectedOutputFormat)
        return;
    m_selectedOutputFormat = std::move(format);
    outputSettingsChanged();
}

std::optional<QString> CameraConnection::connectionWarning() const
{
    return checkDeckLinkCaptureSetup(*this);
}

std::optional<QSizeF> CameraConnection::knownInputSize() const
{
    const auto device = captureDevice();
    if (!device)
        return std::nullopt;
    if (device->deviceDeckLink)
        return device->dimensions;
    if (device->deviceAV) {
        const auto format = device->deviceAV->activeFormat();
        if (format && format->width > 0 && format->height > 0)
            return QSizeF(format->width, format->height);
    }
    // A network camera's stream size comes from its reader, which does not tell it yet.
    return std::nullopt;
}

void CameraConnection::encodeOutputChoice(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("selectedOutputFormat"), m_selectedOutputFormat->name);
    coder.encode(QStringLiteral("selectedOutputCodec"), m_selectedOutputCodec->name);
}

bool CameraConnection::decodeOutputChoice(KeyedUnarchiver& coder)
{
    // The setters report each real change, so an archive that changes both format and codec calls
    // outputSettingsChanged twice.
    const auto format = decodeText(coder, QStringLiteral("selectedOutputFormat"));
    if (format) {
        auto preset = OutputFormats::find(*format);
        setSelectedOutputFormat(preset ? preset : OutputFormats::find(QString::fromLatin1(defaultOutputFormatName)));
    }
    if (const auto codec = decodeText(coder, QStringLiteral("selectedOutputCodec"))) {
        auto found = OutputCodecs::find(*codec);
        setSelectedOutputCodec(found ? found : OutputCodecs::find(QString::fromLatin1(defaultOutputCodecName)));
    }
    return format.has_value();
}

std::optional<QString> CameraConnection::decodeText(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString CameraConnection::unknownName()
{
    return localized("Unknown", "Unknown name for item");
}

CameraConnection::Completion CameraConnection::startingEngine(Completion completion)
{
    // The token lives as long as the returned completion or a copy of it. m_startUnderWay only
    // watches it, so a completion dropped uncalled also ends the start.
    auto token = std::make_shared<char>();
    m_startUnderWay = token;
    ++m_startsAsked;
    const std::weak_ptr<CameraConnection> weak = weak_from_this();
    return [weak, token, completion = std::move(completion)](const std::optional<QString>& error) {
        const auto self = weak.lock();
        // Only the newest start clears the mark. It needs an explicit reset, since this lambda
        // still holds the token and expired() would otherwise stay false below.
        if (self && self->m_startUnderWay.lock() == token)
            self->m_startUnderWay.reset();
        if (completion)
            completion(error);
        // Checked after the completion, which may itself have begun another start; the restart is
        // then left to that one.
        if (self && self->m_restartWanted && self->m_startUnderWay.expired()) {
            self->m_restartWanted = false;
            self->outputSettingsChanged();
        }
    };
}

CameraConnection::Completion CameraConnection::unlessSuperseded(Completion completion) const
{
    const std::weak_ptr<const CameraConnection> weak = weak_from_this();
    // Must be made before the start it belongs to, as startingEngine raises the count. With 3
    // starts so far it expects 4; a further start makes it 5 and this outcome is dropped.
    return [weak, start = m_startsAsked + 1, completion = std::move(completion)](const std::optional<QString>& error) {
        const auto self = weak.lock();
        if (self && self->m_startsAsked == start && completion)
            completion(error);
    };
}

void CameraConnection::restartEngineAndReport(std::function<QSizeF(const CameraConnection&)> reportedSize)
{
    // Several changes during one start set the same flag and so lead to a single restart.
    if (!m_startUnderWay.expired()) {
        m_restartWanted = true;
        return;
    }
    const auto engine = cameraEngine();
    const auto delegate = engine ? engine->delegate() : nullptr;
    if (!delegate)
        return;
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr owns the connection.
    const std::weak_ptr<CameraConnection> weak = shared_from_this();
    // The old engine is captured so that it stays alive for the report, even if the restart leaves
    // no engine in place.
    startCameraEngine(delegate,
        [weak, delegate, previous = engine, reportedSize = std::move(reportedSize)](const std::optional<QString>& error) {
            const auto self = weak.lock();
            if (!self)
                return;
            self->error = error;
            // A restart that failed has closed the old engine's connection: the failure is told through it.
            const auto engine = self->cameraEngine() ? self->cameraEngine() : previous;
            const QSizeF size = reportedSize(*self);
            // A start error takes precedence; the setup check runs only when there is none.
            const std::optional<QString> message = error ? error : self->connectionWarning();
            delegate->cameraEngineConnection(
                *engine, self->name, self->enabledAudioChannels(), message, size.width(), size.height());
        });
}
