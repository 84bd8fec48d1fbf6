#include "playlist/ui/StandalonePlaylistViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "services/Functions.h"

#include <QBoxLayout>
#include <QProgressBar>

StandalonePlaylistViewController::StandalonePlaylistViewController(QWidget* parent)
    : PlaylistViewController(parent)
{
    setObjectName(QStringLiteral("StandalonePlaylistViewController"));
    m_loadingProgress = new QProgressBar(this);
    m_loadingProgress->setObjectName(QStringLiteral("loadingProgress"));
    m_loadingProgress->setRange(0, 100);
    m_loadingProgress->hide();
    static_cast<QBoxLayout*>(layout())->insertWidget(0, m_loadingProgress);
}

void StandalonePlaylistViewController::showLoading(bool loading, double percent)
{
    m_loadingProgress->setValue(int(percent));
    m_loadingProgress->setVisible(loading);
}

void StandalonePlaylistViewController::sortPlaylist(const QString& key, int order)
{
    const auto playlist = this->playlist();
    if (!playlist)
        return;
    ItemList groups;
    if (const auto selected = m_outline->selectedItems()) {
        for (const auto& item : *selected) {
            if (item->type == PlaylistHighlightItemType::Header)
                groups.push_back(item);
        }
    }
    playlist->sortItems(key, order, groups.empty() ? std::nullopt : std::optional<ItemList>(groups));
}

std::shared_ptr<PlaylistHighlight> StandalonePlaylistViewController::addTitleSlide(
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data, double duration)
{
    const auto playlist = this->playlist();
    if (!playlist || !layout)
        return nullptr;
    if (filterActive()) {
        Functions::runModalAlert(localized("You can't add a title to the playlist while using a filter, please disable "
                                           "filter and try again!",
                                     "user tried adding a title slide while filtering the playlist."),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return nullptr;
    }
    auto item = PlaylistHighlight::initTitleSlide(
        QStringLiteral("Title slide"), layout, data, QColor(Qt::black), playlist, duration);
    if (!item)
        return nullptr;
    playlist->addHighlights(item, -1, true);
    playlist->shouldSave = true;
    playlist->scheduleSave(true);
    return item;
}

void StandalonePlaylistViewController::filterActivated()
{
    if (filterChanged)
        filterChanged(true);
}

void StandalonePlaylistViewController::filterDeactivated()
{
    if (filterChanged)
        filterChanged(false);
}
