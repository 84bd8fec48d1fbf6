/*
 * Interprets the head of a request: fields, connection persistence, the shared secret, the path,
 * the query and a byte range. `initWithHead` is the gate, since a head without the secret field
 * yields no message. The other readers work from the stored head on each call and keep no parsed
 * result, so `queryValue` parses the whole query again every time.
 */
#include "webserver/IncomingMessage.h"

#include <QUrl>
#include <QUrlQuery>

std::optional<QByteArray> RequestHead::field(const QByteArray& name) const
{
    for (const auto& entry : fields) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return std::nullopt;
}

bool RequestHead::keepAlive() const
{
    // The field may list several tokens, as in "keep-alive, Upgrade", so each is trimmed and
    // compared by itself.
    const auto connection = field(QByteArrayLiteral("Connection"));
    const auto names = [&](const char* token) {
        if (!connection)
            return false;
        for (const QByteArray& piece : connection->split(','))
            if (piece.trimmed().compare(token, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    return version >= 11 ? !names("close") : names("keep-alive");
}

std::optional<IncomingMessage> IncomingMessage::initWithHead(RequestHead head)
{
    const auto secret = head.field(QByteArrayLiteral("X-Qorl-Sharedsecret"));
    if (!secret)
        return std::nullopt;
    IncomingMessage message;
    message.m_secret = QString::fromUtf8(*secret);
    // `secret` holds its own copy of the field, so the head can be moved away here.
    message.m_header = std::move(head);
    return message;
}

QString IncomingMessage::path() const
{
    const QString target = QString::fromUtf8(m_header.target);
    // The loop returns in its first pass: "/a?b=1" gives "/a". The path is not percent-decoded.
    for (const QString& piece : target.split(QLatin1Char('?'), Qt::SkipEmptyParts))
        return piece;
    return {};
}

std::optional<std::vector<QueryItem>> IncomingMessage::queryItems() const
{
    const QUrl url(QString::fromUtf8(m_header.target), QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    std::vector<QueryItem> items;
    // Split by hand: QUrlQuery folds "a" and "a=" together, and a missing value differs from an empty one here.
    for (const QString& pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const auto equals = pair.indexOf(QLatin1Char('='));
        const auto decode = [](const QString& text) {
            // "+" turns into a space before percent-decoding, so that "%2B" still ends as a plus.
            return QUrl::fromPercentEncoding(QString(text).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        if (equals < 0)
            items.push_back({ decode(pair), std::nullopt });
        else
            items.push_back({ decode(pair.left(equals)), decode(pair.mid(equals + 1)) });
    }
    return items;
}

std::optional<QString> IncomingMessage::queryValue(const QString& name) const
{
    const auto items = queryItems();
    if (!items)
        return std::nullopt;
    for (const QueryItem& item : *items) {
        // The first item of that name decides even when it has no value, so none can mean either
        // an absent item or one without "=".
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> parseDecimal(const QString& text, bool allowMinus)
{
    qsizetype index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == QLatin1Char('+') || (allowMinus && text[index] == QLatin1Char('-')))) {
        negative = text[index] == QLatin1Char('-');
        ++index;
    }
    if (index == text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    // The negative side reaches one further: 9223372036854775808 is accepted only after a minus.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    for (; index < text.size(); ++index) {
        const char16_t digit = text[index].unicode();
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        const std::uint64_t next = value * 10 + (digit - u'0');
        // `next` may have wrapped around when `value` exceeds a tenth of the limit, so that test
        // comes first.
        if (value > limit / 10 || next > limit)
            return std::nullopt;
        value = next;
    }
    if (negative)
        return value == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -std::int64_t(value);
    return std::int64_t(value);
}

std::optional<std::pair<std::int64_t, std::int64_t>> IncomingMessage::range() const
{
    const auto value = m_header.field(QByteArrayLiteral("Range"));
    if (!value || !value->startsWith("bytes="))
        return std::nullopt;
    const QStringList pieces = QString::fromUtf8(value->mid(6)).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Open forms such as "bytes=500-" and "bytes=-500" leave one piece and yield none;
    // "bytes=0-499" gives 0 and 499.
    if (pieces.size() != 2)
        return std::nullopt;
    const auto start = parseDecimal(pieces[0], false);
    const auto end = parseDecimal(pieces[1], false);
    if (!start || !end)
        return std::nullopt;
    return std::pair { *start, *end };
}
