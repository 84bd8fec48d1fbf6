#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// Downloads an offered update package to a file while taking its SHA-256, then compares it with the hash the
// version feed announced. Only https addresses are fetched, with the peer's certificate and host checked against
// the system's authorities and those of Qt's default TLS configuration; the download stops at `maximumBytes` or
// at the size the feed announced, whichever is smaller. A failed, cancelled or mismatched download leaves no file
// behind. Started and cancelled on the main thread; the transfer (libcurl, loaded on the first download), the
// hashing and the writing run on threads of their own, and their results arrive on the main thread.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumBytes = qint64(2) * 1024 * 1024 * 1024;
    static constexpr int timeoutMilliseconds = 60'000;

    enum class Outcome { downloaded, failed, corrupt, cancelled };
    struct Result {
        Outcome outcome = Outcome::failed;
        // What went wrong, for failed.
        QString error;
        // The hash of what arrived (lower-case hex; "empty" when nothing could be read), for corrupt.
        QString receivedHash;
    };

    explicit UpdateDownload(QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Starts one download into a new file at `destination`; false (with `error`) when the address or the hash
    // cannot be used, the download library cannot be loaded, one runs, or anything (a file, a link) is at
    // `destination` already.
    bool start(const QUrl& package, const QString& expectedSha256, std::optional<qint64> announcedBytes,
        const QString& destination, QString* error = nullptr);
    // Stops a running download and removes its file; `finished` reports cancelled.
    void cancel();
    bool isRunning() const { return m_transfer != nullptr; }
    QString destination() const { return m_destination; }

    // An address the updater fetches: https with a host.
    static bool isUsablePackageAddress(const QUrl& url);
    static bool isSha256Hex(const QString& text);
    // The file's SHA-256 as lower-case hex; "empty" for a file that cannot be read or holds nothing.
    static QString fileSha256(const QString& path);

signals:
    // `total` is -1 while the size is unknown.
    void progress(qint64 received, qint64 total);
    void finished(const UpdateDownload::Result& result);

private:
    class Transfer;
    struct Ended;
    void transferEnded(quint64 run);
    // Stops the transfer and its threads; the file is removed.
    void abandon();

    QString m_destination;
    QString m_expected;
    std::unique_ptr<Transfer> m_transfer;
    // Which transfer is running: what a transfer left behind arrives with its number and is dropped once stale.
    quint64 m_run = 0;
};
