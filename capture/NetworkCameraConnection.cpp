#include "capture/NetworkCameraConnection.h"

#include "capture/CameraEngine.h"
#include "capture/CameraEngineDelegate.h"
#include "capture/CaptureDevice.h"
#include "capture/IPCaptureReader.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/NetworkStreamReader.h"
#include "platform/Dispatch.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "services/Logging.h"
#include "services/SecretStore.h"

#include <QUuid>

#include <chrono>
#include <future>
#include <limits>

namespace {

QString newUniqueID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Where the user information of "scheme://user:password@host/…" lies: from after "://" to the last "@" of the
// authority. Empty when the address has none.
struct UserInfo {
    qsizetype start = 0;
    qsizetype end = 0; // the "@"
    bool present() const { return end > start; }
};

UserInfo userInfoOf(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return {};
    const qsizetype start = scheme + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar end : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype found = url.indexOf(end, start);
        if (found >= 0 && found < authorityEnd)
            authorityEnd = found;
    }
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < start)
        return {};
    return { start, at };
}

template <typename Record> QVariantList archivedRecords(const std::vector<Record>& records)
{
    QVariantList list;
    for (const auto& record : records)
        list.append(KeyedCoding::toVariant(std::make_shared<Record>(record)));
    return list;
}

// The records under `key`; an entry that is no list, or a list holding anything else, reads as an empty list.
template <typename Record> std::vector<Record> decodeRecords(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<Record> records;
    for (const QVariant& element : value.toList()) {
        const auto record = KeyedCoding::fromVariantAs<Record>(element);
        if (!record)
            return {};
        records.push_back(*record);
    }
    return records;
}

// The size of the stream the running reader reads, when there is one.
// Why the address is not given to a reader: a new camera's empty address (or the bare "rtsp://" its form starts
// with) cannot be opened, and a refused one is never opened.
std::optional<QString> refusalOf(const NetworkCameraConnection& settings)
{
    if (settings.url.isEmpty() || settings.url == QLatin1String("rtsp://"))
        return localizedDescription(IPCaptureError::unableToOpenURL);
    return NetworkCameraConnection::addressRefusal(settings.url);
}

std::shared_ptr<IPCaptureReader> readerOf(const std::shared_ptr<CaptureDevice>& device)
{
    return device ? std::dynamic_pointer_cast<IPCaptureReader>(device->deviceIP) : nullptr;
}

std::optional<QSizeF> readerStreamSize(const std::shared_ptr<CaptureDevice>& device)
{
    const auto reader = readerOf(device);
    return reader ? reader->selectedVideoStream() : std::nullopt;
}

} // namespace

NetworkCameraConnection::NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps)
    : url(url)
    , fps(fps)
{
    uniqueID = newUniqueID();
    this->name = name;
}

void NetworkCameraConnection::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<NetworkCameraConnection>(className);
    registry.setClassForArchivedName(QString::fromLatin1(legacyArchivedClassName), className);
    IPCaptureVideoCodec::registerKeyedClass();
    IPCaptureAudioCodec::registerKeyedClass();
}

QString NetworkCameraConnection::addressWithoutPassword(const QString& url, std::optional<QString>* password)
{
    const UserInfo info = userInfoOf(url);
    const qsizetype colon = info.present() ? url.indexOf(QLatin1Char(':'), info.start) : -1;
    if (colon < 0 || colon > info.end) {
        if (password)
            password->reset();
        return url;
    }
    if (password)
        *password = url.mid(colon + 1, info.end - colon - 1);
    return url.left(colon) + url.mid(info.end);
}

QString NetworkCameraConnection::addressWithPassword(const QString& url, const QString& password)
{
    const UserInfo info = userInfoOf(url);
    if (!info.present() || password.isEmpty())
        return url;
    return url.left(info.end) + QLatin1Char(':') + password + url.mid(info.end);
}

void NetworkCameraConnection::encodeWithCoder(KeyedArchiver& coder) const
{
    std::optional<QString> password;
    const QString storedURL = addressWithoutPassword(url, &password);
    auto& secrets = SecretStore::shared();
    if (password) {
        // Without the secret store the password is not kept at all rather than kept in the clear.
        if (!secrets.writeSecret(passwordKey(uniqueID), *password))
            logInternal(QStringLiteral("The password of network camera %1 could not be stored").arg(name),
                QStringLiteral("NetworkCameraConnection.encode"));
        m_passwordStored = true;
    } else if (m_passwordStored) {
        // Only a password this camera had is removed: a camera without one never asks the secret store, which
        // fails where no secret service runs.
        if (secrets.removeSecret(passwordKey(uniqueID)))
            m_passwordStored = false;
    }
    coder.encode(QStringLiteral("name"), name);
    coder.encode(QStringLiteral("url"), storedURL);
    coder.encode(QStringLiteral("enabled"), enabled);
    coder.encode(QStringLiteral("videoStreams"), archivedRecords(videoStreams));
    coder.encode(QStringLiteral("selectedVideo"), selectedVideo);
    encodeOutputChoice(coder);
    coder.encode(QStringLiteral("audioStreams"), archivedRecords(audioStreams));
    coder.encode(QStringLiteral("selectedAudio"), selectedAudio);
    if (fps)
        coder.encodeObject(QStringLiteral("fps"), QVariant(*fps));
    coder.encode(QStringLiteral("uniqueID"), uniqueID);
}

std::shared_ptr<NetworkCameraConnection> NetworkCameraConnection::decode(KeyedUnarchiver& coder)
{
    const QString name = decodeText(coder, QStringLiteral("name")).value_or(unknownName());
    const QString url = decodeText(coder, QStringLiteral("url")).value_or(QString());
    std::optional<double> fps;
    const QVariant storedFps = coder.decodeObject(QStringLiteral("fps"));
    if (storedFps.typeId() == QMetaType::Double || storedFps.typeId() == QMetaType::LongLong)
        fps = storedFps.toDouble();

    auto connection = std::make_shared<NetworkCameraConnection>(name, url, fps);
    connection->enabled = coder.decodeBool(QStringLiteral("enabled"));
    connection->videoStreams = decodeRecords<IPCaptureVideoCodec>(coder, QStringLiteral("videoStreams"));
    connection->selectedVideo = coder.decodeInt(QStringLiteral("selectedVideo"));
    connection->audioStreams = decodeRecords<IPCaptureAudioCodec>(coder, QStringLiteral("audioStreams"));
    connection->selectedAudio = coder.decodeInt(QStringLiteral("selectedAudio"));
    if (!connection->decodeOutputChoice(coder)) {
        const QVariant index = coder.decodeObject(QStringLiteral("selectedOutputFormatIndex"));
        const auto presets = OutputFormats::all();
        if (index.typeId() == QMetaType::LongLong && index.toLongLong() >= 0
            && index.toLongLong() < qint64(presets.size()))
            connection->setSelectedOutputFormat(presets[std::size_t(index.toLongLong())]);
    }
    if (auto uniqueID = decodeText(coder, QStringLiteral("uniqueID")))
        connection->uniqueID = *uniqueID;
    // An address archived with its password (before passwords moved out) keeps it until it is archived again.
    if (addressWithoutPassword(url) == url) {
        if (const auto password = SecretStore::shared().readSecret(passwordKey(connection->uniqueID))) {
            connection->url = addressWithPassword(url, *password);
            connection->m_passwordStored = true;
        }
    }
    return connection;
}

int NetworkCameraConnection::enabledAudioChannels() const
{
    if (selectedAudio < 1 || selectedAudio > qint64(audioStreams.size()))
        return 0;
    return int(audioStreams[std::size_t(selectedAudio - 1)].channels);
}

std::optional<AudioWriterSettings> NetworkCameraConnection::audioOutputSettingsForSelectedStream() const
{
    if (selectedAudio < 1 || selectedAudio > qint64(audioStreams.size()) || !selectedOutputFormat())
        return std::nullopt;
    const std::int64_t channels = audioStreams[std::size_t(selectedAudio - 1)].channels;
    if (channels < 1 || channels > std::numeric_limits<int>::max())
        return std::nullopt;
    return selectedOutputFormat()->audioSettings(int(channels));
}

QSizeF NetworkCameraConnection::inputSize() const
{
    return readerStreamSize(captureDevice()).value_or(QSizeF(1920, 1080));
}

std::optional<QSizeF> NetworkCameraConnection::knownInputSize() const
{
    return readerStreamSize(captureDevice());
}

std::optional<QString> NetworkCameraConnection::addressRefusal(const QString& url)
{
    if (NetworkStreamReader::isNetworkAddress(url))
        return std::nullopt;
    return localized("Only network addresses (such as rtsp://, srt:// or http://) can be used for a network camera.",
        "Device selection view warnings/error");
}

std::shared_ptr<NetworkCameraConnection> NetworkCameraConnection::snapshot() const
{
    auto copy = std::make_shared<NetworkCameraConnection>(name, url, fps);
    copy->uniqueID = uniqueID;
    copy->selectedVideo = selectedVideo;
    copy->selectedAudio = selectedAudio;
    copy->videoStreams = videoStreams;
    copy->audioStreams = audioStreams;
    copy->setSelectedOutputFormat(selectedOutputFormat());
    copy->setSelectedOutputCodec(selectedOutputCodec());
    return copy;
}

Expected<NetworkCameraConnection::Streams, QString> NetworkCameraConnection::readStreams(
    std::shared_ptr<NetworkCameraConnection> settings, std::function<bool()> cancelled)
{
    if (const auto refusal = refusalOf(*settings))
        return *refusal;
    auto opened = IPCaptureReader::initWithConnection(std::move(settings), IPCaptureClock::steady(), std::move(cancelled));
    if (!opened)
        return opened.error().localizedDescription();
    const auto reader = opened.value();
    Streams streams { reader->videoStreams(), reader->audioStreams() };
    // Never started: letting go of it closes the stream.
    reader->clearLastFrameDate();
    reader->setStopCallback({});
    reader->requestStop();
    return streams;
}

Expected<std::shared_ptr<NetworkCameraConnection>, QString> NetworkCameraConnection::initWithProbe(
    const QString& name, const QString& url, std::optional<double> fps)
{
    auto connection = std::make_shared<NetworkCameraConnection>(name, url, fps);
    auto streams = readStreams(connection->snapshot(), {});
    if (!streams)
        return streams.error();
    connection->videoStreams = std::move(streams.value().video);
    connection->audioStreams = std::move(streams.value().audio);
    return connection;
}

void NetworkCameraConnection::probe(std::function<void(bool read)> completion)
{
    const auto self = std::static_pointer_cast<NetworkCameraConnection>(shared_from_this());
    const quint64 generation = ++m_probeGeneration;
    const std::weak_ptr<NetworkCameraConnection> weak = self;
    const auto replaced = [weak, generation] {
        const auto connection = weak.lock();
        return !connection || connection->m_probeGeneration.load() != generation;
    };
    startOnThreadPool(
        [self, settings = snapshot(), replaced, completion = std::move(completion)]() mutable {
            auto streams = readStreams(std::move(settings), replaced);
            runOnMain([self, replaced, streams = std::move(streams), completion = std::move(completion)]() mutable {
                // A later probe owns the form now: this one's streams are out of date.
                if (replaced()) {
                    if (completion)
                        completion(false);
                    return;
                }
                if (!streams) {
                    self->error = streams.error();
                } else {
                    self->error.reset();
                    self->videoStreams = std::move(streams.value().video);
                    self->audioStreams = std::move(streams.value().audio);
                }
                if (completion)
                    completion(streams.hasValue());
            });
        });
}

void NetworkCameraConnection::updateConnection(const QString& uniqueID, const QString& name, const QString& url,
    qint64 selectedVideo, std::optional<double> fps, std::optional<qint64> selectedAudio,
    std::function<void(bool probed)> completion)
{
    const auto finish = [completion](bool probed) {
        if (completion)
            completion(probed);
    };
    if (uniqueID != this->uniqueID)
        return finish(false);
    const qint64 video = selectedVideo == -1 ? 0 : selectedVideo;
    const qint64 audio = selectedAudio.value_or(0);
    if (name == this->name && url == this->url && video == this->selectedVideo && fps == this->fps
        && audio == this->selectedAudio)
        return finish(false);
    const bool addressChanged = url != this->url;
    if (addressChanged && url != QLatin1String("rtsp://")) {
        // A local file or a meta-protocol is never opened: the stored address stays and the form says why.
        if (const auto refusal = addressRefusal(url)) {
            error = refusal;
            return finish(false);
        }
    }
    this->name = name;
    this->url = url;
    error.reset();
    const auto self = std::static_pointer_cast<NetworkCameraConnection>(shared_from_this());
    const auto apply = [self, video, fps, audio, finish](bool probed) {
        self->selectedVideo = video;
        self->fps = fps;
        self->selectedAudio = audio;
        self->restartCameraEngine();
        finish(probed);
    };
    if (!addressChanged || url == QLatin1String("rtsp://"))
        return apply(false);
    const std::weak_ptr<NetworkCameraConnection> weak = self;
    const quint64 generation = m_probeGeneration.load() + 1;
    probe([weak, generation, apply, finish](bool read) {
        const auto connection = weak.lock();
        // Replaced by a later edit's probe: that edit applies its own values.
        if (!connection || connection->m_probeGeneration.load() != generation)
            return finish(false);
        apply(read);
    });
}

void NetworkCameraConnection::startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion)
{
    completion = startingEngine(std::move(completion));
    const auto self = std::static_pointer_cast<NetworkCameraConnection>(shared_from_this());
    startOnThreadPool([self, settings = snapshot(), delegate = std::move(delegate), completion = std::move(completion),
                          stops = stopsAsked()]() mutable {
        self->buildEngine(std::move(settings), std::move(delegate), std::move(completion), stops);
    });
}

void NetworkCameraConnection::buildEngine(std::shared_ptr<NetworkCameraConnection> settings,
    std::shared_ptr<CameraEngineDelegate> delegate, Completion completion, std::uint64_t stops)
{
    const auto self = std::static_pointer_cast<NetworkCameraConnection>(shared_from_this());
    std::lock_guard lock(m_engineMutex);
    const auto fail = [&](const QString& text) {
        runOnMain([self, text, completion = std::move(completion)] {
            self->error = text;
            if (completion)
                completion(text);
        });
    };
    if (const auto refusal = refusalOf(*settings))
        return fail(*refusal);
    // A camera may take one caller only: the running connection is kept when it reads what the settings ask for,
    // else closed before the new one opens.
    std::shared_ptr<IPCaptureReader> reader = reusableReader(*settings);
    std::shared_ptr<CaptureDevice> device;
    if (reader) {
        device = captureDevice();
    } else {
        closeConnection();
        auto opened = IPCaptureReader::initWithConnection(settings);
        if (!opened)
            return fail(opened.error().localizedDescription());
        reader = opened.value();
        device = CaptureDevice::initWithIPCapture(reader);
        setCaptureDevice(device);
    }
    Streams streams { reader->videoStreams(), reader->audioStreams() };
    // The streams just read count, not those listed when the settings were copied.
    settings->audioStreams = streams.audio;
    const auto audioSettings = settings->audioOutputSettingsForSelectedStream();
    const auto videoSettings = settings->selectedOutputFormat()->videoSettings(*settings->selectedOutputCodec());
    const auto running = cameraEngine();
    if (running && running->angleName == settings->name && running->videoOutputSettings() == videoSettings
        && running->audioOutputSettings() == audioSettings && running->videoDevice() == device) {
        // Asked for again as it runs (the camera or its preset selected again): the engine goes on as it is.
        running->setDelegate(delegate);
    } else {
        if (audioSettings)
            reader->setAudioStreamIndex(int(settings->selectedAudio - 1));
        // The tiles stop an engine whose pictures reach them while no tile shows it, and with it its reader. A new
        // reader reads as soon as the engine is built: the engine reaches the tiles only once it is the
        // connection's, or its first pictures would end the reader before it is shown, silently. A reused reader
        // is claimed by the new engine before the old one is let go, so a picture the old one still sent makes
        // that stop let go of the reader rather than end it.
        auto engine = CameraEngine::create(settings->name, device, audioSettings ? device : nullptr, videoSettings,
            audioSettings, nullptr, nullptr, false);
        applyPreviewSizes(*engine);
        if (auto old = exchangeCameraEngine(nullptr)) {
            old->setDelegate(nullptr);
            // A reused reader is not stopped: the new engine takes it over.
            if (device == old->videoDevice())
                old->releaseDevices();
        }
        setCameraEngine(engine);
        engine->setDelegate(delegate);
        installAndStart(engine, stops);
    }
    runOnMain([self, streams = std::move(streams), completion = std::move(completion)]() mutable {
        self->error.reset();
        self->videoStreams = std::move(streams.video);
        self->audioStreams = std::move(streams.audio);
        if (completion)
            completion(std::nullopt);
    });
}

std::shared_ptr<IPCaptureReader> NetworkCameraConnection::reader() const
{
    return readerOf(captureDevice());
}

std::shared_ptr<IPCaptureReader> NetworkCameraConnection::reusableReader(const NetworkCameraConnection& settings) const
{
    const auto reader = this->reader();
    // A stopped reader has let go of its connection; one that reconnects keeps it and is kept. One asked to stop
    // (a Retry stops the engine first) may still hold it, and would start as if it read: it is never taken.
    const auto read = reader && !reader->stopRequested() ? reader->connection() : nullptr;
    // The rate and the streams are fixed when a reader starts; the name and the output are the engine's.
    if (!read || read->url != settings.url || read->selectedVideo != settings.selectedVideo
        || read->selectedAudio != settings.selectedAudio || read->fps != settings.fps)
        return nullptr;
    return reader;
}

void NetworkCameraConnection::closeConnection()
{
    const auto device = captureDevice();
    const auto reader = device ? device->deviceIP : nullptr;
    if (auto old = exchangeCameraEngine(nullptr)) {
        old->setDelegate(nullptr);
        // A running reader closes its stream on its own thread, then says so; the wait is bounded by the
        // reader's own read time-out, since a stop ends a blocking read at once.
        auto stopped = std::make_shared<std::promise<void>>();
        auto done = stopped->get_future();
        const bool running = reader && reader->isRunning();
        old->stopSession([stopped] { stopped->set_value(); });
        if (running && done.wait_for(closeWait) != std::future_status::ready)
            logInternal(QStringLiteral("The previous connection of network camera %1 did not close in time").arg(uniqueID),
                QStringLiteral("NetworkCameraConnection"));
    } else if (reader) {
        reader->requestStop();
    }
    // A reader that never read holds its stream until it goes: the connection lets go of it here.
    setCaptureDevice(nullptr);
}

void NetworkCameraConnection::restartCameraEngine()
{
    restartEngineAndReport([](const CameraConnection& connection) {
        return readerStreamSize(connection.captureDevice()).value_or(QSizeF(16, 9));
    });
}
