#pragma once

#include <QString>
#include <QStringList>

// Names the files of one recording round, one per angle, in a project's videos folder: "capture-<seconds>" in the
// recording container's suffix, numbered "-1" to "-99" when the folder or an earlier angle of the round has the
// name. The engines create their files later, so names of the round count as taken.
class RecordingFileNames {
public:
    // Every angle's path, or none at all (no folder, or a name taken in every numbered form: refused, never
    // replaced by a random one).
    static QStringList paths(const QString& folder, int angles, qint64 secondsSinceEpoch);
};
