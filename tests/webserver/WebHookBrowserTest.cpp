/*
 * Feeds a browser found and removed services by hand and checks the connection lists it hands its
 * delegate. A recorder keeps one list per callback, so the number of lists shows when the browser
 * reported and their contents what. The steps build on each other: later counts include services
 * found earlier.
 */
#include "webserver/WebHookBrowser.h"
#include "remote/RemoteConnection.h"

#include <gtest/gtest.h>

namespace {

// Copies each list, so one from an earlier callback can still be compared once the browser's has
// changed.
struct WebHookBrowserRecorder : WebHookBrowserDelegate {
    std::vector<std::vector<std::shared_ptr<RemoteConnection>>> handed;
    void webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections) override
    {
        handed.push_back(connections);
    }
};

RemoteService webHookBrowserService(const char* name, quint16 port = 32540)
{
    return { QString::fromLatin1(name), QStringLiteral("127.0.0.1"), port };
}

} // namespace

TEST(WebHookBrowser, ABatchIsHandedOverOnceAndAServiceBackAgainKeepsItsConnection)
{
    WebHookBrowser browser;
    WebHookBrowserRecorder recorder;
    browser.setDelegate(&recorder);
    ASSERT_EQ(recorder.handed.size(), 1u);
    EXPECT_TRUE(recorder.handed[0].empty());

    // With true the list is held back, with false it is handed over: two lists now, the empty one
    // from setDelegate and one with both services.
    browser.serviceFound(webHookBrowserService("Mac A|Final"), true);
    browser.serviceFound(webHookBrowserService("Mac B|Cup"), false);
    ASSERT_EQ(recorder.handed.size(), 2u);
    ASSERT_EQ(recorder.handed[1].size(), 2u);
    const auto first = recorder.handed[1][0];
    EXPECT_EQ(first->hostName(), QStringLiteral("Mac A"));
    EXPECT_EQ(first->projectName(), QStringLiteral("Final"));

    browser.serviceRemoved(QStringLiteral("Mac A|Final"), false);
    ASSERT_EQ(recorder.handed.back().size(), 1u);
    browser.serviceFound(webHookBrowserService("Mac A|Final"), false);
    ASSERT_EQ(recorder.handed.back().size(), 2u);
    // Equal shared pointers mean the same connection object; it returns behind Mac B, at index 1.
    EXPECT_EQ(recorder.handed.back()[1], first);
    EXPECT_EQ(browser.foundConnections().size(), 2u);

    // The same name at another port is another service: its connection goes there.
    browser.serviceRemoved(QStringLiteral("Mac B|Cup"), false);
    browser.serviceFound(webHookBrowserService("Mac B|Cup", 40000), false);
    EXPECT_EQ(browser.foundConnections().size(), 3u);
    EXPECT_EQ(browser.onlineConnections().back()->service()->port, 40000);

    // A late delegate hears of every service found, also the gone ones; stopping empties only the visible list.
    browser.serviceRemoved(QStringLiteral("Mac A|Final"), false);
    WebHookBrowserRecorder late;
    browser.setDelegate(&late);
    ASSERT_EQ(late.handed.size(), 1u);
    EXPECT_EQ(late.handed[0].size(), 3u);
    browser.stop();
    EXPECT_TRUE(browser.onlineConnections().empty());
    EXPECT_EQ(browser.foundConnections().size(), 3u);
    // late is declared after browser and so destroyed first; the pointer is cleared while both
    // still live.
    browser.setDelegate(nullptr);
    EXPECT_EQ(late.handed.size(), 1u);
}
