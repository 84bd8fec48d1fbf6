#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;


// Downloads an offered update package to a file while taking its SHA-256, then compares it with the hash the
// version feed announced. Only https addresses are fetched; the download stops at `maximumBytes` or at the size
// the feed announced, whichever is smaller. A failed, cancelled or mismatched download leaves no file behind.
// Main thread only; the network work runs on Qt's event loop.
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

    // Starts one download; false (with `error`) when the address or the hash cannot be used, or one runs.
    bool start(const QUrl& package, const QString& expectedSha256, std::optional<qint64> announcedBytes,
        const QString& destination, QString* error = nullptr);
    // Stops a running download and removes its file; `finished` reports cancelled.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }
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
    void readAvailable();
    void replyFinished();
    void finish(Result result);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_destination;
    // Hashes and writes what arrives on a thread of its own, so that the network keeps the main thread.
    class Sink;
    std::unique_ptr<Sink> m_sink;
    QString m_expected;
    qint64 m_limit = maximumBytes;
    qint64 m_received = 0;
    std::optional<QString> m_failure;
};
