/*
 * Binds a non-blocking Unix datagram socket and decodes each datagram into one entry. Datagrams
 * wait in the socket's queue until entries() drains it; decoded entries accumulate in the object,
 * so a later call returns the earlier ones too. The destructor closes the socket and removes its
 * path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A system journal of the test's own: a datagram socket at `path` that reads each entry of journald's native
// protocol ("KEY=value" lines, or a key with a 64-bit length and a value holding line feeds) into its fields.
class JournalReceiver {
public:
    using Entry = QMap<QByteArray, QByteArray>;

    explicit JournalReceiver(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        m_descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Strictly less, to leave room for the terminating zero; the copy below is capped one byte
        // short for the same reason.
        EXPECT_LT(size_t(m_path.size()), sizeof(address.sun_path)) << m_path.constData();
        std::memcpy(address.sun_path, m_path.constData(), std::min(size_t(m_path.size()), sizeof(address.sun_path) - 1));
        EXPECT_EQ(::bind(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
            << std::strerror(errno);
    }
    ~JournalReceiver()
    {
        ::close(m_descriptor);
        ::unlink(m_path.constData());
    }
    JournalReceiver(const JournalReceiver&) = delete;
    JournalReceiver& operator=(const JournalReceiver&) = delete;

    // Every entry received so far, oldest first.
    const QList<Entry>& entries()
    {
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const ssize_t size = ::recv(m_descriptor, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT);
            // An empty queue also gives -1 here instead of blocking, which is the normal way out
            // of the loop.
            if (size < 0)
                break;
            m_entries.append(parse(buffer.left(size)));
        }
        return m_entries;
    }
    // The entries' messages, oldest first.
    QStringList messages()
    {
        QStringList texts;
        for (const Entry& entry : entries())
            texts.append(QString::fromUtf8(entry.value("MESSAGE")));
        return texts;
    }

    static Entry parse(const QByteArray& datagram)
    {
        Entry entry;
        qsizetype at = 0;
        while (at < datagram.size()) {
            const qsizetype end = datagram.indexOf('\n', at);
            if (end < 0)
                break;
            const QByteArray line = datagram.mid(at, end - at);
            const qsizetype equals = line.indexOf('=');
            if (equals >= 0) {
                // Only the first equals sign splits, so "A=b=c" gives A the value "b=c". A
                // repeated key keeps its last value.
                entry.insert(line.left(equals), line.mid(equals + 1));
                at = end + 1;
                continue;
            }
            // The eight length bytes take up end + 1 to end + 8, and must all be present before
            // they are read.
            if (end + 9 > datagram.size())
                break;
            quint64 length = 0;
            // The length is little-endian, so reading starts from the last, most significant byte.
            for (int byte = 7; byte >= 0; --byte)
                length = (length << 8) | uchar(datagram.at(end + 1 + byte));
            entry.insert(line, datagram.mid(end + 9, qsizetype(length)));
            // Skips the value and its closing line feed. For "MESSAGE", a line feed, length 3 and
            // "a\nb", end is 7, the value starts at 16 and the next field at 20.
            at = end + 9 + qsizetype(length) + 1;
        }
        return entry;
    }

private:
    QByteArray m_path;
    int m_descriptor = -1;
    QList<Entry> m_entries;
};
