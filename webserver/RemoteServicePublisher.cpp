/*
 * Registers a service with the Avahi daemon and keeps it registered as the daemon's state changes.
 * `publish` only builds the client and starts a poll thread; from there the callbacks do the work.
 * A running client leads to `addService`, whose commit leads to `groupChanged`, and a name
 * collision leads through `rename` back to `addService`. A true result from `publish` therefore
 * means that the attempt has begun, and the outcome appears in the log.
 */
#include "webserver/RemoteServicePublisher.h"

#include "services/Logging.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

namespace {

// Avahi writes types and domains without the final dot that service discovery's own notation carries.
QByteArray withoutFinalDot(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // "_Qorl._tcp." becomes "_Qorl._tcp"; a lone "." becomes empty, which `addService` passes on
    // as no domain.
    if (bytes.endsWith('.'))
        bytes.chop(1);
    return bytes;
}

} // namespace

// Lives on the daemon's poll thread from `start` on; its callbacks run there, under the poll's lock.
struct RemoteServicePublisher::Avahi {
    QString logCategory;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    QByteArray name;
    QByteArray type;
    QByteArray domain;
    quint16 port = 0;

    // The order matters: stopping the poll ends its thread, so no callback runs while the client
    // is freed, and the poll goes last because the client's watches belong to it. The null tests
    // cover an object that `publish` gave up halfway.
    ~Avahi()
    {
        if (poll)
            avahi_threaded_poll_stop(poll);
        if (client)
            avahi_client_free(client); // frees the group too
        if (poll)
            avahi_threaded_poll_free(poll);
    }

    void log(const QString& message) const { logInternal(logCategory, message); }

    void addService()
    {
        // Made once and used again after each reset.
        if (!group)
            group = avahi_entry_group_new(client, &Avahi::groupChanged, this);
        if (!group) {
            log(QStringLiteral("Can't publish the service: ") + QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            return;
        }
        // Unspecified interface and protocol mean all of them; a null domain and a null host leave
        // the daemon's defaults.
        const int result = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
            name.constData(), type.constData(), domain.isEmpty() ? nullptr : domain.constData(), nullptr, port, nullptr);
        // The daemon itself already has this name; a clash found on the network comes later,
        // through `groupChanged`.
        if (result == AVAHI_ERR_COLLISION) {
            rename();
            return;
        }
        // A failed add returns its own code, while a failed commit is read from the client.
        if (result < 0 || avahi_entry_group_commit(group) < 0)
            log(QStringLiteral("Can't publish the service: ") + QString::fromUtf8(avahi_strerror(result < 0 ? result : avahi_client_errno(client))));
    }

    // Takes the next free-looking name and tries again, as often as needed: "name", then "name
    // #2", then "name #3". The group is reset first, so that the service is added to an empty one.
    void rename()
    {
        char* alternative = avahi_alternative_service_name(name.constData());
        name = alternative;
        avahi_free(alternative);
        log(QStringLiteral("Service name taken, publishing as ") + QString::fromUtf8(name));
        avahi_entry_group_reset(group);
        addService();
    }

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        self->client = client; // the callback may run before avahi_client_new returns
        if (state == AVAHI_CLIENT_S_RUNNING)
            self->addService();
        else if (state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) {
            // The daemon's host name is unsettled, so the service is withdrawn; the next running
            // state adds it again.
            if (self->group)
                avahi_entry_group_reset(self->group);
        } else if (state == AVAHI_CLIENT_FAILURE)
            self->log(QStringLiteral("Service discovery failed: ") + QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* context)
    {
        auto* self = static_cast<Avahi*>(context);
        // This callback too may run before `avahi_entry_group_new` has returned to `addService`.
        self->group = group;
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
            self->log(QStringLiteral("Published as ") + QString::fromUtf8(self->name));
        else if (state == AVAHI_ENTRY_GROUP_COLLISION)
            self->rename();
        else if (state == AVAHI_ENTRY_GROUP_FAILURE)
            self->log(QStringLiteral("Publishing failed: ")
                + QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))));
    }
};

RemoteServicePublisher::RemoteServicePublisher(QString logCategory)
    : m_logCategory(std::move(logCategory))
{
}

// Defined here, where `Avahi` is a complete type that `unique_ptr` can delete.
RemoteServicePublisher::~RemoteServicePublisher() = default;

bool RemoteServicePublisher::publish(const QString& name, const QString& type, const QString& domain, quint16 port)
{
    // An earlier service is withdrawn first, so after a failure nothing is published.
    stop();
    auto avahi = std::make_unique<Avahi>();
    avahi->logCategory = m_logCategory;
    avahi->name = name.toUtf8();
    avahi->type = withoutFinalDot(type);
    avahi->domain = withoutFinalDot(domain);
    avahi->port = port;
    avahi->poll = avahi_threaded_poll_new();
    if (!avahi->poll) {
        logInternal(m_logCategory, QStringLiteral("Service discovery is not available"));
        return false;
    }
    int error = 0;
    // Made before the thread runs, so no callback races the construction.
    avahi->client = avahi_client_new(avahi_threaded_poll_get(avahi->poll), AvahiClientFlags(0), &Avahi::clientChanged,
        avahi.get(), &error);
    if (!avahi->client) {
        logInternal(m_logCategory, QStringLiteral("Service discovery is not available: ") + QString::fromUtf8(avahi_strerror(error)));
        return false;
    }
    if (avahi_threaded_poll_start(avahi->poll) < 0) {
        logInternal(m_logCategory, QStringLiteral("Service discovery is not available"));
        return false;
    }
    // Only the pointer moves; the object keeps the address that the callbacks hold as their
    // context.
    m_avahi = std::move(avahi);
    return true;
}

void RemoteServicePublisher::stop()
{
    // Waits for the poll thread to end, so it must not be called from one of the callbacks.
    m_avahi.reset();
}
