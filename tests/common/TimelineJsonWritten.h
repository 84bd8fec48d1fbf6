#pragma once

#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// A timeline as the writer writes it, for comparing two readings of one file: identities the reading made up
// because the file gave none (a drawing object's "uniqueID", a still frame's "uuid") are new on every reading, so
// those not found in the file's text read as one placeholder.
inline QByteArray writtenWithoutMadeUpIds(Timeline& timeline, const QByteArray& read)
{
    const auto strip = [&read](const auto& self, const QJsonValue& value) -> QJsonValue {
        if (value.isArray()) {
            QJsonArray array;
            for (const QJsonValueConstRef element : value.toArray())
                array.append(self(self, element));
            return array;
        }
        if (!value.isObject())
            return value;
        QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            const bool identity = member.key() == QLatin1String("uniqueID") || member.key() == QLatin1String("uuid");
            if (identity && member.value().isString() && !read.contains(member.value().toString().toUtf8()))
                member.value() = QStringLiteral("made up");
            else
                member.value() = self(self, member.value());
        }
        return object;
    };
    return TimelineJsonFile::encode(strip(strip, TimelineJsonFile::exportJSON(timeline, false, false)).toObject());
}
