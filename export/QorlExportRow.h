#pragma once

#include "export/ExportRow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AngleLayoutPlayerItem;
class Composition;
class Error;
class HighlightProtocol;
class PlayerItem;

// The row of one video export: it keeps what is exported until the export ends, creates the exporter when started
// and turns its reports into the row's status, progress and banners.
class QorlExportRow : public ExportRow {
public:
    // Made on the main thread; shows the row in the export-queue window at once. `source` is the highlight list
    // behind the item (its overlays and drawings go into the file); without one, `composition` (the item's own)
    // is exported as it is.
    static std::shared_ptr<QorlExportRow> create(const QString& url, std::shared_ptr<PlayerItem> playerItem,
        std::shared_ptr<AngleLayoutPlayerItem> source, std::shared_ptr<Composition> composition = nullptr);

    // Builds the export composition of the highlights and queues one row for `url`; the row starts on a
    // background thread. The export options are read now: store them first.
    static std::shared_ptr<QorlExportRow> enqueueAngleLayoutExport(
        const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, const QString& url);
    // The same for a ready player item over `composition`, without highlights.
    static std::shared_ptr<QorlExportRow> enqueueRowExport(
        std::shared_ptr<PlayerItem> playerItem, std::shared_ptr<Composition> composition, const QString& url);

    QString name() const override;
    // "Export · <quality>": the queue shows the quality each row writes with.
    QString kindTitle() const override;
    QString icon() const override;
    void releaseExporter() override;
    // A running export waits where it is; resumed, it goes on. A failed one runs again from the media it kept.
    void pause() override;
    void resume() override;
    void retry() override;

    std::shared_ptr<PlayerItem> playerItem;
    std::shared_ptr<AngleLayoutPlayerItem> highlights;
    std::shared_ptr<Composition> composition;
    bool exportWithOverlay = true;
    bool exportWithDrawings = true;
    bool exportWithAudio = true;
    // The quality chosen when the row was queued (the title of the export panel's pop-up); a row queued later
    // with another quality leaves it alone.
    QString givenPreset;
    // Told once on the main thread when the export ends: completed, or the reason it did not (cancelled, failed).
    std::function<void(const std::optional<QString>& failure)> onEnd;

protected:
    void run() override;

private:
    QorlExportRow() = default;
    void exportOnMain();
    void handleReport(const std::shared_ptr<const Error>& error, float progress);
    // The media stay for a retry when the export failed.
    enum class Media { release, keepForRetry };
    void cleanUp(Media media);
};
