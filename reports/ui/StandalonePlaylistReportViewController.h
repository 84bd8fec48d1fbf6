#pragma once

#include "reports/ui/DefaultReportViewController.h"

#include <QPointer>

#include <memory>

class Playlist;
class PlaylistDocument;

// The reports panel beside a stand-alone playlist: the playlist's report files ("reports", the shown one
// "lastReport"), each computed over the playlist's items. A stand-alone playlist has no timeline to select in, so a
// click on a result plays nothing.
class StandalonePlaylistReportViewController : public DefaultReportViewController {
    Q_OBJECT
public:
    explicit StandalonePlaylistReportViewController(PlaylistDocument* document, QWidget* parent = nullptr);
    ~StandalonePlaylistReportViewController() override;

    ReportDocumentProtocol* reportDocument() const override;
    // The window gets its document after it was made.
    void setDocument(PlaylistDocument* document) { m_document = document; }

    bool loadReport(const QString& path) override;

    void reloadResults() override;
    void documentWillClose() override;
    void revealPanel() override;

private:
    // The shown report follows the playlist's changes, one computation for the changes of one event-loop turn.
    void observe(const std::shared_ptr<Playlist>& playlist);
    void computeAgain();

    QPointer<PlaylistDocument> m_document;
    std::weak_ptr<Playlist> m_observed;
    int m_observer = 0;
    bool m_computeQueued = false;
};
