#pragma once

#include "platform/Document.h"
#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "services/AngleLayoutPreset.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// What the document's writes share with it; they keep it alive while they run on the write queue.
struct PlaylistDocument::Shared {
    mutable std::mutex settingsLock;
    QVariantMap settings;
    mutable std::mutex deletedFilesLock;
    QStringList confirmedDeletedFiles;
    std::atomic<bool> shouldSave = false;
    // Set when the playlist is torn down at the close: a later write leaves the record file alone.
    std::atomic<bool> playlistTornDown = false;
    mutable std::mutex pathLock;
    QString packagePath;
};

// One write, as the main thread saw the document when it was asked for.
struct PlaylistDocument::Snapshot {
    QString destination;
    QString ownPackage;
    SaveOperation operation = SaveOperation::save;
    // None without a playlist, or when it was torn down.
    std::optional<QJsonObject> record;
    std::vector<AngleLayoutPreset> storedAngleLayouts;
    QStringList usedFileNames;
};

// The parsed files of a package, before the document takes them.
struct PlaylistDocument::ReadResult {
    QVariantMap settings;
    std::vector<AngleLayoutPreset> storedAngleLayouts;
    QJsonObject record;
    // The record file as read, kept aside should the record be read in part.
    Playlist::StoredFile recordFile;
};
