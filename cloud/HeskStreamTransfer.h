#pragma once

#include "cloud/HeskTransport.h"

#include <QIODevice>

#include <functional>
#include <memory>
#include <optional>

// A streamed POST of the team service through libcurl on a thread of its own: the body is read from its device in
// the transfer's own large blocks, with no hop between threads per block. It checks TLS as every call does (the
// system's and Qt's default authorities, and the test route's), keeps the request's headers, its time-out (no byte
// moving for that long) and its reply limit, and answers once on the main thread.
class HeskStreamTransfer {
public:
    // Returns the task that stops it; `progress` and `done` run on the main thread.
    static std::shared_ptr<HeskUploadTask> start(const HeskRequest& request, const std::optional<HeskTestRoute>& route,
        std::unique_ptr<QIODevice> body, qint64 size, std::function<void(qint64 sent)> progress,
        std::function<void(const HeskReply&)> done);
};
