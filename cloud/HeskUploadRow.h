#pragma once

#include "export/ExportRow.h"
#include "export/VideoExporter.h"
#include "subvideo/SubVideoHighlight.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Composition;
class HeskUploadTask;
class PlayerItem;
struct HeskReply;
struct HeskRequest;

// What an upload exports: a player item with its composition (the whole item), or the highlights it plays one
// after another.
struct HeskUploadVideo {
    std::shared_ptr<PlayerItem> playerItem;
    std::shared_ptr<Composition> composition;
    std::optional<SubVideoHighlight::List> highlights;
};

// One upload of the export-queue window: exports the video into a temporary file with the cloud settings, hashes
// it, waits its turn in the cloud client's upload group, streams the file to the team service (resuming where the
// service stands after a pause or a failure, retrying failures up to 60 times in a row) and posts the meta.
//
// Its state belongs to the main thread: the group's start and every network answer hop there. Every step that
// comes back later (an answer, a delayed retry) first checks that it belongs to the row's current turn, so a
// paused or removed row is never revived. The sleep hold is taken once a turn and given back on every way out.
class HeskUploadRow : public ExportRow {
public:
    static constexpr int errorRetry = 60;
    // The waits before asking "/upload/pre" again, before a new data transfer, and after a pause during which a
    // further pause or a resume is ignored.
    struct Delays {
        int preRetryMs = 5000;
        int dataRetryMs = 2000;
        int pauseQuietMs = 1000;
    };
    static Delays delays();
    // Tests run the retries without the waits.
    static void setDelaysForTesting(Delays delays);
    // Replies of "/upload/pre" and "/upload/post" are read up to this size.
    static constexpr qint64 replyLimit = 1024 * 1024;

    // Starts an export into `path`, reporting as the video exporter does (on the main thread); the exporter it
    // started, or none when it is not one.
    using ExportStarter
        = std::function<std::shared_ptr<VideoExporter>(const QString& path, VideoExporter::ProgressHandler report)>;

    // Made on the main thread: takes its file name, starts the export and shows itself in the export-queue window.
    // The row keeps itself alive through the window and the upload group.
    static std::shared_ptr<HeskUploadRow> create(const QString& name, const QJsonObject& data, HeskUploadVideo video);
    static std::shared_ptr<HeskUploadRow> create(const QString& name, const QJsonObject& data, ExportStarter starter);
    // The cloud export: the "Hestavel" settings through the custom road, the overlay, drawings and audio choices
    // of "HeskIncludeOverlay", "HeskIncludeDrawings" and "HeskIncludeAudio" as they are now.
    static ExportStarter cloudExport(HeskUploadVideo video);

    // A stored Boolean choice of the cloud uploads ("HeskIncludeAudio", "HeskSendEmail", ...).
    static bool storedChoice(const char* key, bool fallback);

    QString name() const override { return m_name; }
    QString kindTitle() const override;
    QString icon() const override;
    void pause() override;
    void resume() override;
    // The window's button on a failed transfer: the row goes back to the end of the upload group and resumes.
    void retry() override;
    // Removal: stops whatever runs, leaves the group and removes the exported file.
    void cancel() override;

    const QJsonObject& data() const { return m_data; }
    bool isProjectUpload() const;
    std::int64_t fileSize() const { return m_fileSize; }
    const QString& fileHash() const { return m_fileHash; }
    const std::optional<QString>& sha256checksum() const { return m_sha256checksum; }
    int errorCount() const { return m_errorCount; }
    bool hasPaused() const { return m_hasPaused; }
    bool isPausing() const { return m_isPausing; }

    // The exporter's reports (main thread).
    void handleExportProgress(const VideoExporter::ErrorPointer& error, float progress);

protected:
    // The group's start (its thread): the rest runs on the main thread.
    void run() override;

private:
    HeskUploadRow() = default;

    void startTransfer();
    void sendPre(std::function<void(std::int64_t size, bool failed)> completion);
    void sendData(std::int64_t size, bool failed);
    void updateTransferProgress(qint64 sent);
    void handleTransferCompletion(const HeskReply& reply);
    void sendMeta();
    // Counts a failure; true when it was one too many and the row has failed with `message`.
    bool retry(const QString& message);

    void joinGroup();
    void endTurn();
    // Sets `error` and shows `text`.
    void fail(const QString& text);
    // Runs `step` on the main thread after `delayMs`, unless the turn it was asked in has ended by then.
    void later(int delayMs, std::function<void()> step);
    bool isCurrentTurn(int turn) const;
    // Login, organisation and file: the text of what is missing, else none.
    std::optional<QString> missingForTransfer() const;
    HeskRequest request(const QString& path, const QByteArray& contentType, bool withFileSize) const;
    QString creatingStatus() const;
    void removeFile();
    std::shared_ptr<HeskUploadRow> self();

    QString m_name;
    // The row's own folder for the exported file; empty when none could be made.
    QString m_folder;
    QJsonObject m_data;
    std::int64_t m_fileSize = 0;
    QString m_fileHash;
    std::shared_ptr<HeskUploadTask> m_task;
    bool m_hasPaused = false;
    std::int64_t m_bitsOffset = 0;
    std::optional<QString> m_organisation;
    std::optional<QString> m_sha256checksum;
    int m_errorCount = 0;
    bool m_isPausing = false;
    // A new turn (a start, a pause, an end) makes earlier answers and delayed steps stale.
    int m_turn = 0;
    // Between the group's start and the end of the row's turn.
    bool m_inTurn = false;
    // The file is exported and hashed.
    bool m_exportEnded = false;
};
