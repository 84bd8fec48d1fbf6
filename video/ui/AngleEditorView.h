#pragma once

#include "media/MediaClock.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AngleEditorSession;
class AngleVideo;
class AnglePlayer;
class AngleEditorVideoRow;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QPushButton;
class QSlider;
class QVBoxLayout;

// The angle editor's content: a preview per angle on one clock, a row per angle (its number, title, count of
// videos, visibility and its videos as bars), the shared transport, and the commands on the angles. Video
// files dropped onto a row join that angle, dropped elsewhere they become new angles. Main thread.
class AngleEditorView : public QWidget {
    Q_OBJECT
public:
    explicit AngleEditorView(std::shared_ptr<AngleEditorSession> session, QWidget* parent = nullptr);
    ~AngleEditorView() override;

    AngleEditorSession& session() const { return *m_session; }
    const std::vector<AnglePlayer*>& players() const { return m_players; }
    const std::vector<AngleEditorVideoRow*>& rows() const { return m_rows; }
    double currentTime() const { return m_currentTime; }
    bool isPlaying() const { return m_clock.rate() != 0; }

    // Rebuilds the previews and rows from the session's angles.
    void reloadPlayers();
    void setCurrentTime(double time);
    void play();
    void pause();
    // One frame of the first angle's first video (1/25 s without one) forward or back.
    void stepFrames(int frames);
    void addAngle();
    // Refused for the last angle: twice with the reason, then with a saying, until an angle goes.
    void deleteAngle(int row);
    // The rows' context menu while it is open.
    QMenu* rowMenu() const { return m_rowMenu; }
    void setAllVisible(bool visible);
    void undo();
    // Drops the files onto the angle of `row` at `start` (after its last video without one; -1: new angles
    // at the end); refused files are reported. A file from outside the package is first moved or copied into
    // it in the background ("moveOrCopyVideo") with a progress window, and added once it is there.
    void dropFiles(const QStringList& paths, int row, std::optional<double> start = std::nullopt);
    // Drops the files as new angles placed from `slot` on.
    void dropFilesAsAngles(const QStringList& paths, int slot);
    // Dropped files still being moved or copied into the package.
    int pendingTransfers() const { return m_transfers; }
    void stopPlayers();

signals:
    // A text to show the analyst (a refused file, the last angle).
    void message(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void tick();
    void seekPlayers();
    // Every preview shows the picture of the last paused seek: on screen at once, then decoding ahead goes on.
    void previewsShown();
    void updateTimeDisplay();
    void applyVisibility();
    void refreshRows();
    int rowAt(const QPoint& position) const;
    // The row under `position` and whether the drop is onto it or into the gap above it (the upper quarter
    // of a row, the space between rows, or below the last one, which is the gap above row `count`).
    std::pair<int, bool> dropTarget(const QPoint& position) const;
    // At most one row shows a preview.
    void showPreview(int row, double start, double duration);
    void clearPreview();
    // A bar let go over another angle's row joins that angle where it was let go (after its last video when
    // it would overlap one).
    void moveVideoToRow(const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset);
    double frameStep() const;
    void takeDroppedFiles(QStringList paths, int row, std::optional<double> start, int slot);
    // Adds a file in the package as a dropped one: onto `row` (at `start`), or with `slot` ≥ 0 as a new angle
    // there, `slot` then moving on past it.
    void addDroppedVideo(const QString& file, int row, std::optional<double> start, int& slot);
    static void transferDroppedFile(
        const QString& source, const QString& target, std::function<void(const std::optional<QString>&)> done);

    std::shared_ptr<AngleEditorSession> m_session;
    std::vector<AnglePlayer*> m_players;
    std::vector<AngleEditorVideoRow*> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QHBoxLayout* m_playerStack;
    QVBoxLayout* m_rowStack;
    QScrollArea* m_rowsArea;
    QMenu* m_rowMenu = nullptr;
    QSlider* m_timeSlider;
    QLabel* m_timeLabel;
    QPushButton* m_playButton;
    QPushButton* m_undoButton;
    MediaClock m_clock;
    QTimer m_ticks;
    double m_currentTime = 0;
    // The last paused seek of the previews and how many of them (and the seek itself) have yet to show it.
    uint64_t m_showRound = 0;
    int m_showsPending = 0;
    // Length of the file being dragged in, when it is one FFmpeg can play.
    std::optional<double> m_droppingDuration;
    int m_previewRow = -1;
    int m_transfers = 0;
    // Refusals in a row of deleting the last angle: from the third on, a saying answers.
    int m_insanityCheck = 0;
    int m_rowPressed = -1;
    QPoint m_rowPressPosition;
};
