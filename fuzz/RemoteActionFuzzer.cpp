#include "webserver/RemoteServer.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteFrame.h"
#include "remote/RemoteRecordCoding.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "widgets/OffscreenWidgetApplication.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A project served by its remote server, and a device it accepted with every right.
struct Served {
    Served()
    {
        registerRemoteRecordClasses();
        document->mainVideo()->setMaxVideoTime(600);
        server = RemoteServer::start(QStringLiteral("Fuzz"), document.get(), &web);
        device->sharedSecret = QString(RemoteServer::sharedSecretLength, QLatin1Char('x'));
        device->setSecurity(RemoteConnectionSecurity::viewAndHighlight);
    }
    std::unique_ptr<ProjectDocument> document = std::make_unique<ProjectDocument>();
    WebServer web { StreamStores::create() };
    std::shared_ptr<RemoteServer> server;
    std::shared_ptr<RemoteConnection> device = RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), 9);
};

} // namespace

// Bytes from an accepted companion app: framed, unarchived through the link's allow-list, and every action carried
// out on the project as the server does; the timeline starts empty for every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOffscreenWidgetApplication("remote_action_fuzzer");
    // Kept to the end of the process: the port list the server registers in later would go before it.
    static Served& served = *new Served;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RemoteFrameReader reader;
    for (const auto& result : reader.append(bytes)) {
        if (result.message)
            served.server->handleAction(result.message->action, result.message->payload, served.device);
    }
    QCoreApplication::processEvents();
    served.document->timeline()->setRows({});
    served.document->undoManager()->removeAllActions();
    return 0;
}
