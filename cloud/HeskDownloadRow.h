#pragma once

#include "cloud/HeskDownloadPackage.h"
#include "export/ExportRow.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class HeskUploadTask;
struct HeskDownloadResult;
struct HeskReply;
struct HeskRequest;

// One project download of the export-queue window: asks the team service for the project, builds its package
// (hidden until complete) in the download folder, then asks for and streams each video in turn, and moves the
// package into place once "project.plist" is written. Rows run one at a time in the cloud client's download
// group. Pausing stops the transfer; resuming asks for the rest of the file.
//
// Its state belongs to the main thread: the group's start and every network answer hop there, and an answer
// that comes back after its turn ended (a pause, a removal) is dropped. The sleep hold is taken once a turn and
// given back on every way out.
class HeskDownloadRow : public ExportRow {
public:
    // The longest project answer read.
    static constexpr qint64 projectReplyLimit = 256 * 1024 * 1024;

    // Made on the main thread: shows itself in the export-queue window and joins the download group, which keeps
    // it alive with the window.
    static std::shared_ptr<HeskDownloadRow> create(const QString& project, const QString& name);

    QString name() const override { return m_name; }
    QString kindTitle() const override;
    QString icon() const override;
    void pause() override;
    void resume() override;
    // Removal: stops the transfer, leaves the group and removes the unfinished package.
    void cancel() override;

    const QString& project() const { return m_project; }
    int filesToDownload() const { return m_filesToDownload; }
    bool hasPaused() const { return m_hasPaused; }

protected:
    void run() override;

private:
    HeskDownloadRow() = default;

    void requestProject();
    void handleProjectReply(const HeskReply& reply);
    void createProjectPackage(const QJsonObject& timeline, const QList<QJsonObject>& playlists);
    void requestFile();
    void handleFileReply(const HeskReply& reply);
    void downloadFile(const QString& accessToken, const QString& type);
    void startTransfer(qint64 offset);
    void handleTransferCompletion(const HeskDownloadResult& result);
    void finishDownload();

    HeskRequest request(const QString& path, const std::optional<QString>& file) const;
    // Ends the row with `text`: the unfinished package goes, the turn ends.
    void fail(const QString& text);
    bool loggedIn() const;
    void endTurn();
    bool isCurrentTurn(int turn) const;
    QString counted(const char* status) const;
    std::shared_ptr<HeskDownloadRow> self();

    QString m_name;
    QString m_project;
    QStringList m_files;
    int m_filesToDownload = 0;
    QString m_videoType = QStringLiteral("mp4");
    QVariantMap m_plist;
    HeskDownloadPackage m_package;
    bool m_packageMade = false;
    // The storage address of the video under way, kept for a resume.
    QUrl m_storageAddress;
    std::shared_ptr<HeskUploadTask> m_task;
    bool m_hasPaused = false;
    int m_turn = 0;
    bool m_inTurn = false;
};
