/*
 * Runs an Avahi search on a poll thread of its own and turns the callbacks into changes of two
 * connection lists on the main thread. search() builds an Avahi object whose browser starts a
 * resolver per reported instance; browsed() and resolved() fold the instances into names and post
 * what changed. Each event carries the number of its search and reaches the browser through a weak
 * Relay, so the poll thread never touches the lists. handOver() calls the delegate once nothing
 * more is pending.
 */
#include "webserver/WebHookBrowser.h"

#include "webserver/WebHook.h"
#include "platform/Dispatch.h"
#include "remote/RemoteConnection.h"
#include "services/Logging.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <net/if.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr const char* webHookBrowserLogCategory = "WebHookBrowser";

enum class WebHookBrowserEvent { found, removed, batchEnd };

} // namespace

// The main thread's end of the daemon's reports: gone with the browser, so that a late report finds nobody.
struct WebHookBrowser::Relay {
    WebHookBrowser* browser = nullptr;
    // Raised by stop() and again by search(), so the first search gets 2 and stopping it makes 3;
    // an event with another number is dropped.
    int generation = 0;
    // Set by a found or removed service, cleared on hand-over or stop, so a batch end without
    // changes doesn't call the delegate.
    bool changed = false;
};

// Lives on the daemon's poll thread from the start of a search on; its callbacks run there, under the poll's lock.
struct WebHookBrowser::Avahi {
    std::weak_ptr<Relay> relay;
    // A copy fixed before the poll starts, because the relay's own number belongs to the main
    // thread and must not be read from this one.
    int generation = 0;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    // The interfaces and protocols each service name is seen on, and the names handed on as found.
    std::map<QByteArray, std::set<std::pair<AvahiIfIndex, AvahiProtocol>>> instances;
    std::set<QByteArray> announced;
    int pendingResolves = 0;
    // Stays true for the rest of the search; from then on only pending resolves keep a batch open.
    bool allForNow = false;

    // The poll stops first, so no callback can run while the client is being freed, and is freed
    // last because the client still uses it. Each pointer is tested since search() also drops
    // half-built objects.
    ~Avahi()
    {
        if (poll)
            avahi_threaded_poll_stop(poll);
        if (client)
            avahi_client_free(client); // frees the browser and the resolvers too
        if (poll)
            avahi_threaded_poll_free(poll);
    }

    // If the daemon says "all for now" while two resolvers are open, this stays true until the
    // second answer takes pendingResolves from 1 to 0.
    bool moreComing() const { return pendingResolves > 0 || !allForNow; }

    void post(WebHookBrowserEvent event, RemoteService service, bool more) const
    {
        runOnMain([weak = relay, generation = generation, event, service = std::move(service), more] {
            const auto target = weak.lock();
            if (!target || !target->browser || target->generation != generation)
                return;
            if (event == WebHookBrowserEvent::found)
                target->browser->serviceFound(service, more);
            else if (event == WebHookBrowserEvent::removed)
                target->browser->serviceRemoved(service.name, more);
            else if (target->changed)
                target->browser->handOver();
        });
    }

    void startBrowsing()
    {
        // A client can return to the running state, for instance after a host name change; a
        // second browser would report everything twice.
        if (browser)
            return;
        browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, WebHook::serviceTypeName,
            nullptr, AvahiLookupFlags(0), &Avahi::browsed, this);
        if (!browser)
            logInternal(webHookBrowserLogCategory,
                QStringLiteral("Can't browse: ") + QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
    }

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        self->client = client; // the callback may run before avahi_client_new returns
        if (state == AVAHI_CLIENT_S_RUNNING)
            self->startBrowsing();
        else if (state == AVAHI_CLIENT_FAILURE)
            logInternal(webHookBrowserLogCategory,
                QStringLiteral("Service discovery failed: ") + QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
    }

    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // Counted only when the resolver was made: a failed one never calls back, and the
            // batch would stay open for good.
            if (avahi_service_resolver_new(self->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                    AvahiLookupFlags(0), &Avahi::resolved, self))
                ++self->pendingResolves;
            break;
        case AVAHI_BROWSER_REMOVE: {
            const QByteArray key(name);
            auto& seen = self->instances[key];
            seen.erase({ interface, protocol });
            // A service seen on two interfaces survives the first removal and is reported gone on
            // the second. Erasing the announced name yields 0 for one that never resolved, so
            // nothing is removed that was never found.
            if (seen.empty() && self->announced.erase(key))
                self->post(WebHookBrowserEvent::removed, { QString::fromUtf8(key), {}, 0 }, self->moreComing());
            break;
        }
        case AVAHI_BROWSER_ALL_FOR_NOW:
            self->allForNow = true;
            // With resolves still open, the last of them ends the batch instead.
            if (!self->moreComing())
                self->post(WebHookBrowserEvent::batchEnd, {}, false);
            break;
        case AVAHI_BROWSER_FAILURE:
            logInternal(webHookBrowserLogCategory, QStringLiteral("Browsing failed: ")
                    + QString::fromUtf8(avahi_strerror(avahi_client_errno(self->client))));
            break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
        AvahiResolverEvent event, const char* name, const char*, const char*, const char*, const AvahiAddress* address,
        uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        // Counted down before moreComing() is asked below, so the last answer sees 0 and closes
        // the batch; a failed resolve counts as well.
        --self->pendingResolves;
        const QByteArray key(name);
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            QString host = QString::fromLatin1(text);
            // A link-local IPv6 address is reachable only through the interface it was seen on.
            char interfaceName[IF_NAMESIZE] = {};
            if (address->proto == AVAHI_PROTO_INET6 && host.startsWith(QLatin1String("fe80"), Qt::CaseInsensitive)
                && if_indextoname(unsigned(interface), interfaceName))
                host += QLatin1Char('%') + QString::fromLatin1(interfaceName);
            self->instances[key].insert({ interface, protocol });
            if (self->announced.insert(key).second)
                self->post(WebHookBrowserEvent::found, { QString::fromUtf8(key), host, port }, self->moreComing());
            else if (!self->moreComing())
                self->post(WebHookBrowserEvent::batchEnd, {}, false);
        } else if (!self->moreComing()) {
            self->post(WebHookBrowserEvent::batchEnd, {}, false);
        }
        // One answer is enough. A resolver left alive could call again and count down twice for
        // one start.
        avahi_service_resolver_free(resolver);
    }
};

WebHookBrowser::WebHookBrowser()
    : m_relay(std::make_shared<Relay>())
{
    m_relay->browser = this;
}

WebHookBrowser::~WebHookBrowser()
{
    // The poll thread ends first, so nothing posts any more when the relay is cleared.
    m_avahi.reset();
    m_relay->browser = nullptr;
}

bool WebHookBrowser::search()
{
    stop();
    auto avahi = std::make_unique<Avahi>();
    avahi->relay = m_relay;
    avahi->generation = ++m_relay->generation;
    avahi->poll = avahi_threaded_poll_new();
    if (!avahi->poll) {
        logInternal(webHookBrowserLogCategory, QStringLiteral("Service discovery is not available"));
        return false;
    }
    int error = 0;
    // The poll isn't running yet, so the client can be made without taking its lock.
    avahi->client = avahi_client_new(
        avahi_threaded_poll_get(avahi->poll), AvahiClientFlags(0), &Avahi::clientChanged, avahi.get(), &error);
    if (!avahi->client) {
        logInternal(webHookBrowserLogCategory,
            QStringLiteral("Service discovery is not available: ") + QString::fromUtf8(avahi_strerror(error)));
        return false;
    }
    if (avahi_threaded_poll_start(avahi->poll) < 0) {
        logInternal(webHookBrowserLogCategory, QStringLiteral("Service discovery is not available"));
        return false;
    }
    m_avahi = std::move(avahi);
    return true;
}

void WebHookBrowser::stop()
{
    m_avahi.reset();
    // Reports still on their way belong to the search that ended.
    ++m_relay->generation;
    m_relay->changed = false;
    // m_found is kept, so a service seen again in a later search gets its earlier connection back.
    m_online.clear();
}

void WebHookBrowser::setDelegate(WebHookBrowserDelegate* delegate)
{
    m_delegate = delegate;
    if (m_delegate)
        m_delegate->webHookBrowserConnections(m_found);
}

void WebHookBrowser::serviceFound(const RemoteService& service, bool moreComing)
{
    // The same name at another address or port is a new service: its old connection would knock at the old door.
    const auto known = std::find_if(m_found.begin(), m_found.end(),
        [&](const auto& connection) { return connection->service() && *connection->service() == service; });
    if (known != m_found.end()) {
        m_online.push_back(*known);
    } else {
        m_found.push_back(RemoteConnection::initWithService(service));
        m_online.push_back(m_found.back());
    }
    m_relay->changed = true;
    if (!moreComing)
        handOver();
}

void WebHookBrowser::serviceRemoved(const QString& name, bool moreComing)
{
    // Matched by name alone, because a posted removal carries an empty host and port 0.
    std::erase_if(m_online, [&](const auto& connection) { return connection->service() && connection->service()->name == name; });
    m_relay->changed = true;
    if (!moreComing)
        handOver();
}

void WebHookBrowser::handOver()
{
    // Cleared before the call, so a change made during it is marked for the next batch.
    m_relay->changed = false;
    if (m_delegate)
        m_delegate->webHookBrowserConnections(m_online);
}
