#pragma once

#include "webserver/RemoteServers.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One HTTP request of a companion app as the request reader delivers it: method, target, version and the header
// fields in their order, and for an admitted POST its body.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    // 10 for HTTP/1.0, 11 for HTTP/1.1.
    int version = 11;
    std::vector<std::pair<QByteArray, QByteArray>> fields;

    // The first value of a field, its name compared without regard to case.
    std::optional<QByteArray> field(const QByteArray& name) const;
    // HTTP/1.1 unless "Connection" says "close"; HTTP/1.0 only when it says "keep-alive".
    bool keepAlive() const;
};

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

class IncomingMessage {
public:
    // None when the head has no "X-Qorl-Sharedsecret" field.
    static std::optional<IncomingMessage> initWithHead(RequestHead head);

    const RequestHead& header() const { return m_header; }
    const QString& secret() const { return m_secret; }
    // Set to empty on the admission of a POST; receives its body.
    std::optional<QByteArray>& buffer() { return m_buffer; }
    const std::optional<QByteArray>& buffer() const { return m_buffer; }
    // The registered server whose client holds the secret.
    const std::shared_ptr<const RemoteServerEntry>& remoteServer() const { return m_remoteServer; }
    void setRemoteServer(std::shared_ptr<const RemoteServerEntry> server) { m_remoteServer = std::move(server); }

    // The target before its query: the first non-empty piece when cut at "?".
    QString path() const;
    // The target's query items in order; none without a query or when it cannot be read.
    std::optional<std::vector<QueryItem>> queryItems() const;
    // The first value of the query item `name`.
    std::optional<QString> queryValue(const QString& name) const;
    // "bytes=<start>-<end>" of the "Range" field, both decimal; none for any other form.
    std::optional<std::pair<std::int64_t, std::int64_t>> range() const;

private:
    RequestHead m_header;
    QString m_secret;
    std::optional<QByteArray> m_buffer;
    std::shared_ptr<const RemoteServerEntry> m_remoteServer;
};

// Decimal digits with an optional leading "+" (or "-" when `allowMinus`), within 64 bits; none for anything else.
std::optional<std::int64_t> parseDecimal(const QString& text, bool allowMinus = true);
