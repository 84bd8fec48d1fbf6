/*
 * Works out where an item sits in its playlist tree and builds its titles from that. Position
 * queries search the list that siblingsOf finds, and the titles join the position with the direct
 * parent's name. Nothing is cached, so each call reflects the tree as it stands.
 */
#include "playlist/PlaylistHighlight.h"

#include "playlist/Playlist.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>

namespace {
const PlaylistHighlight::ItemList* siblingsOf(const PlaylistHighlight& item)
{
    // The header is asked first, so a nested item is not looked for in the top-level list. The
    // pointer leads into the header or playlist, which must outlive its use.
    if (auto header = item.parent())
        return &header->children();
    if (auto list = item.playlist())
        return &list->highlights();
    return nullptr;
}

// A setting that is missing or not a Bool counts as off.
bool playlistSetting(const char* key)
{
    const QVariant value = Preferences::get(QString::fromLatin1(key), false);
    return value.typeId() == QMetaType::Bool && value.toBool();
}
} // namespace

PlaylistHighlight::ItemList PlaylistHighlight::ancestors() const
{
    auto header = parent();
    if (!header)
        return {};
    // Recursing before appending puts the outermost header first: for a clip in B, itself inside
    // A, the result is {A, B}.
    ItemList result = header->ancestors();
    result.push_back(header);
    return result;
}

bool PlaylistHighlight::containsDescendant(const std::shared_ptr<PlaylistHighlight>& item) const
{
    if (type != PlaylistHighlightItemType::Header)
        return false;
    for (const auto& child : m_children) {
        if (child == item || child->containsDescendant(item))
            return true;
    }
    return false;
}

// An item without siblings or not found among them gives 0, the same as the first place.
int PlaylistHighlight::indexInParent() const
{
    const ItemList* siblings = siblingsOf(*this);
    if (!siblings)
        return 0;
    const auto found = std::find_if(
        siblings->begin(), siblings->end(), [this](const auto& sibling) { return sibling.get() == this; });
    return found == siblings->end() ? 0 : int(found - siblings->begin());
}

// Counts only the Highlight siblings ahead of this one: in [clip, image, clip] the last clip gets
// 1, where indexInParent gives 2.
int PlaylistHighlight::displayIndex() const
{
    const ItemList* siblings = siblingsOf(*this);
    if (!siblings)
        return 0;
    int clips = 0;
    for (const auto& sibling : *siblings) {
        if (sibling->type != PlaylistHighlightItemType::Highlight)
            continue;
        if (sibling.get() == this)
            return clips;
        ++clips;
    }
    return 0;
}

QString PlaylistHighlight::displayTitle() const
{
    QString title;
    if (auto header = parent())
        title += header->name() + " - ";
    if (type != PlaylistHighlightItemType::Image)
        title += QString::number(displayIndex() + 1) + ". ";
    return title + m_name;
}

// With both settings on, the second clip "Goal" under "Attack" reads "Attack: #2. Goal"; with both
// off it is just "Goal".
QString PlaylistHighlight::overlayTitle() const
{
    QString title;
    if (auto header = parent(); header && playlistSetting(PreferenceIdentifier::Overlay::overlayShowParentName))
        title += header->name() + ": ";
    if (playlistSetting(PreferenceIdentifier::General::playlistDisplayIndex))
        title += "#" + QString::number(displayIndex() + 1) + ". ";
    return title + m_name;
}
