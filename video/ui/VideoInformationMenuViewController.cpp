/*
 * Builds a tree of the document's videos and passes the selected one to the information panel. A
 * project gives angle rows with their videos below; a playlist gives a row per highlight, with its
 * angles and their videos below that. reloadData makes the rows anew and refills m_videos, the map
 * from video rows to videos, which selectionDidChange reads. The rebuild sends no selection
 * signal, so a caller that wants the panel to follow calls selectionDidChange afterwards.
 */
#include "video/ui/VideoInformationMenuViewController.h"

#include "platform/Document.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/ui/VideoInformationMainViewController.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum VideoInformationItemKind { angleItem = 1, videoItem = 2, playlistItem = 3 };

// The row has no parent yet: the caller must add it to the tree, which then owns it.
QTreeWidgetItem* newOutlineItem(const QString& text, VideoInformationItemKind kind, const char* image)
{
    auto* item = new QTreeWidgetItem(QStringList { text }, kind);
    item->setData(0, Qt::UserRole, QString::fromLatin1(image));
    item->setIcon(0, QIcon::fromTheme(QString::fromLatin1(image)));
    return item;
}

} // namespace

VideoInformationMenuViewController::VideoInformationMenuViewController(QWidget* parent)
    : QWidget(parent)
    , m_outline(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("VideoInformationMenuViewController"));
    m_outline->setObjectName(QStringLiteral("outlineView"));
    m_outline->setHeaderHidden(true);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outline);
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, [this] { selectionDidChange(); });
}

void VideoInformationMenuViewController::setDocument(Document* document)
{
    m_document = document;
    reloadData();
}

void VideoInformationMenuViewController::reloadData()
{
    // Taken before the rows are deleted, since only the video itself can be recognised again among
    // the new rows. It stays null when an angle or highlight row was current.
    std::shared_ptr<AngleVideo> selected;
    if (QTreeWidgetItem* current = m_outline->currentItem())
        selected = m_videos.value(current).lock();

    const auto addAngle = [this](QTreeWidgetItem* parent, const std::shared_ptr<Angle>& angle) {
        QTreeWidgetItem* angleRow = newOutlineItem(angle->title, angleItem, "video");
        for (const auto& video : angle->videos()) {
            QTreeWidgetItem* videoRow = newOutlineItem(QFileInfo(video->url).fileName(), videoItem, "film");
            m_videos.insert(videoRow, video);
            angleRow->addChild(videoRow);
        }
        if (parent)
            parent->addChild(angleRow);
        else
            m_outline->addTopLevelItem(angleRow);
        return angleRow;
    };

    // clear and setCurrentItem would otherwise run selectionDidChange in the middle of the
    // rebuild, when m_videos may still hold deleted rows as keys.
    const QSignalBlocker blocker(m_outline);
    m_outline->clear();
    m_videos.clear();
    if (auto* project = qobject_cast<ProjectDocument*>(m_document.data())) {
        for (const auto& angle : project->projectAngles().angles()->items)
            addAngle(nullptr, angle);
    } else if (auto* playlistDocument = qobject_cast<PlaylistDocument*>(m_document.data())) {
        if (const auto& playlist = playlistDocument->playlist()) {
            for (const auto& highlight : playlist->highlights()) {
                if (highlight->type != PlaylistHighlightItemType::Highlight)
                    continue;
                QTreeWidgetItem* row = newOutlineItem(highlight->name(), playlistItem, "bolt.fill");
                m_outline->addTopLevelItem(row);
                if (highlight->standaloneAngles)
                    for (const auto& angle : highlight->standaloneAngles->items)
                        addAngle(row, angle);
            }
        }
    }
    m_outline->expandAll();
    if (selected) {
        for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
            // Compares the video object, not its name; a video listed under two highlights has two
            // rows, and the first met in the map is taken.
            if (it.value().lock() == selected) {
                m_outline->setCurrentItem(it.key());
                break;
            }
        }
    }
}

void VideoInformationMenuViewController::selectFirstVideo()
{
    m_outline->expandAll();
    QTreeWidgetItem* first = m_outline->topLevelItemCount() > 0 ? m_outline->topLevelItem(0) : nullptr;
    // In a project this is the first angle's first video. Without such a child nothing new is
    // selected and no signal comes, so the panel is brought up to date directly.
    if (first && first->childCount() > 0)
        m_outline->setCurrentItem(first->child(0));
    else
        selectionDidChange();
}

bool VideoInformationMenuViewController::event(QEvent* event)
{
    // The document may have changed meanwhile, and nothing here listens for that.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        reloadData();
        selectionDidChange();
    }
    return QWidget::event(event);
}

void VideoInformationMenuViewController::selectionDidChange()
{
    if (!m_panel)
        return;
    const QList<QTreeWidgetItem*> selection = m_outline->selectedItems();
    // Angle and highlight rows are not in m_videos and yield a null pointer, as does a video that
    // no longer exists; both clear the panel.
    const std::shared_ptr<AngleVideo> video = selection.isEmpty() ? nullptr : m_videos.value(selection.front()).lock();
    if (video)
        m_panel->showInformation(*video);
    else
        m_panel->clearFields();
}
