#include "playlist/ui/ToolViewPlaylistViewController.h"

#include "platform/DragType.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "project/ProjectDocument.h"

#include <QBoxLayout>
#include <QDataStream>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

namespace {

// The timeline's drag holds at most this many highlights (a project holds far fewer in a selection).
constexpr quint32 maximumDraggedHighlights = 1'000'000;

QIcon loupeIcon(const QColor& tint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, 2));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.drawLine(QPointF(9, 9), QPointF(14, 14));
    return QIcon(pixmap);
}

} // namespace

ToolViewPlaylistViewController::ToolViewPlaylistViewController(QWidget* parent)
    : PlaylistViewController(parent)
{
    setObjectName(QStringLiteral("ToolViewPlaylistViewController"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    m_quickFilterField = new QLineEdit(this);
    m_quickFilterField->setObjectName(QStringLiteral("quickFilter"));
    m_quickFilterField->setPlaceholderText(localized("Filter", "placeholder of the playlist's quick filter"));
    m_quickFilterField->setClearButtonEnabled(true);
    connect(m_quickFilterField, &QLineEdit::textChanged, this,
        [this](const QString& text) { setQuickFilter(text.isEmpty() ? std::nullopt : std::optional<QString>(text)); });
    bar->addWidget(m_quickFilterField, 1);
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_filterButton->setIcon(loupeIcon(palette().text().color()));
    m_filterButton->setAutoRaise(true);
    bar->addWidget(m_filterButton);
    static_cast<QBoxLayout*>(layout())->insertLayout(0, bar);
}

void ToolViewPlaylistViewController::setPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    PlaylistViewController::setPlaylist(playlist);
}

void ToolViewPlaylistViewController::filterActivated()
{
    m_filterButton->setIcon(loupeIcon(QColor(255, 149, 0)));
    m_filterButton->setToolTip(localized("There is a filter active for this playlist, click the button and choose clear "
                                         "filter to reset.",
        "tooltip for active filtering in playlist"));
}

void ToolViewPlaylistViewController::filterDeactivated()
{
    m_filterButton->setIcon(loupeIcon(palette().text().color()));
    m_filterButton->setToolTip(QString());
}

bool ToolViewPlaylistViewController::acceptDrop(const QMimeData& data, QObject* source,
    const std::shared_ptr<PlaylistHighlight>& parent, int index, bool copyOnly)
{
    if (!PlaylistViewController::acceptDrop(data, source, parent, index, copyOnly))
        return false;
    if (parent && parent->type != PlaylistHighlightItemType::Header)
        return false;
    // Pictures and picture files become image items.
    QList<QImage> images;
    if (data.hasImage())
        images.append(qvariant_cast<QImage>(data.imageData()));
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        QImageReader reader(url.toLocalFile());
        const QImage image = reader.canRead() ? reader.read() : QImage();
        if (!image.isNull())
            images.append(image);
    }
    if (!images.isEmpty() && playlist()) {
        playlist()->shouldSave = false;
        insertImages(images, parent, index);
        playlist()->shouldSave = true;
        playlist()->scheduleSave(true);
        return true;
    }
    if (source == m_outline) {
        if (!data.hasFormat(QString::fromLatin1(DragType::playlistReorder)))
            return false;
        const bool moved = copyOnly ? moveItems(std::nullopt, parent, index) : acceptItemDrop(parent, index);
        if (moved)
            update();
        return moved;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::timelineHighlight))) {
        const bool taken = importTimelineHighlights(data.data(QString::fromLatin1(DragType::timelineHighlight)), parent, index);
        if (taken)
            update();
        return taken;
    }
    return false;
}

bool ToolViewPlaylistViewController::importTimelineHighlights(
    const QByteArray& data, const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    const auto list = playlist();
    ProjectDocument* project = documentOfView();
    if (!list || !project)
        return false;
    QDataStream stream(data);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count == 0 || count > maximumDraggedHighlights)
        return false;
    list->shouldSave = false;
    int position = index;
    for (quint32 n = 0; n < count && stream.status() == QDataStream::Ok; ++n) {
        QByteArray archive;
        stream >> archive;
        if (stream.status() != QDataStream::Ok)
            break;
        KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::jsonClasses();
        allowed.insert(QStringLiteral("NSURL"));
        const auto root = KeyedUnarchiver::unarchivedObject(archive, allowed);
        if (!root || root->typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap dictionary = root->toMap();
        // A highlight's pictures are the project's own; a dragged record names none.
        dictionary.remove(QStringLiteral("imagePath"));
        const ItemList items = importDroppedItems({ dictionary }, project);
        int k = 0;
        for (const auto& item : items) {
            item->setDocument(project);
            item->setPlaylist(list);
            const int at = index < 0 ? -1 : position + k++;
            if (parent)
                parent->insertChild(item, at);
            else
                list->addHighlights(item, at, at < 0);
        }
        if (index >= 0)
            position += int(items.size());
    }
    list->shouldSave = true;
    list->scheduleSave(true);
    return true;
}
