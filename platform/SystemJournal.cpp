#include "platform/SystemJournal.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* journaldSocket = "/run/systemd/journal/socket";

// journald's priorities are syslog's.
int priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 6;
}

// A field as the native protocol has it: "KEY=value\n", or, for a value with a line feed, the key, a line feed, the
// value's length as 64 bits little-endian, the value and a line feed.
void appendField(QByteArray& datagram, const char* key, const QByteArray& value)
{
    datagram.append(key);
    if (!value.contains('\n')) {
        datagram.append('=').append(value).append('\n');
        return;
    }
    datagram.append('\n');
    quint64 length = quint64(value.size());
    for (int byte = 0; byte < 8; ++byte, length >>= 8)
        datagram.append(char(length & 0xff));
    datagram.append(value).append('\n');
}

// At most the limit, never through a character's UTF-8 sequence.
QByteArray cutMessage(const QString& message)
{
    QByteArray bytes = message.toUtf8();
    if (bytes.size() <= SystemJournal::maximumMessageBytes)
        return bytes;
    qsizetype end = SystemJournal::maximumMessageBytes;
    while (end > 0 && (uchar(bytes.at(end)) & 0xc0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// How long an entry waits while the journal's queue is full (a burst of lines, a busy journal).
constexpr int fullQueueWaitMs = 50;

// Made once; sendto names the socket each time, so that a journal started again is found.
int journalDescriptor()
{
    static const int descriptor = [] {
        const int made = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const timeval wait { 0, fullQueueWaitMs * 1000 };
        if (made >= 0)
            ::setsockopt(made, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        return made;
    }();
    return descriptor;
}

// Set when an entry waited in vain: the journal is stuck, and the entries after it are dropped at once until it
// takes one again, so that no thread waits for it line after line.
std::atomic<bool> journalStuck = false;

// Set once by routeCategories, before any other thread logs, and only read afterwards.
struct Routing {
    QString socket;
    QString identifier;
    QList<QByteArray> categories;
    QtMessageHandler previous = nullptr;
};

// Never destroyed: a line logged by another static's destructor at exit still finds it.
Routing& routing()
{
    static Routing* const instance = new Routing;
    return *instance;
}

void routeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const Routing& route = routing();
    const QByteArray category(context.category ? context.category : "");
    if (route.categories.contains(category)) {
        SystemJournal::send(route.socket, route.identifier, category, type, message);
        return;
    }
    if (route.previous)
        route.previous(type, context, message);
}

} // namespace

QString SystemJournal::socketPath()
{
    const QString chosen = qEnvironmentVariable("QUORLANE_JOURNAL_SOCKET");
    return chosen.isEmpty() ? QString::fromLatin1(journaldSocket) : chosen;
}

bool SystemJournal::send(const QString& socket, const QString& identifier, const QByteArray& category,
    QtMsgType type, const QString& message)
{
    const int descriptor = journalDescriptor();
    const QByteArray path = QFile::encodeName(socket);
    sockaddr_un address {};
    if (descriptor < 0 || path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    QByteArray datagram;
    appendField(datagram, "MESSAGE", cutMessage(message));
    appendField(datagram, "PRIORITY", QByteArray::number(priorityOf(type)));
    appendField(datagram, "SYSLOG_IDENTIFIER", identifier.toUtf8());
    appendField(datagram, "QT_CATEGORY", category);
    const int flags = MSG_NOSIGNAL | (journalStuck.load(std::memory_order_relaxed) ? MSG_DONTWAIT : 0);
    ssize_t sent = -1;
    do {
        sent = ::sendto(descriptor, datagram.constData(), size_t(datagram.size()), flags,
            reinterpret_cast<const sockaddr*>(&address),
            socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        journalStuck.store(true, std::memory_order_relaxed);
    else if (sent >= 0)
        journalStuck.store(false, std::memory_order_relaxed);
    return sent == datagram.size();
}

void SystemJournal::routeCategories(const QString& identifier, const QList<QByteArray>& categories)
{
    Routing& route = routing();
    route.socket = socketPath();
    route.identifier = identifier;
    route.categories = categories;
    const QtMessageHandler previous = qInstallMessageHandler(routeMessage);
    // Routed a second time, it keeps the handler it found the first time.
    if (previous != routeMessage)
        route.previous = previous;
}
