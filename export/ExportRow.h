#pragma once

#include "services/SerialGroupElement.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class ExportRow;
class VideoExporter;

// Where the rows are shown (the export-queue window implements it). The rows only ask; the display does its work
// on the main thread later.
class ExportRowDisplay {
public:
    virtual ~ExportRowDisplay() = default;
    // Shows the display, and appends the row when one is given.
    virtual void showAndAddRow(std::shared_ptr<ExportRow> row) = 0;
    // Reloads one cell ("status", "progress" or "button") of a listed row; nothing for any other row or column.
    virtual void reloadRow(const ExportRow* row, const QString& column) = 0;
    // Takes a listed row off the display; false when it was not listed.
    virtual bool removeRow(const ExportRow* row) = 0;

    // The display of the application; none when there is no window layer (nothing is shown then).
    static ExportRowDisplay* shared();
    static void setShared(ExportRowDisplay* display);
};

// One job of the export-queue window: its name, kind, icon, status and progress, pausing and cancelling, and its
// share of the export bar on the application icon. Rows hold one sleep hold from their start to their end.
class ExportRow : public SerialGroupElement, public std::enable_shared_from_this<ExportRow> {
public:
    ExportRow();
    ~ExportRow() override;

    const std::uint32_t id;
    virtual QString name() const;
    virtual QString kindTitle() const;
    // The name of the bundled symbol image.
    virtual QString icon() const;

    std::shared_ptr<VideoExporter> videoExporter;
    std::optional<QString> url;

    QString status() const;
    void setStatus(const QString& status);
    float progress() const { return m_progress; }
    void setProgress(float progress);
    int progressPercentage() const { return m_progressPercentage; }

    bool error = false;
    bool isCancelled = false;
    bool canPause = false;
    bool isPaused = false;
    bool done = false;

    // Called after `isPaused` was flipped (by the export-queue window).
    virtual void pause() { }
    virtual void resume() { }
    // Runs a failed job again; rows that cannot do nothing.
    virtual void retry() { }
    void cancel() override;
    // Takes the sleep hold, then runs the job.
    void start() override;
    // Cancels a running job and takes the row off the display.
    void stop();
    virtual void releaseExporter();

    // True while this row keeps the machine awake.
    bool holdsSleep() const { return m_holdsSleep; }

protected:
    // The job itself; the hold is already taken.
    virtual void run() { }
    void reload(const QString& column);
    // Gives the row's sleep hold back, once however many ends the row sees.
    void giveBackSleepHold();
    // Takes the hold unless the row holds it already.
    void takeSleepHold();

private:
    void progressDidChange();

    QString m_status;
    float m_progress = 0;
    int m_progressPercentage = 0;
    std::atomic<bool> m_holdsSleep { false };
};
