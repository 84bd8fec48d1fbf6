#include "webserver/HTTPHandler.h"
#include "webserver/RequestReader.h"
#include "tests/webserver/WebServerSupport.h"
#include "tests/common/FuzzInputs.h"

using namespace webserversupport;

namespace {

// Keeps what the handler answered; a held request's time is up at once.
struct ReplayConnection final : HTTPConnection {
    QByteArray delivered;
    void deliver(QByteArray bytes, bool) override { delivered = std::move(bytes); }
    void expireAfter(std::chrono::milliseconds, std::function<void()> expired) override { expired(); }
    Write write(QByteArray bytes, std::function<void(bool)>) override
    {
        delivered += bytes;
        return Write::done;
    }
    void endStream(bool) override { }
};

} // namespace

// The fuzzer's seeds and every input it failed on, read as a connection reads them, admitted with the fuzzer's
// secret and answered: each seed is a whole request that gets a response.
TEST(WebRequestReplay, everyFuzzedInputIsAnsweredOrRefused)
{
    QTemporaryDir folder;
    auto server = std::make_shared<FakeRemoteServer>();
    server->project = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    server->angles = { QUuid::fromString(QStringLiteral("66666666-7777-8888-9999-000000000000")) };
    server->secrets = { QStringLiteral("fuzz") };
    HTTPHandlerContext context { std::make_shared<RemoteServers>(), StreamStores::create() };
    context.remoteServers->add(server);
    const auto angle = Angle::create(folder.path(), QStringLiteral("Angle"), server->angles.front(),
        { AngleVideo::placeholder(0, 10, 0, 0) });
    const auto store = fMP4SegmentationData::initWithURL(QByteArray(64, 'i'), folder.filePath(QStringLiteral("videos/a.mov")));
    angle->videos().back()->segmentationData = store;
    const auto live = context.stores->liveStream(server->project, angle);
    for (int part = 0; part < 3; ++part)
        store->appendSegment(QByteArray(32, 'p'), 1.0);

    replayFuzzInputs("web-request", [&](const QByteArray& bytes) {
        RequestReader reader = HTTPHandlerSecret::reader(context.remoteServers);
        RequestReader::Result result = reader.append(bytes.constData(), bytes.size());
        if (result.needsMore())
            result = reader.end();
        const auto connection = std::make_shared<ReplayConnection>();
        HTTPHandler(connection, context).handle(result);
        return (result.request.has_value() || result.failureStatus == 403)
            && connection->delivered.startsWith("HTTP/1.1 ");
    });
}
