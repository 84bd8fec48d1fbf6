#pragma once

#include "remote/RemoteService.h"

#include <QString>

#include <memory>
#include <vector>

class RemoteConnection;

// Receives the web hooks visible now after each change the browser reports.
class WebHookBrowserDelegate {
public:
    virtual ~WebHookBrowserDelegate() = default;
    virtual void webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections) = 0;
};

// Finds the web hooks other machines publish on the local network through the Avahi daemon, and keeps one link
// connection (not yet opened) per service it ever found. The daemon's browser and resolver run on a poll thread
// of their own; what they find reaches the lists on the main thread. A service seen on several interfaces is one
// service, found when its first instance resolves and gone when its last one goes. Without a daemon nothing is
// found and the reason is logged. Main thread.
class WebHookBrowser {
public:
    static constexpr const char* serviceDomain = "local.";
    static constexpr const char* serviceType = "_QorlWebHook._tcp";

    WebHookBrowser();
    ~WebHookBrowser();
    WebHookBrowser(const WebHookBrowser&) = delete;
    WebHookBrowser& operator=(const WebHookBrowser&) = delete;

    // Starts (or restarts) the search; the visible list empties. False when the daemon cannot be reached.
    bool search();
    void stop();
    bool isSearching() const { return m_avahi != nullptr; }

    // A delegate being set is handed every connection found so far, also those not visible now.
    void setDelegate(WebHookBrowserDelegate* delegate);
    WebHookBrowserDelegate* delegate() const { return m_delegate; }

    const std::vector<std::shared_ptr<RemoteConnection>>& foundConnections() const { return m_found; }
    const std::vector<std::shared_ptr<RemoteConnection>>& onlineConnections() const { return m_online; }

    // What the daemon reports, on the main thread; the delegate hears of it once a batch is complete.
    void serviceFound(const RemoteService& service, bool moreComing);
    void serviceRemoved(const QString& name, bool moreComing);

private:
    struct Avahi;
    struct Relay;
    void handOver();

    std::vector<std::shared_ptr<RemoteConnection>> m_found;
    std::vector<std::shared_ptr<RemoteConnection>> m_online;
    WebHookBrowserDelegate* m_delegate = nullptr;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<Avahi> m_avahi;
};
