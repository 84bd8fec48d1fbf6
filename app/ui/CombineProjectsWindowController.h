#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QPoint>
#include <QStringList>

#include <memory>
#include <optional>

class ProjectCombiner;
class QCheckBox;
class QComboBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QorlTableView;

// The window that combines project packages into one new package: the packages in combining order (reordered by
// dragging rows), each with the timeline file it brings, whether the originals go to the Trash afterwards, then a
// save panel, the progress of the combine and Open. The application keeps one and reuses it. Main thread.
class CombineProjectsWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    static constexpr const char* dragType = "com.Quorlane.combineProjectItem";

    explicit CombineProjectsWindowController(QObject* parent = nullptr);
    ~CombineProjectsWindowController() override;

    // The packages in combining order; setting them rebuilds the list (each row's first timeline chosen).
    const QStringList& urls() const { return m_urls; }
    void setUrls(const QStringList& urls);
    // Back to the list, with no combine and no location.
    void resetState();

    // The chosen timeline of each package, in list order; none for a package without timeline files.
    std::vector<std::optional<QString>> timelineNames() const;

    // Reordering: the rows as a drag's data; whether a drop at `row` (above it, or onto it) from `source` is taken;
    // the drop itself, false (nothing changed) for data that is not rows of this list.
    QMimeData* writeRows(const QList<int>& rows) const;
    bool validateDrop(const QObject* source, const QMimeData* data, int row, bool onRow) const;
    bool acceptDrop(const QMimeData* data, int row);

    // The Combine button (later Open), the Cancel button, and the save panel's answer (none: cancelled).
    void combinePressed();
    void cancelPressed();
    void saveLocationChosen(const std::optional<QString>& path);

    bool isDone() const { return m_done; }
    const std::optional<QString>& combinedFileLocation() const { return m_combinedFileLocation; }
    QorlTableView* tableView() const { return m_tableView; }
    QCheckBox* removeOriginal() const { return m_removeOriginal; }
    QPushButton* combineBtn() const { return m_combineBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QLabel* progressHeader() const { return m_progressHeader; }
    QLabel* progressInformation() const { return m_progressInformation; }
    QProgressBar* progress() const { return m_progress; }

signals:
    // The combine ended: made, failed (after its alert) or cancelled.
    void combineFinished(bool made);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadData();
    void showSavePanel();
    void startCombine(const QString& target);
    void showDone();
    void startDrag();
    // The row a drop at `position` lands above, and whether it lies onto a row instead.
    std::pair<int, bool> dropPlace(const QPoint& position) const;

    QStringList m_urls;
    // The timeline choice of each row, in row order.
    QList<QComboBox*> m_timelineCells;
    bool m_done = false;
    std::optional<QString> m_combinedFileLocation;
    std::shared_ptr<ProjectCombiner> m_currentCombineTask;
    QPoint m_pressPosition;
    bool m_pressed = false;

    QorlTableView* m_tableView = nullptr;
    QLabel* m_progressHeader = nullptr;
    QLabel* m_progressInformation = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_removeOriginal = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_combineBtn = nullptr;
};
