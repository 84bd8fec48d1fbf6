/*
 * Keeps the live previews and rebuilds their layouts from scratch whenever one is added. append
 * stores the preview and calls generateLayouts, which collects the titles through next and gives
 * DefaultAngleLayouts a callback that turns an index into a cell. That walk uses the shared cursor
 * `current` and leaves it past the last item, so resetIteration must come before any new
 * iteration.
 */
#include "video/AnglesPreview.h"

#include "platform/Localized.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "services/Logging.h"
#include "video/DefaultAngleLayouts.h"

std::shared_ptr<AnglePreview> AnglesPreview::next()
{
    if (current < 0 || current >= int(items.size()))
        return nullptr;
    return items[size_t(current++)];
}

void AnglesPreview::append(std::shared_ptr<AnglePreview> preview)
{
    if (!preview)
        return;
    // Weak, because `items` owns the preview and a strong link back would form a cycle. It is set
    // before the move below empties `preview`.
    preview->angles = weak_from_this();
    items.push_back(std::move(preview));
    generateLayouts();
}

void AnglesPreview::generateLayouts()
{
    layouts->items.clear();
    layouts->current = 0;
    std::vector<QString> titles;
    resetIteration();
    while (auto preview = next())
        titles.push_back(preview->title);
    // Previews carry no sound of their own, and their cells take the first camera's picture size.
    const DefaultAngleLayouts::Place place = [this](int index, double x, double y, bool, double scale) {
        AnglePosition position;
        position.anglePreview = items[size_t(index)];
        position.x = x;
        position.y = y;
        position.scale = scale;
        return position;
    };
    layouts->items = DefaultAngleLayouts::builtIn(titles, place);

    // A failed fetch is only logged; the built-in layouts added above stay.
    if (const auto presets = CoreDataController::shared()->fetch<AngleLayoutPreset>()) {
        for (const AngleLayoutPreset& preset : *presets) {
            if (auto layout = DefaultAngleLayouts::fromPreset(preset, int(items.size()), place))
                layouts->items.push_back(std::move(layout));
        }
    } else {
        logInternalParts({ QStringLiteral("Issue resolving Angle Layout Presets from CoreData"),
                             localized("The stored angle layouts could not be read.", "angle layout presets") },
            QStringLiteral("generateLayouts(ignoreLayouts:)"));
    }

    const QSizeF size = items.empty() ? QSizeF() : items.front()->size;
    // A default QSizeF is -1 x -1, so without previews videoSize stays untouched.
    if (size.width() > 0 && size.height() > 0) {
        for (const auto& layout : layouts->items)
            layout->videoSize = size.toSize();
    }
}
