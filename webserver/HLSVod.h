#pragma once

#include "webserver/FileResponse.h"
#include "webserver/VodTranscodeSlots.h"
#include "webserver/fMP4.h"
#include "remote/RemoteHighlight.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Composition;
class RemoteServers;
class WebServerRemoteServer;

// A segment request waiting for its file: the file's path, or none with the status to answer.
struct HLSVodRequest {
    std::int64_t index = 0;
    std::function<void(std::optional<QString> file, int failureStatus)> callback;
};

// An on-demand HLS stream of a companion app's highlights of one angle: on its first playlist request the
// highlights' composition is built (on the main thread), the waiting playlist requests are answered, and the
// transcoder cuts it into numbered segment files, each answering the requests that wait for it. Its folder lies
// in the private cache, named by its key alone. Any thread; the stream's fields are kept under its lock.
class HLSVod : public fMP4Delegate, public std::enable_shared_from_this<HLSVod> {
public:
    // The project a stream belongs to: its key (upper-case UUID text) and its registered server.
    struct Project {
        QString key;
        std::shared_ptr<RemoteServers> servers;
        const WebServerRemoteServer* server = nullptr;
    };

    // The stream key: the SHA-256 of the angle's upper-case UUID text followed by the highlights' "start-end"
    // pieces joined by ",", in 64 lower-case hexadecimal digits.
    static QString keyFor(const QUuid& angle, const std::vector<RemoteHighlight>& highlights);
    // The folder of the project's on-demand streams (0700, in the user's cache); empty without a usable cache.
    static QString projectFolder(const QString& projectKey);
    // The VOD playlist of `highlights` in segments of `vodSegmentDuration`, naming its files under
    // "/<project>/<key>/".
    static QByteArray playlistText(const QString& projectKey, const QString& key, const std::vector<RemoteHighlight>& highlights);

    // None when the stream's folder cannot be made.
    static std::shared_ptr<HLSVod> initForHighlights(Project project, const QUuid& angle, std::vector<RemoteHighlight> highlights);
    ~HLSVod() override;

    const QString& uuid() const { return m_uuid; }
    const QString& url() const { return m_url; }
    bool done() const;
    QDateTime lastUsed() const;
    // The playlist, also noting the use.
    QByteArray playlist();
    // Answered once the composition is ready (true) or failed (false: `failureStatus`).
    void handlePlaylistRequest(std::function<void(bool ready)> answer);
    int failureStatus() const;
    // The segment file `index` (0: the initialization segment) at once or once written; 404 for a number the
    // stream has not and will not write, 500 once its transcoder failed.
    void handleSegmentRequest(std::int64_t index, const FileAnswer& answer);
    // Segments the playlist lists (the initialization segment not counted).
    std::int64_t segmentCount() const;
    std::int64_t partsAvailable() const;
    bool isTranscoding() const;
    // The segment requests waiting for their files.
    std::size_t waitingSegmentRequests() const;
    // Ends the stream: its waiting requests get 404, its transcoder stops, its folder goes.
    void drop();

    void storeSegment(const QByteArray& data) override;
    void transcoderEnded(const fMP4& transcoder, bool failed) override;

private:
    HLSVod() = default;
    void prepare();
    void prepareAsset(std::shared_ptr<Composition> composition, std::vector<RemoteHighlight> used, int failureStatus);
    void transcode(VodTranscodeSlots::Slot slot);
    QString segmentPath(std::int64_t index) const;
    std::vector<HLSVodRequest> takeRequestsUpTo(std::int64_t index);

    Project m_project;
    QUuid m_angle;
    QString m_uuid;
    QString m_url;

    mutable std::mutex m_lock;
    std::int64_t m_partsAvailable = -1;
    std::vector<RemoteHighlight> m_remoteHighlights;
    std::shared_ptr<Composition> m_asset;
    bool m_failedCreatingAsset = false;
    int m_failureStatus = 404;
    QDateTime m_lastUsed;
    bool m_done = false;
    bool m_busy = false;
    bool m_dropped = false;
    bool m_transcodeEnded = false;
    bool m_transcodeFailed = false;
    std::vector<std::function<void(bool)>> m_callbacks;
    std::shared_ptr<fMP4> m_fragmenter;
    VodTranscodeSlots::Slot m_slot;
    std::vector<HLSVodRequest> m_resultQueue;
};
