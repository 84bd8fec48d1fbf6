#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The service's two answers of a project download, read from their bodies; an error is the message the row
// shows. Both are outside input: nothing here trusts a field's presence or type.
namespace HeskDownloadReplies {

// "/download/pre": the project's timeline, its playlists and the ids of its video files.
struct Project {
    QJsonObject timeline;
    QList<QJsonObject> playlists;
    QStringList files;
};
Expected<Project, QString> readProject(const QByteArray& body);

// "/download/data": where one video is stored and its file type, already checked as a safe extension.
struct File {
    QString accessToken;
    QString type;
};
Expected<File, QString> readFile(const QByteArray& body);

} // namespace HeskDownloadReplies
