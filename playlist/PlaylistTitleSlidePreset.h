#pragma once

#include "playlist/PlaylistTitleSlideLayout.h"
#include "services/PlaylistTitleSlideConfiguration.h"

#include <QString>

#include <memory>
#include <vector>

// A stored title-slide preset: a name and a style in the local database, and in memory the eleven built-in layouts
// drawn in that style (all sharing the one style object, so an edit of the style shows in every layout). Main
// thread only.
class PlaylistTitleSlidePreset {
public:
    using List = std::vector<std::shared_ptr<PlaylistTitleSlidePreset>>;

    qint64 id = 0; // row of the store
    // Null for a preset stored without a name.
    QString name;
    std::shared_ptr<PlaylistTitleSlideConfiguration> configuration;
    std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> layouts;

    // Stores a new preset and asks for a save; nothing when the store refuses it.
    static std::shared_ptr<PlaylistTitleSlidePreset> create(
        const QString& name, const PlaylistTitleSlideConfiguration& style);
    // "Default" with a new style.
    static std::shared_ptr<PlaylistTitleSlidePreset> createDefault();
    // Every stored preset with fresh layouts, by name; the default one is made first when there is none (also when
    // the fetch fails).
    static List fetchAll();
    // Locale-aware, stable; a preset without name counts as the empty name.
    static void sortByName(List& presets);

    // The built-in layouts, new objects on the preset's style; nothing without a style.
    void makeLayouts();
    static std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> builtInLayouts(
        const std::shared_ptr<PlaylistTitleSlideConfiguration>& style);

    // Writes the name and style into the store and asks for a save.
    bool store();
    // Deletes the preset and its style from the store and asks for a save.
    bool remove();
};
