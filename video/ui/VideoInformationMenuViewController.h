#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class AngleVideo;
class Document;
class QTreeWidget;
class QTreeWidgetItem;
class VideoInformationMainViewController;

// The side bar of the video information window: the document's angles with their videos (for a stand-alone
// playlist its plain highlight items, their angles and videos). Selecting a video shows it in the panel;
// selecting anything else empties the panel. The outline is rebuilt each time the view is shown or activated,
// so videos added meanwhile appear.
class VideoInformationMenuViewController : public QWidget {
    Q_OBJECT
public:
    explicit VideoInformationMenuViewController(QWidget* parent = nullptr);

    void setDocument(Document* document);
    void setInformationPanel(VideoInformationMainViewController* panel) { m_panel = panel; }
    QTreeWidget* outlineView() const { return m_outline; }

    // Rebuilds the outline, keeping the selected video selected when it is still listed.
    void reloadData();
    // Expands everything and selects the first child of the first item, when there is one.
    void selectFirstVideo();

protected:
    bool event(QEvent* event) override;

private:
    void selectionDidChange();

    QPointer<Document> m_document;
    QPointer<VideoInformationMainViewController> m_panel;
    QTreeWidget* m_outline;
    QHash<QTreeWidgetItem*, std::weak_ptr<AngleVideo>> m_videos;
};
