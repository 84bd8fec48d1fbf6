// A round's answers written together, through the kernel's io_uring and through the plain calls it falls back to,
// on real loopback connections.
#include "webserver/SocketBatch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

// A connected loopback pair: our end, non-blocking as the server's sockets are, and the peer's.
struct Pair {
    int ours = -1;
    int peer = -1;
    Pair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ours = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
    }
    ~Pair()
    {
        ::close(ours);
        ::close(peer);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // What the peer has once `patience` passes without more, and whether our end of the stream came after it.
    std::pair<std::string, bool> received(int patience = 10000) const
    {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            pollfd entry { peer, POLLIN, 0 };
            if (::poll(&entry, 1, patience) <= 0)
                return { bytes, false };
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0)
                return { bytes, true };
            if (got < 0)
                return { bytes, false };
            bytes.append(buffer, std::size_t(got));
        }
    }
};

class SocketBatchModes : public testing::TestWithParam<SocketBatch::Mode> {};

// Each socket gets its own answer whole and then its end, unless it is kept alive; a socket that cannot take all
// of an answer now keeps its stream open for the rest; a descriptor that is no socket fails alone.
TEST_P(SocketBatchModes, eachSocketGetsItsAnswerAndItsEnd)
{
    SocketBatch batch(GetParam());
    if (GetParam() == SocketBatch::Mode::plain)
        EXPECT_FALSE(batch.usesRing());
    else if (!batch.usesRing())
        std::fprintf(stderr, "No io_uring here: the ring mode runs the plain calls\n");

    std::vector<std::unique_ptr<Pair>> pairs;
    for (int index = 0; index < 5; ++index)
        pairs.push_back(std::make_unique<Pair>());
    // The fourth socket's buffers are made small, and its answer far larger than they hold.
    const int small = 4096;
    ::setsockopt(pairs[3]->ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(pairs[3]->peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::vector<std::string> answers;
    for (int index = 0; index < 5; ++index)
        answers.push_back("HTTP/1.1 200 OK answer " + std::to_string(index) + std::string(2600, char('a' + index)));
    answers[3] = std::string(8 * 1024 * 1024, 'x');
    int notASocketPair[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(notASocketPair, O_CLOEXEC | O_NONBLOCK), 0);
    const int notASocket = notASocketPair[1];

    std::vector<SocketBatch::Entry> entries;
    for (int index = 0; index < 5; ++index)
        entries.push_back({ pairs[std::size_t(index)]->ours, answers[std::size_t(index)].data(), answers[std::size_t(index)].size() });
    entries[1].ends = false;
    entries.insert(entries.begin() + 2, SocketBatch::Entry { notASocket, "x", 1 });
    batch.sendAndShutDown(entries);
    ::close(notASocketPair[0]);
    ::close(notASocketPair[1]);

    EXPECT_EQ(entries[2].sent, -ENOTSOCK);
    entries.erase(entries.begin() + 2);
    for (std::size_t index : { 0, 1, 2, 4 }) {
        SCOPED_TRACE(index);
        EXPECT_EQ(entries[index].sent, std::ptrdiff_t(answers[index].size()));
        const auto [bytes, ended] = pairs[index]->received(index == 1 ? 300 : 10000);
        EXPECT_EQ(bytes, answers[index]);
        EXPECT_EQ(ended, index != 1);
    }
    EXPECT_GT(entries[3].sent, 0);
    EXPECT_LT(entries[3].sent, std::ptrdiff_t(answers[3].size()));
    // Nothing more comes: the rest is the caller's to write.
    const auto [bytes, ended] = pairs[3]->received(300);
    EXPECT_EQ(bytes.size(), std::size_t(entries[3].sent));
    EXPECT_FALSE(ended);
}

// A single answer takes the plain calls in either mode, with the same outcome.
TEST_P(SocketBatchModes, aSingleAnswerIsSentAndEnded)
{
    SocketBatch batch(GetParam());
    Pair pair;
    const std::string answer = "HTTP/1.1 404 Not Found\r\n\r\n";
    std::vector<SocketBatch::Entry> entries { { pair.ours, answer.data(), answer.size() } };
    batch.sendAndShutDown(entries);
    EXPECT_EQ(entries.front().sent, std::ptrdiff_t(answer.size()));
    EXPECT_EQ(pair.received(), std::make_pair(answer, true));
}

INSTANTIATE_TEST_SUITE_P(, SocketBatchModes, testing::Values(SocketBatch::Mode::ring, SocketBatch::Mode::plain),
    [](const testing::TestParamInfo<SocketBatch::Mode>& info) {
        return info.param == SocketBatch::Mode::ring ? std::string("ring") : std::string("plain");
    });

} // namespace
