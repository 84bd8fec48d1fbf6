/*
 * Feeds arriving bytes to a Beast parser in two stages, the head first and the body only after the
 * head check has agreed. Bytes the parser cannot use yet wait in `m_pending` and are offered again
 * with the next ones. The first success or failure is kept in `m_result`, and later calls return
 * it unchanged.
 */
#include "webserver/RequestReader.h"

#include <boost/beast/http.hpp>

namespace http = boost::beast::http;

struct RequestReader::Parser {
    http::request_parser<http::string_body> parser;
};

namespace {

int statusOfParseError(const boost::system::error_code& error)
{
    if (error == http::error::header_limit)
        return 431;
    if (error == http::error::body_limit)
        return 413;
    // Whatever else the parser rejects, a body cut short included.
    return 400;
}

} // namespace

RequestReader::RequestReader(HeadCheck check)
    : m_parser(std::make_unique<Parser>())
    , m_check(std::move(check))
{
    m_parser->parser.header_limit(std::uint32_t(maximumHeaderBytes));
    m_parser->parser.body_limit(std::uint64_t(maximumBodyBytes));
    // The parser stops after the head, so that a refused request's body is never read.
    m_parser->parser.eager(false);
}

RequestReader::~RequestReader() = default;
RequestReader::RequestReader(RequestReader&&) noexcept = default;
RequestReader& RequestReader::operator=(RequestReader&&) noexcept = default;

// Copies the texts, since Beast's views point into the parser's own message. The version is a
// single number, 11 for HTTP/1.1.
RequestHead RequestReader::headOfMessage() const
{
    const auto& message = m_parser->parser.get();
    RequestHead head;
    head.method = QByteArray(message.method_string().data(), qsizetype(message.method_string().size()));
    head.target = QByteArray(message.target().data(), qsizetype(message.target().size()));
    head.version = int(message.version());
    for (const auto& field : message) {
        head.fields.emplace_back(QByteArray(field.name_string().data(), qsizetype(field.name_string().size())),
            QByteArray(field.value().data(), qsizetype(field.value().size())));
    }
    return head;
}

RequestReader::Result RequestReader::finishedOrFailed(int failure)
{
    if (failure) {
        m_result.failureStatus = failure;
        return m_result;
    }
    const auto& message = m_parser->parser.get();
    Request request;
    request.head = headOfMessage();
    request.body = QByteArray(message.body().data(), qsizetype(message.body().size()));
    m_result.request = std::move(request);
    return m_result;
}

RequestReader::Result RequestReader::append(const char* data, qsizetype size)
{
    if (!m_result.needsMore())
        return m_result;
    m_pending.append(data, size);
    // The parser leaves what it cannot use yet (a head not complete) for the next call.
    while (!m_pending.isEmpty()) {
        boost::system::error_code error;
        const std::size_t used
            = m_parser->parser.put(boost::asio::buffer(m_pending.constData(), std::size_t(m_pending.size())), error);
        m_pending.remove(0, qsizetype(used));
        // `need_more` only says that the head is still incomplete; the bytes stay pending.
        if (error && error != http::error::need_more)
            return finishedOrFailed(statusOfParseError(error));
        // The parser goes on reporting a finished head, so the flag keeps the check to one run.
        if (m_parser->parser.is_header_done() && !m_headChecked) {
            m_headChecked = true;
            if (const int status = m_check ? m_check(headOfMessage()) : 0)
                return finishedOrFailed(status);
            // The head is accepted: the next round reads the body from what is still pending. A
            // request without a body is already done here.
            m_parser->parser.eager(true);
        }
        if (m_parser->parser.is_done())
            return finishedOrFailed(0);
        // No progress, so another round with the same bytes would loop forever.
        if (used == 0)
            break;
    }
    // An unfinished head may hold 16 * 1024 = 16384 bytes; one more gives 431.
    if (m_pending.size() > maximumHeaderBytes && !m_parser->parser.is_header_done())
        return finishedOrFailed(431);
    return m_result;
}

bool RequestReader::receivedAny() const
{
    // An incomplete head may still be in `m_pending` only, so both places count.
    return !m_pending.isEmpty() || m_parser->parser.got_some();
}

RequestReader::Result RequestReader::end()
{
    if (!m_result.needsMore())
        return m_result;
    // A head cut short: the parser has not taken it in yet.
    if (!m_parser->parser.got_some())
        return finishedOrFailed(400);
    boost::system::error_code error;
    // With a Content-Length of 100 and 60 bytes received, this reports an error, answered with
    // 400.
    m_parser->parser.put_eof(error);
    if (error)
        return finishedOrFailed(statusOfParseError(error));
    return m_parser->parser.is_done() ? finishedOrFailed(0) : finishedOrFailed(400);
}
