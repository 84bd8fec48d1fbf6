#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The system journal, through journald's native protocol: each entry one datagram of fields (MESSAGE, PRIORITY,
// SYSLOG_IDENTIFIER, QT_CATEGORY) to its socket. Without a journal the entry is dropped; with its queue full it waits
// a moment, then is dropped, and so are the next ones at once until the journal takes one again: a stuck journal
// never holds a thread for long. Any thread.
class SystemJournal {
public:
    // A longer message is cut, at a character's boundary, so that every entry fits one datagram.
    static constexpr qsizetype maximumMessageBytes = 16 * 1024;

    // QUORLANE_JOURNAL_SOCKET where it is set (a test's own journal), else journald's socket.
    static QString socketPath();

    // One entry of `category` at the level of `type`; false when the journal did not take it.
    static bool send(const QString& socket, const QString& identifier, const QByteArray& category, QtMsgType type,
        const QString& message);

    // Qt's messages of `categories` go to the journal from now on, under `identifier`; every other message goes
    // where it went before (the terminal). Called once, at start, before any other thread logs.
    static void routeCategories(const QString& identifier, const QList<QByteArray>& categories);
};
