#pragma once

#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class AngleVideo;
class ProjectDocument;
class QTableWidget;

// The content of the video states window: every angle video of the project with what its file check found and
// a button that fixes it (the fixed file is written beside the original and replaces it once it passes the
// check), with the progress or failure of a running fix.
class VideoStatesViewController : public QWidget {
    Q_OBJECT
public:
    explicit VideoStatesViewController(QWidget* parent = nullptr);
    ~VideoStatesViewController() override;

    static QString officialWarning();

    void setDocument(ProjectDocument* document);
    ProjectDocument* document() const { return m_document; }
    // Checks every video whose verdict is not known yet; the table follows the verdicts as they come.
    void checkVideos();
    // The project's angle videos in table order.
    std::vector<std::shared_ptr<AngleVideo>> videoStates() const;
    // Starts the fix of one video; a failure is shown in the table and in an alert.
    void fixVideo(const std::shared_ptr<AngleVideo>& video);
    void reloadData();

    QTableWidget* tableView() const { return m_table; }

private:
    QPointer<ProjectDocument> m_document;
    QTableWidget* m_table;
    std::vector<ObserverToken> m_observers;
};
