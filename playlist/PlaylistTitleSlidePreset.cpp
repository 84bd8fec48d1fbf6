/*
 * Moves title-slide presets between the local database and memory and hangs the built-in layouts
 * on them. Reading goes from a stored record through a new style object to layouts that share this
 * object; writing copies name and style back into a record. A change goes to the database first
 * and a save is asked for after it, so a refused insert, update or removal ends without one. The
 * style pointer has to be in place before the layouts are made, because they are built on the
 * pointer they are given.
 */
#include "playlist/PlaylistTitleSlidePreset.h"

#include "platform/Localized.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/CoreDataController.h"
#include "services/Logging.h"
#include "services/PlaylistTitleSlide.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// The rectangle is in fractions of the slide: x 0.52 with width 0.48 ends at the right edge, 1. y
// counts from the bottom, so "Title top" has its title from 0.7 to 1.
struct BuiltInElement {
    PlaylistTitleSlideLayoutType type;
    QRectF rect;
    const char* alignment;
    bool vertical = false;
};

struct BuiltInLayout {
    const char* name;
    std::vector<BuiltInElement> elements;
};

// Built once, on the first call, and handed out by reference. The order here is the order of a
// preset's layouts. The names stay untranslated in the table, since builtInLayouts localizes them
// on each call.
const std::vector<BuiltInLayout>& builtInTitleSlideLayouts()
{
    using T = PlaylistTitleSlideLayoutType;
    static const std::vector<BuiltInLayout> layouts {
        { "Title", { { T::Title, { 0, 0.4, 1, 0.3 }, "left" }, { T::Subtitle, { 0, 0.2, 1, 0.2 }, "left" } } },
        { "Title top", { { T::Title, { 0, 0.7, 1, 0.3 }, "left" }, { T::Subtitle, { 0, 0.5, 1, 0.2 }, "left" } } },
        { "Title bottom", { { T::Title, { 0, 0.2, 1, 0.3 }, "left" }, { T::Subtitle, { 0, 0, 1, 0.2 }, "left" } } },
        { "Banner", { { T::Title, { 0, 0.35, 1, 0.3 }, "center" } } },
        { "Text", { { T::Title, { 0, 0.8, 1, 0.2 }, "left" }, { T::Text, { 0, 0, 1, 0.8 }, "left" } } },
        { "Image", { { T::Title, { 0, 0.8, 1, 0.2 }, "left" }, { T::Image, { 0, 0, 1, 0.8 }, "left" } } },
        { "Text + Image",
            { { T::Title, { 0, 0.8, 1, 0.2 }, "left" }, { T::Text, { 0, 0, 0.48, 0.8 }, "left" },
                { T::Image, { 0.52, 0, 0.48, 0.8 }, "left" } } },
        { "Image + Text",
            { { T::Title, { 0, 0.8, 1, 0.2 }, "left" }, { T::Image, { 0, 0, 0.48, 0.8 }, "left" },
                { T::Text, { 0.52, 0, 0.48, 0.8 }, "left" } } },
        { "Title vertical", { { T::Title, { 0, 0, 0.15, 1 }, "center", true } } },
        { "Text vertical",
            { { T::Title, { 0, 0, 0.15, 1 }, "center", true }, { T::Text, { 0.17, 0, 0.83, 1 }, "left" } } },
        { "Image vertical",
            { { T::Title, { 0, 0, 0.15, 1 }, "center", true }, { T::Image, { 0.17, 0, 0.83, 1 }, "left" } } },
    };
    return layouts;
}

// The style is copied by value, so an id changed in the record does not reach the preset by
// itself; store carries it back. A preset without a style gives a record without one.
PlaylistTitleSlide presetRecord(const PlaylistTitleSlidePreset& preset)
{
    PlaylistTitleSlide record;
    record.id = preset.id;
    record.name = preset.name;
    if (preset.configuration)
        record.configuration = *preset.configuration;
    return record;
}

// Gives the preset a style object of its own and leaves the layouts empty; the caller has to run
// makeLayouts afterwards.
std::shared_ptr<PlaylistTitleSlidePreset> presetFromRecord(const PlaylistTitleSlide& record)
{
    auto preset = std::make_shared<PlaylistTitleSlidePreset>();
    preset->id = record.id;
    preset->name = record.name;
    if (record.configuration)
        preset->configuration = std::make_shared<PlaylistTitleSlideConfiguration>(*record.configuration);
    return preset;
}

} // namespace

std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> PlaylistTitleSlidePreset::builtInLayouts(
    const std::shared_ptr<PlaylistTitleSlideConfiguration>& style)
{
    std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> result;
    if (!style)
        return result;
    // Each layout gets its table elements and then the logo as its last item: "Banner", with one
    // element, ends up with two items.
    for (const auto& layout : builtInTitleSlideLayouts()) {
        std::vector<PlaylistTitleSlideLayoutItem> items;
        for (const auto& element : layout.elements)
            items.push_back({ element.rect, element.type, QString::fromLatin1(element.alignment), element.vertical });
        // The renderer places the logo by the style's corner; the rectangle is the stored form's.
        items.push_back({ QRectF(0.9, 0.85, 0.08, 0.08), PlaylistTitleSlideLayoutType::Logo, QStringLiteral("right") });
        result.push_back(std::make_shared<PlaylistTitleSlideLayout>(
            localized(layout.name, "Playlist title slide name"), std::move(items), style));
    }
    return result;
}

// Has to run again when the configuration pointer is replaced, as the old layouts stay on the old
// style object. Without a style the present layouts are left as they are.
void PlaylistTitleSlidePreset::makeLayouts()
{
    if (configuration)
        layouts = builtInLayouts(configuration);
}

std::shared_ptr<PlaylistTitleSlidePreset> PlaylistTitleSlidePreset::create(
    const QString& name, const PlaylistTitleSlideConfiguration& style)
{
    const auto database = CoreDataController::shared();
    PlaylistTitleSlide record;
    record.name = name;
    record.configuration = style;
    // The given style may already belong to a stored preset; with id 0 the copy does not pass for
    // that row.
    record.configuration->id = 0;
    if (!database || !database->insert(record)) {
        logInternal(
            QStringLiteral("PlaylistTitleSlidePreset"), QStringLiteral("The preset could not be stored: create"));
        return nullptr;
    }
    // Built from the record after the insert, so the preset takes the ids the record holds by
    // then.
    auto preset = presetFromRecord(record);
    // The caches of the given style stay valid for its copy.
    preset->configuration->cache = style.cache;
    preset->makeLayouts();
    database->save();
    return preset;
}

std::shared_ptr<PlaylistTitleSlidePreset> PlaylistTitleSlidePreset::createDefault()
{
    return create(
        localized("Default", "Default name for a playlist title slide"), PlaylistTitleSlideStyle::makeDefault());
}

PlaylistTitleSlidePreset::List PlaylistTitleSlidePreset::fetchAll()
{
    List presets;
    const auto database = CoreDataController::shared();
    if (database) {
        if (const auto records = database->fetch<PlaylistTitleSlide>()) {
            for (const auto& record : *records)
                presets.push_back(presetFromRecord(record));
        }
    }
    // An empty list and a failed fetch both end here. If the default cannot be stored either, the
    // list stays empty, but it never holds a null pointer, which the loop and the sort below rely
    // on.
    if (presets.empty()) {
        if (auto preset = createDefault())
            presets.push_back(std::move(preset));
    }
    for (const auto& preset : presets)
        preset->makeLayouts();
    sortByName(presets);
    return presets;
}

void PlaylistTitleSlidePreset::sortByName(List& presets)
{
    // Without numeric mode digits compare one by one, so "Preset 10" comes before "Preset 2".
    // Equal names keep their previous order.
    QCollator collator { QLocale() };
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(presets.begin(), presets.end(),
        [&collator](const auto& a, const auto& b) { return collator.compare(a->name, b->name) < 0; });
}

bool PlaylistTitleSlidePreset::store()
{
    const auto database = CoreDataController::shared();
    PlaylistTitleSlide record = presetRecord(*this);
    if (!database || !database->update(record))
        return false;
    // Takes over the style id the record holds after the update, so that the next store names the
    // same style row.
    if (configuration && record.configuration)
        configuration->id = record.configuration->id;
    database->save();
    return true;
}

// Works on the stored rows alone: the object in memory keeps its id, style and layouts after a
// successful removal.
bool PlaylistTitleSlidePreset::remove()
{
    const auto database = CoreDataController::shared();
    if (!database || !database->remove(presetRecord(*this)))
        return false;
    database->save();
    return true;
}
