/*
 * Turns the JSON bodies of the two download answers into plain structs or into a message for the
 * row. Each reader checks the parse result first and then the fields it cannot do without, so a
 * caller that gets a value can use it without further checks.
 */
#include "cloud/HeskDownloadReplies.h"

#include "cloud/HeskDownloadPackage.h"
#include "services/LocalizedString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

QString downloadReplyStatus(const char* key)
{
    return localizedString(key, "Status for download row (progress)");
}

} // namespace

namespace HeskDownloadReplies {

Expected<Project, QString> readProject(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    if (!document.isObject())
        return downloadReplyStatus("Incorrect data received from the server");
    const QJsonObject object = document.object();
    // The service's own message is looked for before "project", so the user sees that text and not
    // the general one about incorrect data.
    if (const QJsonValue message = object.value(QStringLiteral("error")); message.isString())
        return message.toString();
    const QJsonValue project = object.value(QStringLiteral("project"));
    if (!project.isObject())
        return downloadReplyStatus("Incorrect data received from the server");
    Project read;
    // toObject() gives an empty object when "timeline" is missing or of another type, so a project
    // without one still loads.
    read.timeline = object.value(QStringLiteral("timeline")).toObject();
    if (const QJsonValue list = object.value(QStringLiteral("playlists")); list.isArray())
        for (const QJsonValue& playlist : list.toArray())
            if (playlist.isObject())
                read.playlists.append(playlist.toObject());
    // Entries without a text "_id" are skipped: [{"_id":"a"},{"_id":5},7] yields just "a". A
    // missing "file" reads as an empty array and ends in the error below.
    for (const QJsonValue& file : project.toObject().value(QStringLiteral("file")).toArray())
        if (const QJsonValue id = file.toObject().value(QStringLiteral("_id")); id.isString())
            read.files.append(id.toString());
    // Keeps the promise that `files` is not empty, on which the row relies when it takes the first
    // id.
    if (read.files.isEmpty())
        return downloadReplyStatus("No files found for the project");
    return read;
}

Expected<File, QString> readFile(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    // object() of a document that holds no object is empty, so these reads are harmless before the
    // isObject() test below.
    const QJsonValue accessToken = document.object().value(QStringLiteral("accesstoken"));
    const QJsonValue type = document.object().value(QStringLiteral("type"));
    // The type becomes a file extension: only a short plain one is taken.
    if (!document.isObject() || !accessToken.isString() || accessToken.toString().isEmpty() || !type.isString()
        || !HeskDownloadPackage::isSafeType(type.toString()))
        return downloadReplyStatus("Incorrect response from the server");
    return File { accessToken.toString(), type.toString() };
}

} // namespace HeskDownloadReplies
