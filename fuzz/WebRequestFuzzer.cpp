#include "webserver/HLSLive.h"
#include "webserver/HTTPHandler.h"
#include "webserver/RemoteServers.h"
#include "webserver/StreamStores.h"
#include "capture/fMP4SegmentationData.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// A registered server whose project has one angle recorded live, with the fixed secret "fuzz".
struct FuzzServer final : WebServerRemoteServer {
    QUuid project = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    QUuid angle = QUuid::fromString(QStringLiteral("66666666-7777-8888-9999-000000000000"));
    QUuid projectUuid() const override { return project; }
    std::vector<QUuid> angleUuids() const override { return { angle }; }
    std::vector<QString> acceptedSecrets() const override { return { QStringLiteral("fuzz") }; }
    std::shared_ptr<Angle> projectAngle(const QUuid&) const override { return nullptr; }
    bool isRecording() const override { return false; }
};

// Answers go nowhere; a held request's time is up at once.
struct FuzzConnection final : HTTPConnection {
    void deliver(QByteArray, bool) override { }
    void expireAfter(std::chrono::milliseconds, std::function<void()> expired) override { expired(); }
    Write write(QByteArray, std::function<void(bool)>) override { return Write::failed; }
    void endStream(bool) override { }
};

struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<FuzzServer> server = std::make_shared<FuzzServer>();
    HTTPHandlerContext context { std::make_shared<RemoteServers>(), StreamStores::create() };
    std::shared_ptr<Angle> angle;
    std::shared_ptr<fMP4SegmentationData> store;
    std::shared_ptr<HLSLive> live;
    Setup()
    {
        // Streams' folders and stored sessions stay in the fuzzer's own folder.
        qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        context.remoteServers->add(server);
        angle = Angle::create(folder.path(), QStringLiteral("Angle"), server->angle, { AngleVideo::placeholder(0, 10, 0, 0) });
        store = fMP4SegmentationData::initWithURL(QByteArray(64, 'i'), folder.filePath(QStringLiteral("videos/a.mov")));
        angle->videos().back()->segmentationData = store;
        live = context.stores->liveStream(server->project, angle);
        for (int part = 0; part < 3; ++part)
            store->appendSegment(QByteArray(32, 'p'), 1.0);
    }
};

} // namespace

// Bytes from a companion app, cut in two reads at a place the first byte picks: read as a request, admitted with
// the fixed secret, routed (live playlist, parts and section included) and its highlights header decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::size_t cut = size == 0 ? 0 : std::size_t(data[0]) % (size + 1);
    RequestReader reader = HTTPHandlerSecret::reader(setup.context.remoteServers);
    RequestReader::Result result = reader.append(bytes, qsizetype(cut));
    if (result.needsMore())
        result = reader.append(bytes + cut, qsizetype(size - cut));
    if (result.needsMore())
        result = reader.end();
    if (result.request) {
        if (const auto header = result.request->head.field("X-Qorl-Highlights"))
            (void)HTTPHandler::decodeHighlights(*header);
    }
    HTTPHandler(std::make_shared<FuzzConnection>(), setup.context).handle(result);
    // An on-demand stream made by one input is not there for the next.
    setup.context.stores->removeAllVodStreams();
    QDir(setup.folder.filePath(QStringLiteral("data"))).removeRecursively();
    return 0;
}
