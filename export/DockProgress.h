#pragma once

#include <QImage>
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
    // Redraws asked for so far, and the drawings made for them (asks close together share one).
    static int redrawCount();
    static int drawCount();

    // The application's own icon, the source of every picture (a plain one when the application has none).
    static QImage applicationIcon();
    // The icon with the export, upload and download bars over it, or the plain icon when no job runs (all values
    // 0, or all 1) or a value lies outside 0 ... 1.
    static QImage image(double exportValue, double uploadValue, double downloadValue, const QImage& icon);
    // The badge drawn in the top right corner, as the window icon has no badge of its own.
    static QImage badged(const QImage& picture, const QString& label);
    // The picture the last redraw put on the window icon and sent to the desktop's dock.
    static QImage shownImage();
};
