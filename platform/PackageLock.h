#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QTimer;

// Who has a document package open for writing: a small file in the package naming the process, its host, its user
// and when it took the lock, renewed while it holds it. A lock is stale, and taken over, when its process is gone on
// this host (or the pid now belongs to a newer process), when it was copied with its package (it names another
// path), or, from another host, once it has not been renewed for staleAfterSeconds. Main thread only.
class PackageLock : public QObject {
    Q_OBJECT
public:
    static constexpr const char* fileName = ".quorlane-lock";
    static constexpr int renewIntervalSeconds = 60;
    static constexpr int staleAfterSeconds = 5 * renewIntervalSeconds;

    struct Holder {
        qint64 pid = 0;
        QString host;
        QString user;
        QString path; // the package the lock was written in
        QDateTime since;
        QDateTime renewed;
        // "anna on studio-2 (process 4711) since 30 Dec 2026 15:40", for the analyst.
        QString description() const;
    };
    // The lock could not be written (a read-only medium, no permission): `reason` in words.
    struct NotWritable {
        QString reason;
    };
    using Acquired = std::variant<std::unique_ptr<PackageLock>, Holder, NotWritable>;

    // Takes the lock of `package` (a folder), taking over a stale one.
    static Acquired acquire(const QString& package);
    // The lock in `package` as written, when it reads as one.
    static std::optional<Holder> read(const QString& package);
    // The lock file's text (outside input: any package may hold any bytes there).
    static Holder parse(const QByteArray& text);
    // Whether `holder` no longer holds its lock, as seen from this process at `now`.
    static bool isStale(const Holder& holder, const QString& package, const QDateTime& now);
    // Why `target` may not be put away for a save or a new document there: a Quorlane (this one too) has it open.
    static std::optional<Error> refusalToReplace(const QString& target);

    // Removes the lock when it is still this process's.
    ~PackageLock() override;
    const QString& package() const { return m_package; }

private:
    PackageLock(QString package, Holder holder);
    void renew();

    QString m_package;
    Holder m_holder;
    QTimer* m_timer = nullptr;
};
