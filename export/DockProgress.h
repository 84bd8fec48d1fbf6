#pragma once

#include <QString>

#include <atomic>
#include <optional>

// The progress of the running export, upload and download, and the badge counting the queued jobs, as the
// application's icon shows them. The writers (the exporter, the queue rows) set the values and ask for a redraw;
// any thread may.
class DockProgress {
public:
    DockProgress() = delete;

    static std::atomic<double> exportProgress;
    static std::atomic<double> uploadProgress;
    static std::atomic<double> downloadProgress;
    // The values at the last redraw: writers skip a redraw for a change of 0.01 or less.
    static std::atomic<double> lastExportProgress;
    static std::atomic<double> lastUploadProgress;
    static std::atomic<double> lastDownloadProgress;

    // "+N" while two or more jobs are queued; none otherwise.
    static std::optional<QString> badgeLabel();
    static void setBadgeLabel(std::optional<QString> label);

    // Recounts the queued normal exports (a running job counts) and sets the badge, then redraws.
    static void update();
    // Draws the bars again on the main thread.
    static void redraw();
    // Redraws asked for so far (the drawing itself comes with the icon's bars).
    static int redrawCount();
};
