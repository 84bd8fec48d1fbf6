#pragma once

#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AngleVideo;
class ProjectDocument;
class QTableWidget;

// The content of the video states window: every video of the project's angles (placeholders left out, sorted by
// path) with the issues its file check found, the status of its repair and an image that starts the repair after
// a question, or cancels a running one. The window's subtitle counts the issues.
class VideoStatesViewController : public QWidget {
    Q_OBJECT
public:
    enum Column { nameColumn, issuesColumn, stateColumn, actionsColumn, columnCount };
    static constexpr int rowHeightPerIssue = 18;

    explicit VideoStatesViewController(QWidget* parent = nullptr);
    ~VideoStatesViewController() override;

    static QString officialWarning();

    void setDocument(ProjectDocument* document);
    ProjectDocument* document() const { return m_document; }
    // Starts the check of every video without a verdict and refreshes the summary and the table on the next turn
    // of the main loop.
    void checkVideos();
    // The project's angle videos in table order.
    std::vector<std::shared_ptr<AngleVideo>> videoStates() const;
    // Starts the repair of one video (no question); its status follows in the table.
    void fixVideo(const std::shared_ptr<AngleVideo>& video);
    // The action of a click in the table: the actions column repairs (after a question) or cancels.
    void click(int row, int column);
    // The summary, the project's video-state icon and the table, now.
    void refresh();

    // The texts and image of a row.
    static QString subtitle(const std::vector<std::shared_ptr<AngleVideo>>& videos);
    static QString issuesText(const AngleVideo& video);
    static QString stateText(const AngleVideo& video);
    static std::optional<QString> actionImageName(const AngleVideo& video);
    static int rowHeight(const AngleVideo& video);

    QString subtitle() const { return m_subtitle; }
    QTableWidget* tableView() const { return m_table; }

private:
    // A check's or a repair's news: the summary and the table on the next turn (the news may come from inside
    // a check this view started).
    void queueRefresh();
    void reloadData(const std::vector<std::shared_ptr<AngleVideo>>& videos);

    QPointer<ProjectDocument> m_document;
    QTableWidget* m_table;
    QString m_subtitle;
    bool m_refreshQueued = false;
    std::vector<ObserverToken> m_observers;
};
