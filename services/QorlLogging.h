#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One line of the diagnostic log as kept in the local database.
struct QorlLogging {
    qint64 id = 0; // row of the store; 0 until inserted
    QDateTime date;
    QString type; // the channel: "internal" or "system"
    QString message;

    bool operator==(const QorlLogging&) const = default;

    // The store keeps at most this many lines, the newest, each cut to maximumMessageLength characters: a peer or a
    // file that makes the program log must not fill the disk before the next start's clean-up.
    static constexpr qint64 maximumEntries = 20'000;
    static constexpr qsizetype maximumMessageLength = 2'000;
    // Lines between two trims of the oldest.
    static constexpr qint64 trimInterval = 500;

    // Inserts into the shared database and requests a save. Main thread only.
    static std::optional<QorlLogging> insert(const QDateTime& date, const QString& type, const QString& message);
    // The same later, on the shared database's own thread (once it is open, when its opening is deferred). Any
    // thread but the database's own construction (it asks for the shared database).
    static void insertInBackground(const QDateTime& date, const QString& type, const QString& message);
    // Entries of one channel, newest first; entries of equal date keep their insertion order.
    // Empty when the fetch fails. Any thread.
    static std::vector<QorlLogging> fetch(const QString& type);
    // Deletes every entry dated earlier than `date`; failures leave the entries. Any thread.
    static void purge(const QDateTime& before);
};
