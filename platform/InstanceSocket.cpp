#include "platform/InstanceSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr int answerTimeoutMs = 20000;

// Through the folder's descriptor, and only the socket itself: never what a link put at its name leads to.
bool makeOwnersAlone(const QString& socketPath)
{
    const QFileInfo socket(socketPath);
    const int folder = ::open(QFile::encodeName(socket.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(socket.fileName());
    struct stat status {};
    const bool made = ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(status.st_mode)
        && ::fchmodat(folder, name.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    return made;
}

} // namespace

InstanceSocket::InstanceSocket(QString name, QObject* parent)
    : QObject(parent)
{
    // Qt's runtime folder is the session's XDG_RUNTIME_DIR, or a folder of this user's alone that it makes and
    // checks (owner and 0700) where that is not set.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(name);
}

InstanceSocket::~InstanceSocket() = default;

InstanceSocket::HandOver InstanceSocket::handOver(const QStringList& paths, QString* failure) const
{
    if (m_path.isEmpty())
        return HandOver::noInstance;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return HandOver::noInstance;
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    socket.flush();
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
        answer += socket.readAll();
    if (answer.startsWith("ok\n"))
        return HandOver::delivered;
    if (failure)
        *failure = socket.errorString();
    return HandOver::failed;
}

bool InstanceSocket::listen(QString* failure)
{
    if (m_path.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("no private runtime folder");
        return false;
    }
    m_server = new QLocalServer(this);
    // The caller found nobody answering here, under the start lock: what is left is an ended instance's file.
    QLocalServer::removeServer(m_path);
    // Bound in place: the folder is this user's alone, so no other user reaches the socket while its mode is the
    // umask's, and no temporary folder is made and removed beside it at every start (Qt's access options would).
    if (!m_server->listen(m_path)) {
        if (failure)
            *failure = m_server->errorString();
        return false;
    }
    if (!makeOwnersAlone(m_path)) {
        m_server->close();
        if (failure)
            *failure = QStringLiteral("the socket's mode could not be made the user's alone");
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] { read(connection); });
        }
    });
    return true;
}

void InstanceSocket::read(QLocalSocket* connection)
{
    if (!connection->canReadLine()) {
        if (connection->bytesAvailable() > maximumMessageSize)
            connection->abort();
        return;
    }
    const std::optional<QStringList> paths = parse(connection->readLine(maximumMessageSize + 1));
    if (!paths) {
        connection->abort();
        return;
    }
    connection->write("ok\n");
    connection->flush();
    connection->disconnectFromServer();
    emit documentsReceived(*paths);
}

std::optional<QStringList> InstanceSocket::parse(const QByteArray& message)
{
    if (message.size() > maximumMessageSize)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(message.trimmed());
    if (!document.isArray())
        return std::nullopt;
    QStringList paths;
    for (const QJsonValue& value : document.array())
        if (value.isString() && QDir::isAbsolutePath(value.toString()))
            paths.append(QDir::cleanPath(value.toString()));
    return paths;
}
