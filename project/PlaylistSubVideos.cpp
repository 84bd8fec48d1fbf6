/*
 * Turns chosen playlist items into a SubVideo, which the document keeps in m_subVideos, and
 * provides the title and the stored highlightscheme path for it. Group headers are skipped both
 * when the items are gathered and when the title is chosen.
 */
#include "platform/Localized.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/SubVideo.h"

#include <QSet>

// Resizing needs exactly one item, counted after null entries and headers are dropped: a header
// and one clip qualify, two clips do not.
void PlaylistDocument::subVideoHighlights(const ItemList& items, bool resizing)
{
    SubVideo::Highlights kept;
    for (const auto& item : items)
        if (item && item->type != PlaylistHighlightItemType::Header)
            kept.push_back(item);
    if (kept.empty() || m_isClosing || (resizing && kept.size() != 1))
        return;
    m_subVideos.append(SubVideo::create(*this, std::move(kept), resizing));
}

// Highlights that are not playlist items fall out at the cast. If none is left, subVideoHighlights
// opens nothing.
void PlaylistDocument::openSubVideo(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing)
{
    ItemList items;
    for (const auto& highlight : highlights)
        if (auto item = std::dynamic_pointer_cast<PlaylistHighlight>(highlight))
            items.push_back(std::move(item));
    subVideoHighlights(items, resizing);
}

// Tries the common group, then the common name, then the document's name. Two clips in "Goals"
// give "Goals"; a clip "Corner" in "Goals" and a loose clip "Corner" have two groups but one name,
// so the title is "Corner".
QString PlaylistDocument::subVideoTitle(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights) const
{
    // An empty name stands for an item without a group: a mix of grouped and loose items has no one group.
    QSet<QString> groups;
    QSet<QString> names;
    for (const auto& highlight : highlights) {
        const auto* item = dynamic_cast<const PlaylistHighlight*>(highlight.get());
        if (!item || item->type == PlaylistHighlightItemType::Header)
            continue;
        const auto parent = item->parent();
        groups.insert(parent ? parent->name() : QString());
        names.insert(item->name());
    }
    if (groups.size() == 1 && !groups.begin()->isEmpty())
        return *groups.begin();
    if (names.size() == 1 && !names.begin()->isEmpty())
        return *names.begin();
    const QString name = displayName();
    return name.isEmpty() ? localized("Standalone playlist", "default name for standalone playlist") : name;
}

std::optional<QString> PlaylistDocument::subVideoHighlightschemeURL() const
{
    return storedHighlightschemePath(settings().value(QString::fromLatin1(subVideoHighlightschemeKey)));
}

// No path removes the key, so the getter reads an absent setting again. An unchanged value returns
// early and causes no save.
void PlaylistDocument::setSubVideoHighlightscheme(const std::optional<QString>& path)
{
    if (subVideoHighlightschemeURL() == path)
        return;
    const QString key = QString::fromLatin1(subVideoHighlightschemeKey);
    changeSettings([&](QVariantMap& settings) {
        if (path)
            settings.insert(key, *path);
        else
            settings.remove(key);
    });
    saveDocument();
}
