#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// The instance on a local socket in the user's private runtime folder, for sessions without a bus. A later start
// connects and sends its paths as one JSON line; the instance answers "ok". Only this user can connect (the folder
// and the socket are the user's alone); a message is bounded. Main thread only.
class InstanceSocket : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumMessageSize = 1 << 20;

    // `name` is a plain file name, made from the application and the key.
    explicit InstanceSocket(QString name, QObject* parent = nullptr);
    ~InstanceSocket() override;

    // The socket's full path, empty when no private runtime folder could be had.
    QString path() const { return m_path; }
    enum class HandOver { delivered, noInstance, failed };
    HandOver handOver(const QStringList& paths, QString* failure) const;
    // Listens, replacing a socket file no process answers on any more.
    bool listen(QString* failure);
    // A start's message (outside input): its absolute paths, or nothing when it is no message.
    static std::optional<QStringList> parse(const QByteArray& message);

signals:
    void documentsReceived(const QStringList& paths);

private:
    void read(QLocalSocket* connection);

    QString m_path;
    QLocalServer* m_server = nullptr;
};
