/*
 * Checks how RemoteDispatch hands highlight and row changes to its two receivers, a remote server
 * and a web hook. Calls on the main thread reach them before returning, while calls from another
 * thread wait for the main loop. Peer notes each call as a string, so the tests can compare order
 * and content across both receivers.
 */
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace {

// Stands for a connected companion app or web-hook receiver.
class Peer : public RemoteEndpoint {
public:
    void sendAllHighlights() override { log << "all"; }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { log << "added"; }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override
    {
        log << "edited";
    }
    void highlightDeleted(const std::shared_ptr<Highlight>&) override { log << "deleted"; }
    void rowDeleted(const QString& name) override { log << "rowDelete " + name; }
    void rowEdited(const QString& oldName, const QString& newName, const QColor&) override
    {
        log << "rowEdit " + oldName + ">" + newName;
    }
    QStringList log;
};

TEST(RemoteDispatch, WithoutReceiversEverythingIsDropped)
{
    const auto dispatch = RemoteDispatch::create();
    bool ran = false;
    dispatch->dispatchAsync([&] { ran = true; });
    dispatch->highlightsChanged();
    dispatch->rowDeleted("Shot");
    // Turns the event loop, so a block that was queued instead of dropped would run before the
    // check.
    spinEventLoop(20);
    EXPECT_FALSE(ran);
}

TEST(RemoteDispatch, OnTheMainThreadMessagesGoAtOnceInOrderToEachReceiver)
{
    const auto dispatch = RemoteDispatch::create();
    const auto server = std::make_shared<Peer>();
    const auto webHook = std::make_shared<Peer>();
    dispatch->setRemoteServer(server);
    dispatch->setWebHook(webHook);

    // A null highlight is enough, because Peer logs the call without looking at its argument.
    dispatch->highlightAdded(nullptr);
    dispatch->rowDeleted("Shot");
    dispatch->dispatchAsync([dispatch] { dispatch->rowEdited("A", "B", Qt::red); });
    // Checked without turning the event loop, so the nested rowEdited() must also have run inside
    // dispatchAsync().
    EXPECT_EQ(server->log, QStringList({ "added", "rowDelete Shot", "rowEdit A>B" }));
    EXPECT_EQ(webHook->log, server->log);
}

// From another thread a message waits for the main loop and goes to the receivers present then, in order; one for
// a dispatch gone meanwhile is dropped.
TEST(RemoteDispatch, FromAnotherThreadMessagesAreQueuedForTheReceiversPresentWhenTheyRun)
{
    auto dispatch = RemoteDispatch::create();
    const auto server = std::make_shared<Peer>();
    const auto webHook = std::make_shared<Peer>();
    dispatch->setRemoteServer(server);
    std::thread([&] {
        dispatch->highlightAdded(nullptr);
        dispatch->rowDeleted("Shot");
    }).join();
    EXPECT_TRUE(server->log.isEmpty()); // not before the next turn of the main loop
    // Set after both messages were sent but before they run, and it still gets both: receivers are
    // looked up on delivery.
    dispatch->setWebHook(webHook);
    EXPECT_TRUE(waitUntil([&] { return server->log.size() == 2; }));
    EXPECT_EQ(server->log, QStringList({ "added", "rowDelete Shot" }));
    EXPECT_EQ(webHook->log, server->log);

    std::thread([&] { dispatch->highlightsChanged(); }).join();
    // Lets go of the dispatch while its message is still queued. The log must stay at two entries.
    dispatch.reset();
    spinEventLoop(20);
    EXPECT_EQ(server->log.size(), 2);
}

} // namespace
