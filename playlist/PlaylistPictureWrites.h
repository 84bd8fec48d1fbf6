#pragma once

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// The picture files of playlist items, written as PNG off the caller's thread, one task per file. Writes to one
// file run one after another in the order asked, so a file never tears and the last picture asked for wins.
// Saves, closes, copies and clean-ups of a package wait for the writes under it first.
class PlaylistPictureWrites {
public:
    static PlaylistPictureWrites& shared();

    // Returns at once; the task holds its own copy of the picture. The file is written only inside `package`
    // (PackageFiles). Failures write nothing and are logged.
    void writePNG(const QImage& image, const QString& path, const QString& package);
    // Waits until no write under `folder` (every write with an empty folder) is pending, at most `timeoutMs`;
    // false when some still are.
    bool waitForPending(const QString& folder = {}, int timeoutMs = 10000);
    bool isPending(const QString& path) const;

private:
    struct File {
        std::deque<QImage> pictures;
        QString package;
    };
    void drain(const QString& path);
    bool anyPendingUnder(const QString& folder) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    std::map<QString, File> m_files;
};
