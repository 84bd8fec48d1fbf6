#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The project package a cloud download builds: made under a hidden name beside its final one, filled with the
// timeline, the playlists and each video as it lands, and moved into place only once "project.plist" is written,
// so that a failed or stopped download never leaves something that opens as a project. Every name comes from
// the service, so each is made one safe file-name component that stays inside the download folder.
class HeskDownloadPackage {
public:
    static constexpr const char* extension = ".Qorlproject";
    static constexpr int longestNameBytes = 200;

    // `name` as one file-name component: "/", "\" and control characters replaced, at most 200 bytes of UTF-8,
    // and "Untitled" for an empty name, "." or "..".
    static QString safeName(const QString& name);
    // Whether a video type of the service can be a file extension: 1-8 ASCII letters or digits.
    static bool isSafeType(const QString& type);

    // The first of "name.Qorlproject", "name (1).Qorlproject", ... in `folder` that is free, with its hidden
    // twin free too.
    static QString freePackagePath(const QString& folder, const QString& name);

    // Makes the hidden package with its "videos" and "playlists" folders; the error's text on failure.
    std::optional<QString> create(const QString& folder, const QString& name);
    // The path the package takes when done (the hidden one until then).
    const QString& finalPath() const { return m_finalPath; }
    const QString& hiddenPath() const { return m_hiddenPath; }

    // "timeline.json": the service's timeline as compact JSON (an empty object for none), written atomically.
    std::optional<QString> writeTimeline(const QJsonObject& timeline);
    // One "playlist-<seconds>.Qorlplaylist" per playlist; one that cannot be written is logged and skipped.
    void writePlaylists(const QList<QJsonObject>& playlists);
    // The temporary file a video streams into, inside the hidden package.
    QString partialVideoPath() const;
    // Moves the finished partial video to "videos/<name>.<type>" (numbered when taken); its file name.
    std::optional<QString> storeVideo(const QString& type, QString* fileName);
    // Writes `settings` as "project.plist" and moves the package to its final path (chosen again when the
    // first one was taken meanwhile).
    std::optional<QString> finish(const QVariantMap& settings);
    // Removes the hidden package and all in it; nothing once finished.
    void remove();

private:
    QString m_name;
    QString m_folder;
    QString m_finalPath;
    QString m_hiddenPath;
    bool m_finished = false;
};
