#pragma once

#include "video/Angle.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

// The angles a project's settings name ("angles", or the older "videos" list of file names), read from the disk
// (every video's file opened and measured) without touching the document. A project read for a report has a
// worker read them; every other opening reads them on the spot. `ProjectAngles::loadAngles` puts them in place.
struct StoredProjectAngles {
    enum class Form { none, angles, videos };
    Form form = Form::none;
    // The folder the files were looked for in.
    QString folder;
    // In stored order: the angles read, or for `videos` the one angle made of the files.
    std::vector<std::shared_ptr<Angle>> angles;
    // Angles refused or kept with missing files (`angles`), or files missing (`videos`).
    int missingFilesCount = 0;
    // An angle was refused: its files were missing and the question was answered no.
    bool cancelledDueToMissingFiles = false;

    // `question` and `checks` as `Angle::fromDictionary` takes them. A video of the older list starts its file check
    // when opened, unless `checks` skips it.
    static StoredProjectAngles read(const QVariantMap& settings, const QString& folder,
        const Angle::MissingVideosQuestion& question, AngleVideo::Checks checks);
};
