/*
 * Keeps the registered servers as an immutable list behind a shared pointer. Each change copies
 * the current list under the lock, alters the copy and swaps the pointer. A reader takes the
 * pointer under the same lock and then walks its list without one, unaffected by later changes.
 * `matching` works on such a list, so a whole search sees one consistent state.
 */
#include "webserver/RemoteServers.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>

#include <algorithm>

namespace {

std::shared_ptr<const RemoteServerEntry> copyOfServer(const WebServerRemoteServer& server)
{
    auto entry = std::make_shared<RemoteServerEntry>();
    entry->server = &server;
    entry->project = server.projectUuid();
    entry->angles = server.angleUuids();
    entry->secrets = server.acceptedSecrets();
    return entry;
}

// Digests of equal length, so that the comparison's time tells nothing about the secret.
QByteArray secretDigest(const QString& secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

void RemoteServers::add(const std::shared_ptr<WebServerRemoteServer>& server)
{
    if (!server)
        return;
    // Copied before the lock is taken, so the server's own methods never run under `m_lock`.
    const auto entry = copyOfServer(*server);
    std::lock_guard lock(m_lock);
    auto list = std::make_shared<List>(*m_list);
    const auto found = std::find_if(list->begin(), list->end(), [&](const auto& item) { return item->server == server.get(); });
    // Replacing in place keeps the server's position, which decides who comes first in `matching`.
    if (found != list->end())
        *found = entry;
    else
        list->push_back(entry);
    m_list = std::move(list);
}

void RemoteServers::refresh(const WebServerRemoteServer& server)
{
    const auto entry = copyOfServer(server);
    std::lock_guard lock(m_lock);
    auto list = std::make_shared<List>(*m_list);
    const auto found = std::find_if(list->begin(), list->end(), [&](const auto& item) { return item->server == &server; });
    // A server that is not registered stays so: a late refresh after `remove` does not bring it
    // back.
    if (found == list->end())
        return;
    *found = entry;
    m_list = std::move(list);
}

std::shared_ptr<const RemoteServerEntry> RemoteServers::remove(const WebServerRemoteServer& server)
{
    std::lock_guard lock(m_lock);
    auto list = std::make_shared<List>(*m_list);
    const auto found = std::find_if(list->begin(), list->end(), [&](const auto& item) { return item->server == &server; });
    if (found == list->end())
        return nullptr;
    // Takes a share of the entry before `erase` destroys the list's pointer to it.
    auto entry = *found;
    list->erase(found);
    m_list = std::move(list);
    return entry;
}

void RemoteServers::clear()
{
    std::lock_guard lock(m_lock);
    // A new list rather than an emptied one, as readers may still hold the old.
    m_list = std::make_shared<List>();
}

std::shared_ptr<const RemoteServers::List> RemoteServers::list() const
{
    std::lock_guard lock(m_lock);
    return m_list;
}

bool RemoteServers::isEmpty() const
{
    std::lock_guard lock(m_lock);
    return m_list->empty();
}

std::shared_ptr<const RemoteServerEntry> RemoteServers::matching(const List& servers, const QString& secret)
{
    if (secret.isEmpty())
        return nullptr;
    const QByteArray wanted = secretDigest(secret);
    for (const auto& server : servers) {
        for (const QString& held : server->secrets) {
            if (held.isEmpty())
                continue;
            const QByteArray digest = secretDigest(held);
            // Both digests are 32 bytes long, so the size of `wanted` fits either one.
            if (CRYPTO_memcmp(digest.constData(), wanted.constData(), std::size_t(wanted.size())) == 0)
                return server;
        }
    }
    return nullptr;
}
