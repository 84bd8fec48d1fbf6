#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteClient.h"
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

// A capture project that records (its run began at 30 s) and follows a web hook.
struct Following {
    Following()
    {
        registerRemoteRecordClasses();
        document->setCaptureMode(true);
        document->mainVideo()->setMaxVideoTime(30);
        document->mainVideo()->didStartRecording();
        document->mainVideo()->setMaxVideoTime(600);
        startMs = document->mainVideo()->captureStartTime()->toMSecsSinceEpoch();
    }
    std::unique_ptr<ProjectDocument> document = std::make_unique<ProjectDocument>();
    qint64 startMs = 0;
};

} // namespace

// Bytes from the web hook a project follows: framed, unarchived through the link's allow-list and handed to a new
// client as its connection hands them (authentication replies apart), the clock one second on per message so that a
// gap can outlast its wait; the client applies them to the recording project, whose timeline starts empty for every
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOffscreenWidgetApplication("webhook_client_fuzzer");
    // Kept to the end of the process, as the application it needs.
    static Following& following = *new Following;

    qint64 nowMs = following.startMs;
    const auto client = RemoteClient::create([&nowMs] { return nowMs; });
    const auto connection = RemoteConnection::initWithHost(QStringLiteral("127.0.0.1"), 9);
    client->setConnection(connection);
    following.document->setRemoteClient(client);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RemoteFrameReader reader;
    for (const auto& result : reader.append(bytes)) {
        // A closed link reads nothing more.
        if (connection->status() == RemoteConnectionStatus::disconnected)
            break;
        if (!result.message)
            continue;
        nowMs += 1000;
        switch (result.message->action) {
        case RemoteConnectionAction::ping:
        case RemoteConnectionAction::security:
            break;
        case RemoteConnectionAction::authenticate:
            client->connectionDidAuthenticate(connection, result.message->payload);
            break;
        default:
            client->connectionDidReceiveAction(connection, result.message->action, result.message->payload);
        }
        client->checkGap();
    }
    QCoreApplication::processEvents();
    following.document->setRemoteClient(nullptr);
    QCoreApplication::processEvents();
    following.document->timeline()->setRows({});
    following.document->undoManager()->removeAllActions();
    return 0;
}
