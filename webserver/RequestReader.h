#pragma once

#include "webserver/IncomingMessage.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

// Reads one HTTP/1.1 request from the bytes of a connection as they arrive, within bounds: at most
// `maximumHeaderBytes` of head (431 beyond) and `maximumBodyBytes` of body (413 beyond); anything that is no
// request is 400.
class RequestReader {
public:
    static constexpr qsizetype maximumHeaderBytes = 16 * 1024;
    static constexpr qsizetype maximumBodyBytes = 8 * 1024 * 1024;

    struct Request {
        RequestHead head;
        QByteArray body;
    };
    struct Result {
        // Set once the request is complete.
        std::optional<Request> request;
        // Set when the bytes are no request, or too large: the status to answer with.
        int failureStatus = 0;
        bool needsMore() const { return !request && failureStatus == 0; }
    };

    // Looks at a complete head before its body is read: a status ends the request there (0 reads on).
    using HeadCheck = std::function<int(const RequestHead& head)>;

    explicit RequestReader(HeadCheck check = {});
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;
    // A kept-alive connection takes a new reader for its next request.
    RequestReader(RequestReader&&) noexcept;
    RequestReader& operator=(RequestReader&&) noexcept;

    // Bytes after a complete request or a failure are ignored.
    Result append(const char* data, qsizetype size);
    // The peer closed its side.
    Result end();
    bool receivedAny() const;

private:
    struct Parser;
    Result finishedOrFailed(int failure);
    RequestHead headOfMessage() const;
    std::unique_ptr<Parser> m_parser;
    HeadCheck m_check;
    bool m_headChecked = false;
    QByteArray m_pending;
    Result m_result;
};
