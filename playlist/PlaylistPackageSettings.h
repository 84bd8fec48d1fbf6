#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"
#include "platform/PropertyList.h"
#include "services/AngleLayoutPreset.h"

#include <QByteArray>
#include <QVariantMap>

#include <vector>

// The settings of a stand-alone playlist package, "playlist.plist": an XML property list whose top level is a
// dictionary. The document keeps the dictionary whole, so keys it does not use survive; "storedAngleLayouts" holds
// the keyed archive of the layout presets the package carries. Any thread; no state.
struct PlaylistPackageSettings {
    static constexpr const char* fileName = "playlist.plist";
    // A package is outside input: larger settings are refused unread.
    static constexpr qint64 maximumFileSize = 16LL * 1024 * 1024;

    QVariantMap settings;
    std::vector<AngleLayoutPreset> storedAngleLayouts;

    // The settings of the file's bytes: the parser's failure for bytes that are no property list (an empty file
    // included), ProjectCorrupt for one that is not a dictionary, each with its reason apart for a message that
    // names the file. A "storedAngleLayouts" that is no archive of presets is left out of the layouts and kept in
    // the settings as it was.
    static Expected<PlaylistPackageSettings, PropertyList::ReadFailure> fromData(const QByteArray& data);
    // The file at `path`: ProjectCorrupt when it cannot be read or is larger than the bound.
    static Expected<PlaylistPackageSettings> readFile(const QString& path);

    // `settings` as the next save writes them: "applicationVersion" the running version, "fileVersion" the stored
    // integer plus 1 (1 when there is none), "storedAngleLayouts" the archive of `layouts`.
    static QVariantMap forSave(QVariantMap settings, const std::vector<AngleLayoutPreset>& layouts);
};
